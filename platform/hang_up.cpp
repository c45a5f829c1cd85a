/*
 * Turns SIGHUP into a flag that the handler sets and the exchange in HangUpTake reads and clears
 * in one step, so several signals before a take count as one.
 */
#include "platform/hang_up.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_hangUp{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free flag");

void OnHangUp(int) { g_hangUp.store(1); }

}  // namespace

void HangUpCatch() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction old {};
    if (sigaction(SIGHUP, nullptr, &old) != 0) return;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = OnHangUp;
    sigemptyset(&sa.sa_mask);
    // Restartable system calls resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &sa, nullptr);
}

int HangUpTake() { return g_hangUp.exchange(0); }

void HangUpForget() { g_hangUp.store(0); }
