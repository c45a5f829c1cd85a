// What the fuzz targets share: the headless platform on a clock that moves
// only when the target moves it, and script loads and saves that touch
// nothing on disk; for the targets that read files, a folder of their own.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "game/game_hooks.h"
#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/sound.h"
#include "scenario/interpreter.h"

// The clock's time in milliseconds; a target adds a frame's length to it.
inline uint32_t g_now = 0;

inline uint32_t FakeNow() { return g_now; }
inline void FakeSleep(uint32_t ms) { g_now += ms; }
inline int32_t NoLoad(const char*) { return 0; }
inline int32_t NoGameSave(int32_t, int32_t, int32_t, void*) { return 1; }
inline int NoSystemSave() { return 1; }

// The game's hooks as the program installs them, the headless platform, the
// clock above, loads that find nothing and saves that succeed without writing.
inline void FuzzHarnessInit() {
    static const PlatformClock clock = {FakeNow, FakeSleep};
    InstallGameHooks();
    PlatformInit(PlatformBackend::Headless);
    PlatformSetClock(&clock);
    ScenarioCalls = {NoLoad, NoGameSave, NoSystemSave};
}

// A fresh temporary folder as the current directory, with the folders given
// made in it (give the corpus by full path); removed when the run ends.
inline std::string g_scratchDir;
inline void FuzzEnterScratchDir(std::initializer_list<const char*> folders = {}) {
    char dir[] = "/tmp/qv-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    g_scratchDir = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_scratchDir, ec);
    });
    for (const char* f : folders) mkdir(f, 0755);
}

// The bytes as a whole file (an empty one for no bytes).
inline void FuzzWriteFile(const char* path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// The headless video device, as the start-up brings it up.
inline void FuzzVideoInit() {
    if (!D3DInit()) std::abort();
}

// The null sound device, its play cursors moved only by AudioNullStep.
inline void FuzzSoundInit() {
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    SoundSlotClearAll();
    if (!DSoundInitForSound()) std::abort();
}

// Forgets the message boxes shown so far, so a long run does not pile them up.
inline void FuzzForgetMessageBoxes() { HeadlessClearMessageBoxes(); }

// The harness, in a scratch folder of its own with the folders given.
inline void FuzzHarnessInitInScratchDir(std::initializer_list<const char*> folders = {}) {
    FuzzEnterScratchDir(folders);
    FuzzHarnessInit();
}
