// Message boxes: recorded for the tests, and shown on the SDL backend.
#include <mutex>
#include <vector>

#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"
#include "platform/sjis.h"

using namespace platform_model;

namespace {
// Guards the records, as boxes may be shown from more than one thread.
std::mutex g_boxLock;
std::vector<RecordedMessageBox> g_boxes;
}  // namespace

void ShowMessageBox(const char* textSjis, const char* captionSjis) {
    {
        // The lock ends with this block, before the SDL box comes up, so other threads can go on
        // recording while that box is open.
        std::lock_guard<std::mutex> guard(g_boxLock);
        // A null text or caption is recorded as an empty string.
        g_boxes.push_back({textSjis ? textSjis : "", captionSjis ? captionSjis : ""});
    }
    if (g_sdl) SdlShowMessageBox(SjisToUtf8(textSjis ? textSjis : ""), SjisToUtf8(captionSjis ? captionSjis : ""));
}

const std::vector<RecordedMessageBox>& HeadlessMessageBoxes() { return g_boxes; }
void HeadlessClearMessageBoxes() {
    std::lock_guard<std::mutex> guard(g_boxLock);
    g_boxes.clear();
}

void platform_model::ResetMessageBoxes() { HeadlessClearMessageBoxes(); }
