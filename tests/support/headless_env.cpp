/*
 * Gives tests a controllable clock, a private working directory, whole-file reads and writes, and
 * a way to run the headless program. The clock lives in globals shared by all threads: atomics
 * hold the time, and a mutex guards the hook. Sleeping does not wait but moves the time forward
 * and runs the hook.
 */
#include "tests/support/headless_env.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/platform.h"

namespace {

std::atomic<uint32_t> g_now{1000};
std::atomic<uint32_t> g_slept{0};
std::mutex g_hookLock;
std::function<void(uint32_t)> g_hook;

uint32_t FakeNowMs() { return g_now.load(); }

void FakeSleep(uint32_t ms) {
    // Time moves before the hook runs, so a hook that reads the clock sees the moment the sleep
    // ends: a sleep of 50 from 1000 shows it 1050.
    g_now.fetch_add(ms);
    g_slept.fetch_add(ms);
    std::function<void(uint32_t)> hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        // The hook is copied and called outside the lock, so it can replace or clear itself
        // through SetFakeSleepHook without a deadlock.
        hook = g_hook;
    }
    if (hook) hook(ms);
    std::this_thread::yield();
}

const PlatformClock kFake{FakeNowMs, FakeSleep};

}  // namespace

void InstallFakeClock(uint32_t startMs) {
    g_now = startMs;
    g_slept = 0;
    SetFakeSleepHook(nullptr);
    PlatformSetClock(&kFake);
}

void RemoveFakeClock() {
    SetFakeSleepHook(nullptr);
    PlatformSetClock(nullptr);
}

uint32_t FakeNow() { return g_now.load(); }
// Moves the time without adding to the slept total or running the hook.
void FakeAdvance(uint32_t ms) { g_now.fetch_add(ms); }
uint32_t FakeSleptMs() { return g_slept.load(); }

void SetFakeSleepHook(std::function<void(uint32_t)> hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

ScratchDir::ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(tmpl.data());
    path = made ? made : "";
    previous = std::filesystem::current_path().string();
    if (!path.empty()) std::filesystem::current_path(path);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The old directory is restored before the scratch one is removed; the error code form keeps a
    // failure from throwing out of the destructor.
    std::filesystem::current_path(previous, ec);
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    // A bare file name has no parent path, and there is nothing to create for it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string RunHeadlessDriver(const std::string& args, int* status) {
    std::string cmd = std::string(QV_HEADLESS_DRIVER) + " " + args + " 2>&1";
    std::string out;
    // If the pipe cannot be opened, the result is empty and *status is left untouched.
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (status) *status = WEXITSTATUS(rc);
    return out;
}
