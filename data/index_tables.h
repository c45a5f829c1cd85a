// The directories of the resource archives, compiled into the program, and
// the keyword tables of the script's picture opcodes.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/archive.h"

// One archive's compiled-in rows.  The rows belong to the data set the
// program is built with (InstallIndexTables); a test may point a table at
// rows of its own.
struct ArchiveIndex {
    const ArchiveIndexEntry* entries;
    int32_t count;
};

extern ArchiveIndex SheetIndex;   // "PICTURE/SEET/set.vrk"
extern ArchiveIndex TitleIndex;   // "PICTURE/TITLE/tai.vrk"
extern ArchiveIndex CharIndex;    // "PICTURE/CHAR/ch.vrk"
extern ArchiveIndex Bg1Index;     // "PICTURE/BG/bg1.vrk"
extern ArchiveIndex Bg2Index;     // "PICTURE/BG/bg2.vrk"
extern ArchiveIndex Event1Index;  // "PICTURE/EVENT/ev1.vrk"
extern ArchiveIndex Event2Index;  // "PICTURE/EVENT/ev2.vrk"
extern ArchiveIndex Event3Index;  // "PICTURE/EVENT/ev3.vrk"
extern ArchiveIndex SeIndex;      // "SOUND/SE/se.vrk"
extern ArchiveIndex BgmIndex;     // "SOUND/BGM/bgm.vrk"
extern ArchiveIndex ScriptIndex;  // "SCRIPT/scr.vrk"

inline constexpr const char kSheetArchive[] = "PICTURE/SEET/set.vrk";
inline constexpr const char kTitleArchive[] = "PICTURE/TITLE/tai.vrk";
inline constexpr const char kCharArchive[] = "PICTURE/CHAR/ch.vrk";
inline constexpr const char kBg1Archive[] = "PICTURE/BG/bg1.vrk";
inline constexpr const char kBg2Archive[] = "PICTURE/BG/bg2.vrk";
inline constexpr const char kEvent1Archive[] = "PICTURE/EVENT/ev1.vrk";
inline constexpr const char kEvent2Archive[] = "PICTURE/EVENT/ev2.vrk";
inline constexpr const char kEvent3Archive[] = "PICTURE/EVENT/ev3.vrk";
inline constexpr const char kSeArchive[] = "SOUND/SE/se.vrk";
inline constexpr const char kBgmArchive[] = "SOUND/BGM/bgm.vrk";
inline constexpr const char kScriptArchive[] = "SCRIPT/scr.vrk";

// Rows of the sheet and title indexes that the screens take by position.
enum SheetPosition : int32_t {
    SheetGameMask = 0, SheetGame, SheetBackdrop, SheetTitleMask, SheetTitle, SheetSetupMask, SheetSetup,
    SheetSaveMask, SheetSave, SheetPopupMask, SheetPopup, SheetOmake2Mask, SheetOmake2, SheetOmake1Mask,
    SheetOmake1, SheetNameMask, SheetName, SheetGeneralMask, SheetGeneral,
    SheetFirstSearched = 19,  // LoadSheetImage searches from here
};
enum TitlePosition : int32_t { TitleLogo = 0, TitlePicture, TitleNameEntry, TitleStaffStrips };

// A row of the voice directory: 16 bytes, rows in non-decreasing id order.
struct VoiceTableRow {
    int32_t id;
    int32_t archive;  // 1 to 6: "SOUND/VOICE/vo" + number + ".vrk"
    uint32_t offset;
    uint32_t size;
};
static_assert(sizeof(VoiceTableRow) == 16);

struct VoiceIndex {
    const VoiceTableRow* rows;
    int32_t count;
};
extern VoiceIndex VoiceTable;

// Keyword slots: 32 bytes, NUL-padded ASCII.
using KeywordSlot = std::array<char, 32>;
extern const std::array<KeywordSlot, 6> PositionKeyword;
extern const std::array<KeywordSlot, 20> EffectKeyword;

// Points every table at the rows of the data set the program was built with.
// Defined by the generated tables that only the game programs link.
void InstallIndexTables();
