// The input method as the game sees it: open or closed, and the strings of
// the composition under way (text, cursor, attributes) and of its result.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backend_feed.h"
#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"

using namespace platform_model;

namespace {
struct ImeModel {
    bool open = false;
    std::string composition;
    std::string result;
    // In bytes, while the feed functions are given characters.
    int cursorBytes = 0;
    std::string attributes;
};
ImeModel g_ime;
}  // namespace

int PlatformImeOpen() {
    g_ime.open = true;
    if (g_sdl) SdlTextInput(1);
    return 1;
}
void PlatformImeClose() {
    g_ime.open = false;
    // Only the composition text goes; the last result stays readable until a new composition
    // starts or changes.
    g_ime.composition.clear();
    if (g_sdl) SdlTextInput(0);
}
int PlatformImeIsOpen() { return g_ime.open ? 1 : 0; }

// The events carry no text. Their handler asks here and gets the strings as they stand at that
// moment, not as they were when the event was posted.
int PlatformImeGetString(ImeString which, char* buf, int size) {
    const std::string* s = nullptr;
    switch (which) {
        case ImeString::Result: s = &g_ime.result; break;
        case ImeString::Composition: s = &g_ime.composition; break;
        case ImeString::Attributes: s = &g_ime.attributes; break;
        // A position rather than a string, so buf and size play no part.
        case ImeString::CursorPos: return g_ime.cursorBytes;
    }
    int n = static_cast<int>(s->size());
    if (!buf) return n;
    // A negative size counts as zero. Five bytes asked for with size 3 copy three and return 3, so
    // a caller learns the full length only by passing a null buf.
    n = std::min(n, std::max(0, size));
    std::memcpy(buf, s->data(), static_cast<size_t>(n));
    return n;
}

void PlatformImeSetCompositionWindow(int x, int y) {
    if (g_sdl) SdlSetTextInputRect(x, y);
}

// --- what the system reports -------------------------------------------------------------------
void FeedImeStart() {
    g_ime.composition.clear();
    g_ime.result.clear();
    g_ime.cursorBytes = 0;
    g_ime.attributes.clear();
    PlatformPostEvent({EventType::ImeStartComposition, 0, 0});
}

void FeedImeCompose(const std::string& compositionSjis, int cursorChars, const std::string& attributes) {
    g_ime.composition = compositionSjis;
    // Two bytes are counted for each character: a cursor after three characters is stored as 6.
    g_ime.cursorBytes = cursorChars * 2;
    g_ime.attributes = attributes;
    // An empty result lets the handler tell a change of the composition from its end, since both
    // arrive as ImeComposition.
    g_ime.result.clear();
    PlatformPostEvent({EventType::ImeComposition, 0, 0});
}

void FeedImeResult(const std::string& resultSjis) {
    // The strings are settled before either event is posted, so the handler of the first one
    // already finds the result and an empty composition.
    g_ime.result = resultSjis;
    g_ime.composition.clear();
    g_ime.cursorBytes = 0;
    g_ime.attributes.clear();
    PlatformPostEvent({EventType::ImeComposition, 0, 0});
    PlatformPostEvent({EventType::ImeEndComposition, 0, 0});
}

void FeedImeNotify(int code) { PlatformPostEvent({EventType::ImeNotify, code, 0}); }

// --- test controls -----------------------------------------------------------------------------
void HeadlessImeStart() { FeedImeStart(); }
void HeadlessImeCompose(const std::string& compositionSjis, int cursorChars, const std::string& attributes) {
    FeedImeCompose(compositionSjis, cursorChars, attributes);
}
void HeadlessImeResult(const std::string& resultSjis) { FeedImeResult(resultSjis); }
void HeadlessImeNotify(int code) { FeedImeNotify(code); }

void platform_model::ResetInputMethod() { g_ime = ImeModel{}; }
