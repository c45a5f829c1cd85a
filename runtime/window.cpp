// Start-up in its fixed order, the message loop, the window procedure and the
// input method's composition drawn inside the game.
#include "runtime/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file_io.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/game_hooks.h"
#include "runtime/settings.h"

int32_t Windowed = 1;
std::atomic<int32_t> WindowActive{0};
WindowRectangle WindowRect{0, 0, 0, 0};
// -1 from start-up, 1 after Escape in a framed window, 0 after Escape left full screen. Only 0
// makes a click on the minimised window switch the mode back.
int32_t EscapeState = -1;
Point32 ClientOrigin{0, 0};
int32_t CaptionButtonHeight = 0;
char ImeCompositionText[256];
char ImeResultText[256];
char ImeResultCopy[256];

namespace {

constexpr const char kAlreadyRunning[] =
    "\x8A\xF9\x82\xC9\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";  // 既に起動しています。

// Taken from the quit event by whichever loop meets it, MessageLoopTurn or DispatchPendingEvents;
// WinMainShutdown may still turn a 0 into 1.
int g_quitCode = 0;

bool NameEntryActive() { return GameHooks.nameEntryActive && GameHooks.nameEntryActive() != 0; }

// The caret's x in the focused name field, or -1 when no field has it.
int ImeCaretX() { return GameHooks.imeCaretX ? GameHooks.imeCaretX() : -1; }

// The position is counted in bytes and a character takes two, so 6 bytes mean 3 characters.
int ImeCursorChars() { return PlatformImeGetString(ImeString::CursorPos, nullptr, 0) / 2; }

// An input-method result is accepted when it is not empty and made only of
// two-byte characters with lead bytes 0x80-0x9F.  A lead byte whose trail is
// the terminator is a broken character: the whole result is dropped.
bool ImeResultAccepted(const char* text) {
    if (!text[0]) return false;
    for (size_t i = 0; text[i]; i += 2) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // ASCII such as 0x41 fails here, and so does a two-byte character with a lead byte of 0xE0
        // or above; one such character drops the whole result.
        if (lead < 0x80 || lead > 0x9F) return false;
        // Without this test the step of two would jump over the terminator and read on behind it.
        if (!text[i + 1]) return false;
    }
    return true;
}

// Keeps the result text for OnImeEndComposition to deliver, then redraws the running composition:
// the text on layer 10, a box sized to it as sprite 656 and a 2-pixel caret as sprite 657. The
// texts are stored even when no field has the caret; only the drawing is left out then.
void OnImeComposition() {
    std::memset(ImeCompositionText, 0, sizeof ImeCompositionText);
    // The result, if any; the buffer was cleared when the composition started
    // and keeps its last byte as the terminator.
    PlatformImeGetString(ImeString::Result, ImeResultText, sizeof ImeResultText - 1);
    ImeResultText[sizeof ImeResultText - 1] = 0;
    int n = PlatformImeGetString(ImeString::Composition, nullptr, 0);
    if (n >= 64) {
        // No composition of 64 bytes or more is shown or kept.
        ImeClose();
        ImeOpen();
        return;
    }
    PlatformImeGetString(ImeString::Composition, ImeCompositionText, sizeof ImeCompositionText - 1);
    int cursor = ImeCursorChars();
    int x = ImeCaretX();
    if (x < 0) return;
    SetTextLayer(10, 660, 24, x, 293, 255, 128, 128, 128, ImeCompositionText);
    int len = static_cast<int>(strnlen(ImeCompositionText, sizeof ImeCompositionText));
    // 24 pixels for each two-byte character: 8 bytes of text give a box 96 wide.
    SetRectSprite(656, x, 293, 24 * (len / 2), 24, 255, 255, 255, 255);
    SetRectSprite(657, x + 24 * cursor, 293, 2, 24, 255, 0, 0, 0);
}

void OnImeNotify() {
    int cursor = ImeCursorChars();
    char attrs[50];
    // The fill differs from the 1 counted below, so entries the call leaves unwritten add nothing
    // to the underline.
    std::memset(attrs, 0xFF, sizeof attrs);
    PlatformImeGetString(ImeString::Attributes, attrs, sizeof attrs);
    int converted = static_cast<int>(std::count(attrs, attrs + sizeof attrs, 1));
    // Attributes come one per byte, so two per character: 6 marked bytes give 3 characters and an
    // underline 72 pixels long. It is drawn at y 317, right below the 24-pixel text line at 293.
    int w = converted / 2;
    int x = ImeCaretX();
    if (x < 0) return;
    SetRectSprite(658, x + 24 * cursor, 317, 24 * w, 2, 255, 0, 0, 0);
}

