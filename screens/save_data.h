// Save files: the record of one saved game, its thumbnail, and putting a
// saved game back into the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scenario/interpreter.h"  // SaveKind


#pragma pack(push, 1)
struct SaveRecord {
    char version[12];         // 0x000: "ver1.03"
    uint32_t opOffset;        // 0x00C
    uint8_t flags[32];        // 0x010
    char scriptName[256];     // 0x030
    char bgName[256];         // 0x130
    char charImage[2][256];   // 0x230, 0x330
    char charMask[2][256];    // 0x430, 0x530
    char eventName[256];      // 0x630
    char bgmName[256];        // 0x730
    char familyName[16];      // 0x830
    char givenName[16];       // 0x840
    char speakerName[16];     // 0x850
    char snippet[32];         // 0x860: the first 30 bytes of line 1
    char lines[4][256];       // 0x880
    uint32_t fadeActive;      // 0xC80
    uint16_t time[6];         // 0xC84: year, month, day, hour, minute, second
    int32_t vars[256];        // 0xC90
    uint32_t charPos[2];      // 0x1090
    uint32_t tintKind;        // 0x1098
};
#pragma pack(pop)
static_assert(sizeof(SaveRecord) == 4252, "a save file is the record's exact image");
static_assert(offsetof(SaveRecord, version) == 0x000);
static_assert(offsetof(SaveRecord, opOffset) == 0x00C);
static_assert(offsetof(SaveRecord, flags) == 0x010);
static_assert(offsetof(SaveRecord, scriptName) == 0x030);
static_assert(offsetof(SaveRecord, bgName) == 0x130);
static_assert(offsetof(SaveRecord, charImage) == 0x230);
static_assert(offsetof(SaveRecord, charImage) + 256 == 0x330);
static_assert(offsetof(SaveRecord, charMask) == 0x430);
static_assert(offsetof(SaveRecord, charMask) + 256 == 0x530);
static_assert(offsetof(SaveRecord, eventName) == 0x630);
static_assert(offsetof(SaveRecord, bgmName) == 0x730);
static_assert(offsetof(SaveRecord, familyName) == 0x830);
static_assert(offsetof(SaveRecord, givenName) == 0x840);
static_assert(offsetof(SaveRecord, speakerName) == 0x850);
static_assert(offsetof(SaveRecord, snippet) == 0x860);
static_assert(offsetof(SaveRecord, lines) == 0x880);
static_assert(offsetof(SaveRecord, fadeActive) == 0xC80);
static_assert(offsetof(SaveRecord, time) == 0xC84);
static_assert(offsetof(SaveRecord, vars) == 0xC90);
static_assert(offsetof(SaveRecord, charPos) == 0x1090);
static_assert(offsetof(SaveRecord, tintKind) == 0x1098);

inline constexpr const char kSaveVersion[] = "ver1.03";
inline constexpr const char kSaveVersionOld[] = "ver1.01";
// An old record's opOffset holds the position plus this.
inline constexpr uint32_t kOldOffsetBias = 0x2EEF88C;

// The records of the list page on screen; record 0 is also the build buffer
// of automatic and quick saves.
extern SaveRecord SlotRecords[5];
// The record a load applies.
extern SaveRecord LoadRecord;

// Writes a save of the given kind (thumbnail flag, slot 1-50 for manual saves,
// the record to build into: null for record 0 of SlotRecords), then the
// settings.  Returns 1 when the record (and its thumbnail, when one is asked
// for) is on disk, 0 when it is not; then the old record and the old
// thumbnail are both left as they were.
int32_t SaveGameData(int32_t withThumbnail, int32_t kind, int32_t slot, void* record);
// Reads the save of that kind and slot into buffer (a SaveRecord).  2 for a
// current record, 1 for an old one, 0 when there is none or it cannot be
// loaded (wrong size, unknown version, a script that is not there, a position
// outside it).
int32_t LoadGameData(int32_t kind, int32_t slot, void* buffer);
// Applies LoadRecord to the interpreter and the screen (after ScenarioInit).
void SetLoadGameData();
// The same; 1 when the record was sound and applied, 0 when it was refused
// (nothing of it is applied then).
int32_t ApplyLoadRecord();
// 0, 1 or 2 as LoadGameData gives for a record already in memory.
int32_t CheckSaveRecord(const SaveRecord& record);
// Shows character picture k (0 A on sprite 2, 1 B on sprite 3) with its mask
// at the place of position code (0 centre, 1 left, 2 right; any other the
// centre) and records it in the state; 0 when a name is in no index (nothing
// is shown then).
int32_t ShowCharacterPicture(int32_t k, const char* image, const char* mask, uint32_t code);
// Fills record from the interpreter's state as a save of that kind would.
void BuildSaveRecord(SaveRecord& record, int32_t kind);
