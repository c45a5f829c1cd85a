// The platform layer's start and end, the choice of backend, and the reset of
// the common model behind both: the headless backend is that model alone; the
// SDL backend feeds it from the system (backend_feed.h) and shows what it
// holds.  The model's parts live in window_model.cpp, cursor.cpp,
// event_queue.cpp, input_devices.cpp, input_method.cpp, present.cpp,
// message_box.cpp, single_instance.cpp and clock.cpp.
#include "platform/platform.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/hang_up.h"
#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"

namespace platform_model {
PlatformBackend g_backend = PlatformBackend::Headless;
bool g_sdl = false;
}  // namespace platform_model

using namespace platform_model;

namespace {

// Every part of the model as before the first window.
void ResetModel() {
    ResetWindowModel();
    ResetEventQueue();
    HangUpForget();
    ResetMessageBoxes();
    ResetSingleInstance();
    ResetInputDevices();
    ResetInputMethod();
    ResetCursor();
    ResetPresent();
}

}  // namespace

int PlatformInit(PlatformBackend backend) {
    g_backend = backend;
    g_sdl = backend == PlatformBackend::Sdl;
    ResetModel();
    if (g_sdl && !SdlInit()) {
        g_sdl = false;
        return 0;
    }
    HangUpCatch();
    return 1;
}

void PlatformShutdown() {
    if (g_win.exists) PlatformDestroyWindow();
    PlatformReleaseSingleInstance();
    PlatformUnlockFolder();
    if (g_sdl) SdlShutdown();
    g_sdl = false;
}

PlatformBackend PlatformCurrentBackend() { return g_backend; }

void HeadlessReset() { ResetModel(); }

// --- memory ------------------------------------------------------------------------------------
void PlatformZeroReleasing(void* p, size_t bytes) {
    if (!p || bytes == 0) return;
    static const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* begin = static_cast<uint8_t*>(p);
    uint8_t* end = begin + bytes;
    auto* first = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1));
    auto* last = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(end) & ~(kPage - 1));
    // Private anonymous pages dropped read back as zero; a range without a
    // whole page, or a call the system refuses, is simply written.
    if (first < last && madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED) == 0) {
        std::memset(begin, 0, static_cast<size_t>(first - begin));
        std::memset(last, 0, static_cast<size_t>(end - last));
        return;
    }
    std::memset(begin, 0, bytes);
}