void OnImeEndComposition() {
    std::memcpy(ImeResultCopy, ImeResultText, sizeof ImeResultCopy);
    ImeResultCopy[sizeof ImeResultCopy - 1] = 0;
    ResetTextLayer(10);
    ClearSprite(656);
    ClearSprite(657);
    ClearSprite(658);
    if (ImeResultAccepted(ImeResultCopy)) {
        // With no insert hook the result counts as fitting, and the sound still plays.
        bool fits = !GameHooks.imeInsertResult || GameHooks.imeInsertResult(ImeResultCopy) != 0;
        if (fits) PlaySoundSlot(6, 0);
    }
    // Runs after the insertion, and also when the result was empty or refused.
    if (GameHooks.imeCompositionEnded) GameHooks.imeCompositionEnded();
    PlatformSetForeground();
}

}  // namespace

int QuitCode() { return g_quitCode; }

// Enlarges the window until its client area has the size the window was created with. 1600 - cw is
// 800 plus what the frame took: a client width of 794 gives 806. The sum holds only while the
// outer window still measures 800 x 600, so this has to follow the creation directly.
void FitWindowToClient() {
    int cw, ch;
    PlatformGetClientSize(&cw, &ch);
    int px = 0, py = 0;
    PlatformClientToScreen(&px, &py);
    ClientOrigin = {px, py};
    CaptionButtonHeight = PlatformCaptionButtonHeight();
    PlatformMoveWindow(px, py, 1600 - cw, 1200 - ch);
}

// A full-screen window gives up its topmost place while the input method is open, and ImeClose
// takes it back; a framed window is left alone. Both return 1 whatever the platform call did.
int ImeOpen() {
    PlatformImeOpen();
    if (!Windowed) PlatformSetTopmost(0);
    return 1;
}

int ImeClose() {
    PlatformImeClose();
    if (!Windowed) PlatformSetTopmost(1);
    return 1;
}

int64_t WndProc(const PlatformEvent& ev) {
    if (ev.type == EventType::Activate && ev.value == 2 && ev.minimized) {
        // A window minimised in another way is just shown again. If the mode change leaves the
        // program windowed, the state stays 0 and the next such click tries once more.
        if (EscapeState == 0) {
            ChangeScreenMode();
            SettingsBlock.screenMode = static_cast<uint32_t>(Windowed);
            // Back in full screen: a later click on the minimised window must
            // not toggle the mode again.
            if (!Windowed) EscapeState = -1;
        }
        PlatformShowWindow(ShowCommand::Show);
    }
    // The restoring click above goes on into this switch as well, where its Activate case sets the
    // window active again.
    switch (ev.type) {
        case EventType::Destroy:
            DrawThreadRunning = 0;
            if (GameHooks.saveSystemData) GameHooks.saveSystemData();
            PlatformPostQuit(0);
            return 0;
        case EventType::Move: {
            int x = 0, y = 0;
            PlatformClientToScreen(&x, &y);
            ClientOrigin = {x, y - CaptionButtonHeight};
            return 0;
        }
        case EventType::SizeMinimized:
            WindowActive = 0;
            return 0;
        case EventType::Activate:
            if (ev.value == 0) {
                WindowActive = 0;
            } else if (ev.value == 1 || ev.value == 2) {
                DInputAcquire();
                WindowActive = 1;
            }
            // The frame count and its start time restart together, so time spent in the background
            // does not enter the measured rate.
            DrawFpsPeriodStart = ClockMs();
            RenderLimiter.frameCount = 0;
            return 0;
        case EventType::Paint:
            if (WindowActive) {
                // This draws on the window's own thread while the draw thread may be running,
                // hence the exclusion around it.
                BeginDrawExclusion();
                RenderFrame();
                EndDrawExclusion();
            }
            return 0;
        case EventType::Close:
            PlatformDestroyWindow();
            return WndProc({EventType::Destroy, 0, 0});
        case EventType::KeyDown:
            if (ev.value == VK_ESCAPE_CODE) {
                EscapeState = 1;
                if (Windowed == 0) {
                    ChangeScreenMode();
                    EscapeState = 0;
                    SettingsBlock.screenMode = static_cast<uint32_t>(Windowed);
                }
                PlatformShowWindow(ShowCommand::ShowMinimized);
            }
            return 0;
        case EventType::ImeStartComposition:
            if (!NameEntryActive()) return 0;
            std::memset(ImeCompositionText, 0, sizeof ImeCompositionText);
            // A cancelled composition therefore ends with an empty result, which ImeResultAccepted
            // refuses. Left uncleared, the previous result would be inserted a second time.
            std::memset(ImeResultText, 0, sizeof ImeResultText);
            if (GameHooks.imeCompositionStarted) GameHooks.imeCompositionStarted();
            return 0;
        case EventType::ImeComposition:
            if (NameEntryActive()) OnImeComposition();
            return 0;
        case EventType::ImeNotify:
            if (NameEntryActive() && ev.value >= 3 && ev.value <= 5) OnImeNotify();
            return 0;
        case EventType::ImeEndComposition:
            if (NameEntryActive()) OnImeEndComposition();
            return 0;
        default:
            return 0;
    }
}

