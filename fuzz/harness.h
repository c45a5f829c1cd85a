// What the fuzz targets share: the headless platform on a clock that moves
// only when the target moves it, and script loads and saves that touch
// nothing on disk.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "scenario/interpreter.h"

// The clock's time in milliseconds; a target adds a frame's length to it.
inline uint32_t g_now = 0;

inline uint32_t FakeNow() { return g_now; }
inline void FakeSleep(uint32_t ms) { g_now += ms; }
inline int32_t NoLoad(const char*) { return 0; }
inline int32_t NoGameSave(int32_t, int32_t, int32_t, void*) { return 1; }
inline int NoSystemSave() { return 1; }

// Headless platform, the clock above, loads that find nothing and saves that
// succeed without writing.
inline void FuzzHarnessInit() {
    static const PlatformClock clock = {FakeNow, FakeSleep};
    PlatformInit(PlatformBackend::Headless);
    PlatformSetClock(&clock);
    ScenarioCalls = {NoLoad, NoGameSave, NoSystemSave};
}
