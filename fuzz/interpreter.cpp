// Runs the interpreter over arbitrary bytes taken as a whole script file.
// Loads and saves are stood in for, so nothing is read or written on disk.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "scenario/interpreter.h"

namespace {

uint32_t g_now = 0;
uint32_t FakeNow() { return g_now; }
void FakeSleep(uint32_t ms) { g_now += ms; }
const PlatformClock kClock = {FakeNow, FakeSleep};

int32_t NoLoad(const char*) { return 0; }
int32_t NoGameSave(int32_t, int32_t, int32_t, void*) { return 1; }
int NoSystemSave() { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        PlatformInit(PlatformBackend::Headless);
        PlatformSetClock(&kClock);
        ScenarioCalls = {NoLoad, NoGameSave, NoSystemSave};
        return true;
    }();
    (void)ready;
    ScenarioInit();
    SetScriptBytes(data, size);
    // Enough frames to run every instruction of a small input and a few
    // waits; gotos may loop for ever, so the frame count is the bound.
    for (int frame = 0; frame < 4000 && !ScriptHalted; ++frame) {
        g_now += 17;
        ScriptMain();
    }
    return 0;
}
