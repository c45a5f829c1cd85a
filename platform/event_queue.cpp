// The event queue the message loop reads: what the system (or a test) sent,
// in order.
#include <deque>

#include "platform/backend_feed.h"
#include "platform/hang_up.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"

using namespace platform_model;

namespace {
std::deque<PlatformEvent> g_events;
}  // namespace

int PlatformPeekEvent(PlatformEvent* ev) {
    if (g_sdl) SdlPump();
    if (HangUpTake()) FeedClose();
    if (g_events.empty()) return 0;
    *ev = g_events.front();
    g_events.pop_front();
    return 1;
}

void PlatformPostEvent(const PlatformEvent& ev) { g_events.push_back(ev); }

void PlatformPostQuit(int code) { PlatformPostEvent({EventType::Quit, code, 0}); }

void platform_model::ResetEventQueue() { g_events.clear(); }
