// The sound room of the extras: any of the 20 music tracks, at any time.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kSoundRoomTrackCount = 20;
extern const std::array<std::array<char, 64>, kSoundRoomTrackCount> SoundRoomTracks;  // bgm001-bgm020
extern int32_t SoundRoomPlaying;  // 1 after a track was started here
extern int32_t SoundRoomTrack;    // the track last started here, 0-19

// Items besides the tracks 0-19.
enum SoundRoomItem : int32_t { SoundRoomReplay = 20, SoundRoomStop = 21 };

void SoundRoomInit();  // sub-state 2
void SoundRoomMain();  // sub-state 3
void SoundRoomCursorClear();
// The item under a point, -1 none.
int32_t SoundRoomItemAt(int32_t x, int32_t y);
// The arrow keys on the sound room's items.
int32_t SoundRoomKeyTarget(int32_t item, uint8_t key);