int WinMainStartUp(int showCommand) {
    if (!PlatformClaimSingleInstance(kWindowClassName, kWindowTitle)) {
        ShowMessageBox(kAlreadyRunning, kWindowTitle);
        return -1;
    }
    // The single-instance name covers one user on one display; a copy on
    // another display, or a headless one, in the same folder would write the
    // same saves.  The save folder's lock, held for the whole run, keeps it out.
    FolderLock lock = PlatformLockFolder(kSaveFolder);
    if (lock == FolderLock::Busy) {
        PlatformReleaseSingleInstance();
        ShowMessageBox(kAlreadyRunning, kWindowTitle);
        return -1;
    }
    if (lock == FolderLock::Failed)
        std::fprintf(stderr, "%s: cannot be locked; a second copy of the game in this folder would not be kept out\n",
                     kSaveFolder);
    int fw, fh, fl, ft;
    PlatformFrameMetrics(&fw, &fh, &fl, &ft);
    WindowRect = {0, 0, kScreenW + fw, kScreenH + fh};
    EscapeState = -1;

    if (LoadSystemData() == 0) {
        SetDefaultSettings();
        Windowed = 1;
    } else {
        // Outside input: anything but 0 (full screen) means a framed window.
        Windowed = SettingsBlock.screenMode == 0 ? 0 : 1;
        if (GameHooks.settingsLoaded) GameHooks.settingsLoaded();
    }

    int created = Windowed ? PlatformCreateWindow(kWindowTitle, WindowStyle::Framed, -1, -1, 800, 600)
                           : PlatformCreateWindow(kWindowTitle, WindowStyle::FullScreen, 0, 0, 800, 600);
    if (!created) return 0;
    FitWindowToClient();
    PlatformShowWindow(showCommand == 2 ? ShowCommand::ShowMinimized : ShowCommand::Show);

    CreateDrawSemaphore();
    DrawIndex = 1;
    WriteIndex = 0;
    if (!D3DInit()) return 0;
    if (!DInputInit()) return 0;
    DSoundInitForSound();
    TextFontInit();
    ResetAllTextLayers();
    ReleaseAllTextures();
    FadeInit();
    FadeReset();
    ClearTextureSlotNames();
    ClearAllCells();
    SpriteInit();
    StartDrawThread();
    return -2;
}

// Takes at most one event per call and runs a frame only when none is waiting, so a burst of
// events holds the game back until it is worked off.
int MessageLoopTurn() {
    DeviceRecoverIfLost();
    PlatformEvent ev;
    if (PlatformPeekEvent(&ev)) {
        if (ev.type == EventType::Quit) {
            g_quitCode = ev.value;
            return 0;
        }
        WndProc(ev);
        return 1;
    }
    if (WindowActive) {
        // Input is read before the game logic that uses it, and text, sprites and fade follow the
        // logic, so the swapped frame shows this turn's changes.
        MouseUpdate();
        KeyBoardUpdate();
        if (GameHooks.gameMain) GameHooks.gameMain();
        SoundUpdate();
        TextUpdateAll();
        DrawAllSprites();
        FadeUpdate();
        SwapFrame();
        WaitLogicFrame();
    } else {
        // While inactive the game logic stands still, and the last state is redrawn about ten
        // times a second.
        BeginDrawExclusion();
        RenderFrame();
        EndDrawExclusion();
        SleepMs(100);
    }
    return 1;
}

int DispatchPendingEvents() {
    PlatformEvent ev;
    while (PlatformPeekEvent(&ev)) {
        if (ev.type == EventType::Quit) {
            g_quitCode = ev.value;
            return 0;
        }
        WndProc(ev);
    }
    return 1;
}

int WinMainShutdown() {
    ReleaseAll();
    PlatformUnlockFolder();
    PlatformReleaseSingleInstance();
    // The window closed because its display went away: a failure, though the
    // settings were written as at any close.
    if (PlatformDisplayLost() && g_quitCode == 0) g_quitCode = 1;
    return g_quitCode;
}

int WinMain(int showCommand) {
    int r = WinMainStartUp(showCommand);
    if (r != -2) return r;
    while (MessageLoopTurn()) {
    }
    return WinMainShutdown();
}
