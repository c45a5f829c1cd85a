// Finding sounds, voices, scripts and pictures in the compiled-in indexes,
// and loading them through the engine's readers and decoders.
#pragma once

#include <cstdint>

#include "data/index_tables.h"
#include "runtime/sound.h"  // CurrentBgmName, the music member now playing

// The name search: the first row from `first` on whose whole name equals
// name; -1 when none does.
int32_t SearchIndex(const ArchiveIndex& table, int32_t first, const char* name);
int32_t SearchScriptIndex(const char* name);
int32_t SearchCharIndex(const char* name);

// The first keyword whose first token equals the text's first token; -1.
int32_t FindPositionKeyword(const char* text);
int32_t FindEffectKeyword(const char* text);
// 1 when the mask name is in the third event index, else -1; loads nothing.
int32_t CheckEventImage(const char* pictureName, const char* maskName, int32_t slot);

// 1 when the id is in VoiceTable (the first of repeated rows), else -1.  With
// loadFlag 0 only the presence is tested; otherwise the voice is decoded
// into the slot (1 even when it could not be read or decoded).
int32_t LoadVoice(int32_t slot, int32_t voiceId, int32_t loadFlag);
// Index in SeIndex or -1.  A name with "wav" in it loads as a RIFF WAVE,
// anything else as a wholly decoded Ogg Vorbis sound.
int32_t LoadSe(int32_t slot, const char* name);
// Index in BgmIndex, or -1 when absent or the stream cannot be opened.
// Prepares slot 0 as a stream; the caller starts it.
int32_t LoadBgm(const char* name);
// Zeroes ScriptBuffer and reads the script member into it; 1 when read, 0
// when the name is not in the index, the member is larger than the buffer or
// the archive cannot be opened (the buffer then stays zeroed).
int32_t LoadScript(const char* name);
// 1 when the name is in one of the picture indexes (whatever the picture
// loader then made of it), -1 when it is in none.
int32_t LoadBgImage(const char* name, int32_t slot);
int32_t LoadEventImage(const char* name, int32_t slot);
// Searches the sheet index from its first non-interface row.
int32_t LoadSheetImage(const char* name, int32_t slot, int32_t x, int32_t y);
