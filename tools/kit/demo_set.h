// The demo data set the game boots from: builds every archive of the set and
// the C++ source of the compiled-in tables that go with it.
//
//   PICTURE/SEET/set.vrk  PICTURE/TITLE/tai.vrk  PICTURE/CHAR/ch.vrk
//   PICTURE/BG/bg1.vrk    PICTURE/EVENT/ev1.vrk  PICTURE/EVENT/ev3.vrk  SOUND/SE/se.vrk
//   SOUND/BGM/bgm.vrk     SOUND/VOICE/vo1.vrk    SCRIPT/scr.vrk     SAVE/
//   PICTURE/OPENING/1.bmp ... (loose, for the slideshow)
//
// Each archive gets its ".idx" beside it.  The same sources give the same
// bytes, run after run.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kit/data_set.h"

using DemoArchive = KitSetArchive;
using DemoSet = KitSet;

// The scripts are every sourceDir + "/scripts/sc*.txt", assembled.  Writes the
// set under outDir (made if missing); 1, or 0 with error set.
int32_t WriteDemoSet(const std::string& sourceDir, const std::string& outDir, DemoSet* set, std::string* error);

// The C++ source defining InstallIndexTables() over the set's rows and the
// voice table; every view the set has no archive for is left empty.
std::string DemoTablesSource(const DemoSet& set);
