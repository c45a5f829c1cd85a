// Test helpers: the headless backend, a fake clock and a scratch directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A clock that only moves when someone sleeps (or a test advances it).  A
// sleep hook, if set, runs on every sleep: a test uses it to play another
// thread's part at a chosen moment.
void InstallFakeClock(uint32_t startMs = 1000);
void RemoveFakeClock();
uint32_t FakeNow();
void FakeAdvance(uint32_t ms);
uint32_t FakeSleptMs();  // total slept since installed
void SetFakeSleepHook(std::function<void(uint32_t)> hook);

// Creates a fresh directory under the system's temporary directory, makes it
// the current directory for the object's life, and removes it afterwards.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;
    std::string previous;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// Runs the built quenvale-headless with the arguments (in the current
// directory) and returns what it printed, standard error included; *status
// (if given) receives its exit status.
std::string RunHeadlessDriver(const std::string& args, int* status = nullptr);
