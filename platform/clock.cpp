// The clock every timer reads (the real one, or a test's fake), and the
// local date and time.
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/platform.h"

namespace {

uint32_t RealNowMs() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the value wraps to 0 about every 49.7 days. steady_clock
    // does not jump when the system date is changed.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
void RealSleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
const PlatformClock kRealClock{RealNowMs, RealSleepMs};
std::atomic<const PlatformClock*> g_clock{&kRealClock};
std::atomic<uint32_t> g_clockOrigin{RealNowMs()};

void SystemLocalTime(PlatformDateTime* out) {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
std::atomic<void (*)(PlatformDateTime*)> g_localTime{SystemLocalTime};

}  // namespace

// Keeps the pointer, so the clock object must outlive its use here. The new clock goes in before
// the origin is retaken, or ClockMs would subtract one clock's time from another's.
void PlatformSetClock(const PlatformClock* clock) {
    g_clock.store(clock ? clock : &kRealClock);
    PlatformResetClockOrigin();
}
void PlatformResetClockOrigin() { g_clockOrigin.store(g_clock.load()->nowMs()); }
// Unsigned subtraction carries the difference across a wrap: origin 0xFFFFFFF0 and now 0x10 give
// 32. The signed result turns negative after 2^31 ms, about 24.8 days.
int32_t ClockMs() { return static_cast<int32_t>(g_clock.load()->nowMs() - g_clockOrigin.load()); }
uint32_t TimeGetTime() { return g_clock.load()->nowMs(); }
void SleepMs(uint32_t ms) { g_clock.load()->sleepMs(ms); }

void PlatformGetLocalTime(PlatformDateTime* out) { g_localTime.load()(out); }
void PlatformSetLocalTimeSource(void (*source)(PlatformDateTime* out)) {
    g_localTime.store(source ? source : SystemLocalTime);
}
