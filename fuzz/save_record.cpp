// Reads arbitrary bytes as a quick-save file and loads it: the first 4,252
// bytes are the file (a shorter input is the whole file), whatever follows is
// the script the record may name ("SCRIPT/sc0001.bin").  A record the reader
// refuses is also applied straight from memory, which must refuse it again.
// Runs in a temporary directory of its own (give the corpus by full path);
// saves are stood in for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/index_tables.h"
#include "fuzz/harness.h"
#include "platform/platform.h"
#include "scenario/interpreter.h"
#include "screens/save_data.h"

namespace {

ArchiveIndexEntry g_scriptRow;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInitInScratchDir({"SAVE", "SCRIPT"});
        std::strcpy(g_scriptRow.name, "SCRIPT/sc0001.bin");
        ScriptIndex = {&g_scriptRow, 1};
        return true;
    }();
    (void)ready;
    size_t recordBytes = size < sizeof(SaveRecord) ? size : sizeof(SaveRecord);
    FuzzWriteFile("SAVE/q_save.sav", data, recordBytes);
    FuzzWriteFile(kScriptArchive, data + recordBytes, size - recordBytes);
    g_scriptRow.offset = 0;
    g_scriptRow.size = static_cast<uint32_t>(size - recordBytes);

    ScenarioInit();
    std::memset(&LoadRecord, 0, sizeof LoadRecord);
    if (LoadGameData(SaveKindQuick, 0, &LoadRecord) != 0) {
        if (!ApplyLoadRecord()) std::abort();  // read and checked, so it applies
        for (int frame = 0; frame < 200 && !ScriptHalted; ++frame) {
            g_now += 17;
            ScriptMain();
        }
    } else {
        std::memset(&LoadRecord, 0, sizeof LoadRecord);
        std::memcpy(&LoadRecord, data, recordBytes);
        ScenarioInit();
        if (recordBytes == sizeof(SaveRecord) && CheckSaveRecord(LoadRecord) != 0) return 0;
        if (ApplyLoadRecord() != 0 && recordBytes == sizeof(SaveRecord)) std::abort();
    }
    return 0;
}
