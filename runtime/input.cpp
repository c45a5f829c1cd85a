// Mouse and keyboard state, read once a frame: buttons and wheel from the
// mouse device, the position from the system cursor, keys by their
// DirectInput code.
#include "runtime/input.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/device_loss.h"
#include "runtime/window.h"

MouseStateRecord MouseState;
KeyboardStateRecord KeyboardState;
int32_t CursorClientOrigin[2];

namespace {

bool g_inputObject = false;
bool g_mouse = false;
bool g_keyboard = false;

constexpr char kCaptionDInputInit[] = "DInputInit";
constexpr char kCaptionMousetInit[] = "MousetInit";
constexpr char kCaptionKeyBoardInit[] = "KeyBoardInit";
constexpr char kMsgInputObject[] =
    "DirectInput\x83I\x83u\x83W\x83" "F\x83N\x83g\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // DirectInputオブジェクト取得失敗
constexpr char kMsgKeyboard[] =
    "\x83L\x81[\x83{\x81[\x83h\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // キーボード取得失敗
constexpr char kMsgMouse[] = "\x83}\x83" "E\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // マウス取得失敗
constexpr char kMsgMouseDevice[] =
    "\x83}\x83" "E\x83X\x83" "f\x83o\x83" "C\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // マウスデバイス取得失敗
constexpr char kMsgKeyboardDevice[] =
    "\x83L\x81[\x83{\x81[\x83h\x83" "f\x83o\x83" "C\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s";  // キーボードデバイス取得失敗

void ReleaseMouse() {
    if (!g_mouse) return;
    PlatformMouseUnacquire();
    PlatformMouseRelease();
    g_mouse = false;
}

void ReleaseKeyboard() {
    if (!g_keyboard) return;
    PlatformKeyboardUnacquire();
    PlatformKeyboardRelease();
    g_keyboard = false;
}

// Refreshes down, held and pressed from one device byte.  A press that began
// since the last read is down and pressed now even if it has ended (the next
// read sees it up), and a new press of a key seen down last frame (released
// and pressed again in between) is pressed again and counts from one.
void ApplyButton(uint8_t raw, uint8_t& down, uint32_t& held, uint8_t& pressed, uint8_t prevDown) {
    bool began = (raw & kInputPressBegan) != 0;
    if (raw & kInputDown) {
        down = 1;
        held = began ? 1 : held + 1;
    } else {
        down = 0;
        held = 0;
    }
    pressed = down && (!prevDown || began) ? 1 : 0;
}

void RestoreInputForReset() {
    DInputInit();
    // A key held through the change (F2 itself) is not pressed again.
    InputCarryHeldState();
}

}  // namespace

int DInputInit() {
    RegisterDeviceLossHandler(DeviceLossStage::Input, {DInputRelease, RestoreInputForReset});
    if (!PlatformInputCreate()) {
        ShowMessageBox(kMsgInputObject, kCaptionDInputInit);
        return 0;
    }
    g_inputObject = true;
    if (!KeyBoardInit()) {
        ShowMessageBox(kMsgKeyboard, kCaptionDInputInit);
        ReleaseKeyboard();
        return 0;
    }
    if (!MousetInit()) {
        ShowMessageBox(kMsgMouse, kCaptionDInputInit);
        ReleaseKeyboard();
        ReleaseMouse();
        return 0;
    }
    return 1;
}

int MousetInit() {
    if (!PlatformMouseCreate()) {
        ShowMessageBox(kMsgMouseDevice, kCaptionMousetInit);
        return 0;
    }
    g_mouse = true;
    std::memset(&MouseState, 0, sizeof MouseState);
    PlatformMouseAcquire();
    for (int i = 0; i < 1000; ++i)
        if (PlatformShowCursor(0) < 0) break;
    return 1;
}

int KeyBoardInit() {
    if (!PlatformKeyboardCreate()) {
        ShowMessageBox(kMsgKeyboardDevice, kCaptionKeyBoardInit);
        return 0;
    }
    g_keyboard = true;
    std::memset(&KeyboardState, 0, sizeof KeyboardState);
    PlatformKeyboardAcquire();
    return 1;
}

void MouseUpdate() {
    MouseStateRecord& m = MouseState;
    m.prevX = m.x;
    m.prevY = m.y;
    m.prevWheel = m.wheel;
    std::memcpy(m.prevDown, m.down, sizeof m.down);
    std::memcpy(m.prevPressed, m.pressed, sizeof m.pressed);
    if (!g_mouse) return;
    PlatformMouseData raw;
    InputResult r = PlatformMouseRead(&raw);
    if (r != InputResult::Ok) {
        if (r == InputResult::InputLost) PlatformMouseAcquire();
        // A press seen last frame must not be acted on a second time.
        std::memset(m.pressed, 0, sizeof m.pressed);
        return;
    }
    int cx, cy;
    if (PlatformGetCursorPos(&cx, &cy)) {
        m.x = cx;
        m.y = cy;
        m.wheel += raw.dz;
    }
    if (Windowed == 1) {
        int ox = 0, oy = 0;
        PlatformClientToScreen(&ox, &oy);
        CursorClientOrigin[0] = ox;
        CursorClientOrigin[1] = oy;
        m.x -= ox;
        m.y -= oy;
    } else {
        CursorClientOrigin[0] = 0;
        CursorClientOrigin[1] = 0;
    }
    m.deltaX = m.x - m.prevX;
    m.deltaY = m.y - m.prevY;
    m.deltaWheel = m.wheel - m.prevWheel;
    for (int b = 0; b < 3; ++b) ApplyButton(raw.buttons[b], m.down[b], m.held[b], m.pressed[b], m.prevDown[b]);
}

void KeyBoardUpdate() {
    KeyboardStateRecord& k = KeyboardState;
    std::memcpy(k.prevDown, k.down, sizeof k.down);
    std::memcpy(k.prevPressed, k.pressed, sizeof k.pressed);
    if (!g_keyboard) return;
    uint8_t raw[256];
    InputResult r = PlatformKeyboardRead(raw);
    if (r != InputResult::Ok) {
        if (r == InputResult::InputLost) PlatformKeyboardAcquire();
        std::memset(k.pressed, 0, sizeof k.pressed);
        return;
    }
    for (int i = 0; i < 256; ++i) ApplyButton(raw[i], k.down[i], k.held[i], k.pressed[i], k.prevDown[i]);
}

void DInputRelease() {
    ReleaseMouse();
    ReleaseKeyboard();
    g_inputObject = false;
}

void DInputAcquire() {
    if (g_mouse) PlatformMouseAcquire();
    if (g_keyboard) PlatformKeyboardAcquire();
}

void InputCarryHeldState() {
    uint8_t raw[256];
    if (g_keyboard && PlatformKeyboardRead(raw) == InputResult::Ok) {
        for (int i = 0; i < 256; ++i) {
            uint8_t d = raw[i] & kInputDown ? 1 : 0;
            KeyboardState.down[i] = d;
            KeyboardState.prevDown[i] = d;
            KeyboardState.held[i] = d;
            KeyboardState.pressed[i] = 0;
        }
    }
}
