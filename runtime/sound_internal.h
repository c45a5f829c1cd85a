// What the sound files share among themselves (not for other subsystems).
#pragma once

#include <cstdint>

#include "runtime/sound.h"

namespace sound_text {
// Message texts (Shift-JIS) and captions.
inline constexpr const char* kCaptionInit = "DSoundInitForSound";
inline constexpr const char* kCaptionLoad = "LoadWaveFile";
inline constexpr const char* kCaptionCreate = "CreateSecondryBuffer";
inline constexpr const char* kCaptionBlock = "BlockDataCopy";
inline constexpr const char* kCaptionStreamLoad = "LoadOggFileToStreamResource";
inline constexpr const char* kCaptionSurface = "\x83T\x81[\x83t\x83" "F\x83X\x8D\xEC\x90\xAC";  // サーフェス作成
inline constexpr const char* kInterface =
    "\x83" "C\x83\x93\x83^\x81[\x83t\x83" "F\x81[\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // インターフェース取得失敗
inline constexpr const char* kCaps = "\x83" "f\x83o\x83" "C\x83X\x90\xAB\x94\x5C\x92\xB2\x8D\xB8";  // デバイス性能調査
inline constexpr const char* kPrimary =
    "\x83v\x83\x89\x83" "C\x83}\x83\x8A\x83o\x83" "b\x83t\x83@\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // プライマリバッファ作成失敗
inline constexpr const char* kIndexOver = "\x94\xD4\x8D\x86\x83I\x81[\x83o\x81[";  // 番号オーバー
inline constexpr const char* kDecodeFailed = "\x83" "f\x83R\x81[\x83h\x8E\xB8\x94s";  // デコード失敗
inline constexpr const char* kBufferFailed =
    "\x8E\xE6\x93\xBE\x97p\x82\xCC\x83o\x83" "b\x83t\x83@\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // 取得用のバッファ作成失敗
inline constexpr const char* kBuffer8Failed =
    "IDirectSoundBuffer8\x83" "C\x83\x93\x83^\x81[\x83t\x83" "F\x81[\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // IDirectSoundBuffer8インターフェース取得失敗
inline constexpr const char* kNotifyFailed =
    "IDirectSoundNotify8\x83" "C\x83\x93\x83^\x81[\x83t\x83" "F\x81[\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // IDirectSoundNotify8インターフェース取得失敗
inline constexpr const char* kStopPosFailed = "\x92\xE2\x8E~\x88\xCA\x92u\x82\xCC\x90\xDD\x92\xE8\x8E\xB8\x94s";  // 停止位置の設定失敗
inline constexpr const char* kLockFailed = "\x83\x8D\x83" "b\x83N\x8E\xB8\x94s";  // ロック失敗
inline constexpr const char* kThreadFailed = "\x83X\x83\x8C\x83" "b\x83h\x82\xCC\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // スレッドの作成失敗
inline constexpr const char* kStreamBuffer = "wave\x83W\x83\x83\x93\xE0\x82\xE6";  // waveジャ内よ
}  // namespace sound_text

// 1 when slot is 0 to 15.
inline bool SoundSlotInRange(int32_t slot) { return slot >= 0 && slot < kSoundSlotCount; }

// Copies name into the slot's name field, cut to 255 bytes.
void SoundStoreName(int32_t slot, const char* name);
// Makes the slot's static buffer from a RIFF WAVE image.  1 or 0 (after its
// message box; without a sound device quietly 0).
int CreateSecondryBuffer(int32_t slot, const uint8_t* image, uint32_t imageSize);

// The stream side (sound_stream.cpp).
// Waits for the slot's refill thread to end, if it has one.
void StreamJoinRefillThread(int32_t slot);
// Closes the slot's stream decoder, if open (and its file).
void StreamCloseDecoder(int32_t slot);
