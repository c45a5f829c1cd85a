// The mouse and keyboard devices: created, acquired while the window has the
// focus, and read as one state a frame (with a press that began and ended
// between two reads still seen once).
#include "platform/backend_feed.h"
#include "platform/headless.h"
#include "platform/platform_model.h"

namespace platform_model {
InputModel g_in;
}  // namespace platform_model

using namespace platform_model;

namespace {
// Held since an earlier read gives 0x80. A press begun since the last read gives 0x81, even if it
// has already ended, and an idle key gives 0.
uint8_t DeviceByte(uint8_t down, uint8_t began) {
    return static_cast<uint8_t>((down || began ? kInputDown : 0) | (began ? kInputPressBegan : 0));
}
}  // namespace

int PlatformInputCreate() {
    if (g_in.failObject) return 0;
    g_in.created = true;
    return 1;
}
int PlatformMouseCreate() {
    // The input object has to be created first; without it neither the mouse nor the keyboard can
    // be made.
    if (!g_in.created || g_in.failMouse) return 0;
    g_in.mouse = true;
    return 1;
}
int PlatformKeyboardCreate() {
    if (!g_in.created || g_in.failKeyboard) return 0;
    g_in.keyboard = true;
    return 1;
}
void PlatformMouseRelease() { g_in.mouse = g_in.mouseAcquired = false; }
void PlatformKeyboardRelease() { g_in.keyboard = g_in.keyboardAcquired = false; }
int PlatformMouseAcquire() {
    // Refused attempts count too, so the tests can see retries made without a device or without
    // the focus.
    ++g_in.acquireCount;
    if (!g_in.mouse || !g_win.focused) return 0;
    g_in.mouseAcquired = true;
    // A successful acquire drops a loss not yet reported, so the next read delivers data instead
    // of InputLost.
    g_in.mouseLost = false;
    return 1;
}
int PlatformKeyboardAcquire() {
    ++g_in.acquireCount;
    if (!g_in.keyboard || !g_win.focused) return 0;
    g_in.keyboardAcquired = true;
    g_in.keyboardLost = false;
    return 1;
}
// Sets no lost mark: giving the device up on purpose makes the next read answer NotAcquired, not
// InputLost.
void PlatformMouseUnacquire() { g_in.mouseAcquired = false; }
void PlatformKeyboardUnacquire() { g_in.keyboardAcquired = false; }

InputResult PlatformMouseRead(PlatformMouseData* out) {
    // A scripted failure returns before anything is consumed, so movement, wheel and begun presses
    // wait for the next good read.
    if (g_in.forcedMouse != InputResult::Ok) {
        InputResult r = g_in.forcedMouse;
        g_in.forcedMouse = InputResult::Ok;  // a scripted failure lasts one read
        return r;
    }
    if (!g_in.mouseAcquired) {
        // After a loss the first read says InputLost and later ones NotAcquired, until the device
        // is acquired again.
        if (g_in.mouseLost) {
            g_in.mouseLost = false;
            return InputResult::InputLost;
        }
        return InputResult::NotAcquired;
    }
    *out = PlatformMouseData{};
    // Movement is the difference from the position at the last good read: a cursor gone from 100
    // to 130 gives dx 30, and 0 on the next read if it rests.
    out->dx = g_in.cursorX - g_in.lastCursorX;
    out->dy = g_in.cursorY - g_in.lastCursorY;
    g_in.lastCursorX = g_in.cursorX;
    g_in.lastCursorY = g_in.cursorY;
    out->dz = g_in.wheel;
    g_in.wheel = 0;
    // The model has three buttons; the other five bytes stay zero from the reset above.
    for (size_t b = 0; b < 3; ++b) out->buttons[b] = DeviceByte(g_in.buttons[b], g_in.buttonBegan[b]);
    g_in.buttonBegan.fill(0);
    return InputResult::Ok;
}

InputResult PlatformKeyboardRead(uint8_t keys[256]) {
    if (g_in.forcedKeyboard != InputResult::Ok) {
        InputResult r = g_in.forcedKeyboard;
        g_in.forcedKeyboard = InputResult::Ok;
        return r;
    }
    if (!g_in.keyboardAcquired) {
        if (g_in.keyboardLost) {
            g_in.keyboardLost = false;
            return InputResult::InputLost;
        }
        return InputResult::NotAcquired;
    }
    for (size_t k = 0; k < 256; ++k) keys[k] = DeviceByte(g_in.keys[k], g_in.keyBegan[k]);
    // Begun presses are reported once; a key still held reads as plain 0x80 from now on.
    g_in.keyBegan.fill(0);
    return InputResult::Ok;
}

// --- what the system reports -------------------------------------------------------------------
void FeedMouseButton(int button, int down) {
    if (button < 0 || button >= 3) return;
    auto b = static_cast<size_t>(button);
    // Only the change from up to down marks a press, and the release below leaves the mark alone,
    // so a tap between two reads is still reported.
    if (down && !g_in.buttons[b]) g_in.buttonBegan[b] = 1;
    g_in.buttons[b] = down ? 1 : 0;
}
// Notches add up until a read takes them: two away from the user and one back leave 120.
void FeedWheel(int notches) { g_in.wheel += 120 * notches; }
void FeedKey(int dikCode, int down) {
    if (dikCode < 0 || dikCode >= 256) return;
    auto k = static_cast<size_t>(dikCode);
    if (down && !g_in.keys[k]) g_in.keyBegan[k] = 1;  // a repeat is no new press
    g_in.keys[k] = down ? 1 : 0;
}

// --- test controls -----------------------------------------------------------------------------
void HeadlessSetMouseButton(int button, int down) { FeedMouseButton(button, down); }
void HeadlessAddWheel(int notches) { FeedWheel(notches); }
void HeadlessSetKey(int dikCode, int down) { FeedKey(dikCode, down); }
void HeadlessSetInputReadResult(InputResult mouse, InputResult keyboard) {
    g_in.forcedMouse = mouse;
    g_in.forcedKeyboard = keyboard;
}
int HeadlessAcquireCount() { return g_in.acquireCount; }
void HeadlessSetInputCreateFails(int object, int mouse, int keyboard) {
    g_in.failObject = object != 0;
    g_in.failMouse = mouse != 0;
    g_in.failKeyboard = keyboard != 0;
}

// Replacing the whole model also clears scripted failures, the acquire count and the cursor
// positions.
void platform_model::ResetInputDevices() { g_in = InputModel{}; }
