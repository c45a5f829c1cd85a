/*
 * Defines the archive directories, which static storage starts as a null row pointer with count 0,
 * and the fixed keyword lists.
 */
#include "data/index_tables.h"

// Empty until InstallIndexTables (or a test) gives them rows.
ArchiveIndex SheetIndex;
ArchiveIndex TitleIndex;
ArchiveIndex CharIndex;
ArchiveIndex Bg1Index;
ArchiveIndex Bg2Index;
ArchiveIndex Event1Index;
ArchiveIndex Event2Index;
ArchiveIndex Event3Index;
ArchiveIndex SeIndex;
ArchiveIndex BgmIndex;
ArchiveIndex ScriptIndex;
VoiceIndex VoiceTable;

// Each literal fills the front of its 32-byte slot and the rest becomes NUL: "BU_C" is 4
// characters, then 28 NULs.
const std::array<KeywordSlot, 6> PositionKeyword = {{
    {"BU_C"}, {"BU_L"}, {"BU_R"}, {"BU_LL"}, {"BU_RR"}, {"BU_ALL"},
}};

// The extent 20 must match the header; dropping a name without lowering it would leave an all-NUL
// slot at the end.
const std::array<KeywordSlot, 20> EffectKeyword = {{
    {"EF_FADE"}, {"EF_LEFT"}, {"EF_RIGHT"}, {"EF_DOWN"}, {"EF_SWAPR"},
    {"EF_SWAPL"}, {"EF_SIPEX"}, {"SP_LINE"}, {"SP_SLOW"}, {"SP_FAST"},
    {"NOSYNC"}, {"SP_LOOP"}, {"_EF_FADE"}, {"TRANS_CIRCLE_OPEN"}, {"TRANS_CIRCLE_CLOSE"},
    {"TRANS_UP"}, {"TRANS_DOWN"}, {"TRANS_LEFT"}, {"TRANS_RIGHT"}, {"EF_UP"},
}};
