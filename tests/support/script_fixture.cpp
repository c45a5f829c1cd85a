/*
 * Loads assembled scripts into the interpreter, steps it, and swaps its load and save calls for
 * recorders. The recorders write to the global Recorded, which InstallRecorders clears and
 * RemoveRecorders leaves readable.
 */
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "scenario/interpreter.h"
#include "tools/kit/script_asm.h"

std::vector<uint8_t> LoadTestScript(const std::string& source) {
    ScenarioInit();
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(AssembleScript(source, "", &bytes, &error)) << error;
    SetScriptBytes(bytes.data(), bytes.size());
    return bytes;
}

void RunFrames(int n) {
    for (int i = 0; i < n; ++i) ScriptMain();
}

// Meant for moving forward: from 1000 to 1500 advances 500, while an earlier time wraps to a huge
// unsigned step.
void SetFakeTime(uint32_t ms) { FakeAdvance(ms - FakeNow()); }

RecordedCalls Recorded;
// The calls the recorders stand in for, put back when they go.
static ScenarioCallTable g_replacedCalls;

static int32_t RecordLoad(const char* name) {
    Recorded.loads.push_back(name);
    return 0;
}
static int32_t RecordGameSave(int32_t thumbnail, int32_t kind, int32_t slot, void* record) {
    Recorded.gameSaves += 1;
    Recorded.lastSaveThumbnail = thumbnail;
    Recorded.lastSaveKind = kind;
    Recorded.lastSaveSlot = slot;
    Recorded.lastSaveRecord = record;
    return 1;
}
static int RecordSystemSave() {
    Recorded.systemSaves += 1;
    return 1;
}

void InstallRecorders() {
    Recorded = RecordedCalls{};
    // Must be paired with RemoveRecorders; a second install in between would save the recorders as
    // the calls to restore.
    g_replacedCalls = ScenarioCalls;
    ScenarioCalls = {RecordLoad, RecordGameSave, RecordSystemSave};
}
void RemoveRecorders() { ScenarioCalls = g_replacedCalls; }
