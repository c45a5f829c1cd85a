// Helpers for tests that run scripts: assemble a source into the interpreter's
// buffer, set the fake clock, and recorders standing in for the load and save calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/headless_env.h"

// Resets the interpreter, assembles source (failing the test on an error) and
// loads it as a script load would.  Returns the assembled bytes.
std::vector<uint8_t> LoadTestScript(const std::string& source);
// Runs n frames of the interpreter.
void RunFrames(int n);

// Moves the fake clock of headless_env.h to the given time.
void SetFakeTime(uint32_t ms);

// What the stand-in load and save calls saw.
struct RecordedCalls {
    std::vector<std::string> loads;
    int gameSaves = 0;
    int32_t lastSaveKind = -1, lastSaveThumbnail = -1, lastSaveSlot = -1;
    void* lastSaveRecord = reinterpret_cast<void*>(1);
    int systemSaves = 0;
};
extern RecordedCalls Recorded;
// Points the interpreter's load and save calls at the recorders.
void InstallRecorders();
void RemoveRecorders();
