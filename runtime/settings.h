// The persistent block of settings, player names and progress, stored whole
// as "SAVE/sys.dat".  It lives below the game: the start-up reads it before
// the window opens, and the window and the screens change it.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct SettingsBlockRecord {
    uint32_t skipKind;             // 0x000
    uint32_t screenMode;           // 0x004: 1 window, 0 full screen
    uint32_t effectsOn;            // 0x008
    uint32_t popupHelpOn;          // 0x00C
    uint32_t charaVoiceOn[8];      // 0x010
    char familyName[32];           // 0x030
    char givenName[32];            // 0x050
    uint8_t choiceHistory[200];    // 0x070
    uint8_t navigator;             // 0x138
    uint8_t unused139;             // 0x139
    uint8_t allFlowersBit;         // 0x13A
    uint8_t flowerBits;            // 0x13B
    uint8_t endingBits;            // 0x13C
    uint8_t flag115Bit;            // 0x13D
    uint8_t flag116Bit;            // 0x13E
    uint8_t sceneBits[5];          // 0x13F
    uint8_t unused144[4];          // 0x144
    uint32_t textSpeed;            // 0x148
    uint32_t autoWait;             // 0x14C
    uint32_t bgmVolume;            // 0x150
    uint32_t seVolume;             // 0x154
    uint32_t voiceVolume;          // 0x158
    uint8_t unused15C[2004];       // 0x15C
    uint32_t lastSaveSlot;         // 0x930
    uint32_t autoSaveCounter;      // 0x934
    uint16_t cgSeen[196];          // 0x938
    uint8_t unusedAC0[2400];       // 0xAC0
    uint32_t readFlags[600];       // 0x1420
};
#pragma pack(pop)
static_assert(sizeof(SettingsBlockRecord) == 7552, "sys.dat is the block's exact image");
static_assert(offsetof(SettingsBlockRecord, skipKind) == 0x000);
static_assert(offsetof(SettingsBlockRecord, screenMode) == 0x004);
static_assert(offsetof(SettingsBlockRecord, effectsOn) == 0x008);
static_assert(offsetof(SettingsBlockRecord, popupHelpOn) == 0x00C);
static_assert(offsetof(SettingsBlockRecord, charaVoiceOn) == 0x010);
static_assert(offsetof(SettingsBlockRecord, familyName) == 0x030);
static_assert(offsetof(SettingsBlockRecord, givenName) == 0x050);
static_assert(offsetof(SettingsBlockRecord, choiceHistory) == 0x070);
static_assert(offsetof(SettingsBlockRecord, navigator) == 0x138);
static_assert(offsetof(SettingsBlockRecord, unused139) == 0x139);
static_assert(offsetof(SettingsBlockRecord, allFlowersBit) == 0x13A);
static_assert(offsetof(SettingsBlockRecord, flowerBits) == 0x13B);
static_assert(offsetof(SettingsBlockRecord, endingBits) == 0x13C);
static_assert(offsetof(SettingsBlockRecord, flag115Bit) == 0x13D);
static_assert(offsetof(SettingsBlockRecord, flag116Bit) == 0x13E);
static_assert(offsetof(SettingsBlockRecord, sceneBits) == 0x13F);
static_assert(offsetof(SettingsBlockRecord, unused144) == 0x144);
static_assert(offsetof(SettingsBlockRecord, textSpeed) == 0x148);
static_assert(offsetof(SettingsBlockRecord, autoWait) == 0x14C);
static_assert(offsetof(SettingsBlockRecord, bgmVolume) == 0x150);
static_assert(offsetof(SettingsBlockRecord, seVolume) == 0x154);
static_assert(offsetof(SettingsBlockRecord, voiceVolume) == 0x158);
static_assert(offsetof(SettingsBlockRecord, unused15C) == 0x15C);
static_assert(offsetof(SettingsBlockRecord, lastSaveSlot) == 0x930);
static_assert(offsetof(SettingsBlockRecord, autoSaveCounter) == 0x934);
static_assert(offsetof(SettingsBlockRecord, cgSeen) == 0x938);
static_assert(offsetof(SettingsBlockRecord, unusedAC0) == 0xAC0);
static_assert(offsetof(SettingsBlockRecord, readFlags) == 0x1420);

extern SettingsBlockRecord SettingsBlock;
inline constexpr const char kSaveFolder[] = "SAVE";
inline constexpr const char kSystemDataPath[] = "SAVE/sys.dat";

// Removes what cut-off writes left in "SAVE" when this process holds the
// folder's lock, then zeroes the block and reads "SAVE/sys.dat" into it (at
// most the block's size); returns the bytes read, 0 when the file is missing
// or empty, and also 0 when a file is there but cannot be read whole: then
// the block is not written back for the rest of the run, so the file on disk
// stays as it is.  Values out of their range take their defaults in memory.
int LoadSystemData();
// The defaults of a first run.
void SetDefaultSettings();
// Writes the block whole as "SAVE/sys.dat", replacing the old file only once
// the new one is complete on disk.  Returns the bytes written, 0 when nothing
// was written (no "SAVE", a failed write, or a file that could not be read).
int WriteSystemData();
// 1 unless the start-up found a sys.dat it could not read whole.
int SystemDataWritable();
