// The demo data set the game boots from: builds every archive of the set and
// the C++ source of the compiled-in tables that go with it.
//
//   PICTURE/SEET/set.vrk  PICTURE/TITLE/tai.vrk  SOUND/SE/se.vrk
//   SOUND/BGM/bgm.vrk     SOUND/VOICE/vo1.vrk    SCRIPT/scr.vrk     SAVE/
//
// Each archive gets its ".idx" beside it.  The same sources give the same
// bytes, run after run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "runtime/archive.h"

struct DemoArchive {
    const char* path;  // the game's path of the archive, e.g. kSheetArchive
    const char* view;  // the ArchiveIndex it fills, e.g. "SheetIndex"
    std::vector<ArchiveIndexEntry> rows;
};

struct DemoSet {
    std::vector<DemoArchive> archives;  // the indexed archives the set has
    std::vector<VoiceTableRow> voices;  // ids ascending
};

// Scripts are assembled from sourceDir + "/scripts/sc<N>.txt".  Writes the set
// under outDir (made if missing); 1, or 0 with error set.
int32_t WriteDemoSet(const std::string& sourceDir, const std::string& outDir, DemoSet* set, std::string* error);

// The C++ source defining InstallIndexTables() over the set's rows and the
// voice table; every view the set has no archive for is left empty.
std::string DemoTablesSource(const DemoSet& set);
