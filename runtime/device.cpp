// The video device: set-up with its fixed states, one frame (clear, text
// upload, batched draw, present), the cooperative-level test, screen-mode
// changes and recovery from a lost device, and shutdown.
#include "runtime/device.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/device_loss.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"

// This and D3DDevice are flags of 0 or 1, not handles; CheckDevice and ReleaseAll go by them.
int32_t D3DObject = 0;
int32_t D3DDevice = 0;
SurfaceHandle BackBufferSurface = 0;
DeviceDisplayMode DesktopMode{};
DeviceFormat FullScreenFormat = FormatX8R8G8B8;
DevicePresentParams WindowedPresentParams{};
DevicePresentParams FullScreenPresentParams{};
// The set in force, a copy of one of the two above. Every reset uses it, so a mode change must
// replace it before calling DeviceReset.
DevicePresentParams PresentParams{};
// While this is 1 CheckDevice skips the cooperative-level test. RenderFrame clears it when a
// present reports the device lost.
int32_t DeviceChecked = 0;
// Raised by CheckDevice, taken down by DeviceRecoverIfLost on the main thread; atomic because
// drawing has a thread of its own.
std::atomic<int32_t> DeviceRecoveryPending{0};

namespace {

// The literals are split after some escapes because a hex escape takes in every hex digit that
// follows: \x83 and then f in one piece would be read as a single escape.
constexpr const char kNoDevice[] =
    "Direct3D\x83" "f\x83o\x83" "C\x83X\x82\xAA\x8D\xEC\x90\xAC\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81I";  // Direct3Dデバイスが作成出来ません！
constexpr const char kNoDeviceCaption[] =
    "Direct3D\x83" "f\x83o\x83" "C\x83X\x8D\xEC\x90\xAC\x83G\x83\x89\x81[";  // Direct3Dデバイス作成エラー
constexpr const char kNoVertexBuffer[] =
    "\x92\xB8\x93_\x83o\x83" "b\x83t\x83@\x8D\xEC\x90\xAC\x83~\x83X";  // 頂点バッファ作成ミス

// Positions are already in screen space (XYZRHW), so no transform is applied. The vertex buffers
// are created with this same layout and must stay in step with it.
constexpr uint32_t kFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

// A windowed caller passes a refresh of 0, which Direct3D requires for a windowed device.
void FillPresentParams(DevicePresentParams* p, int windowed, DeviceFormat format, int32_t refresh) {
    *p = DevicePresentParams{};
    p->backBufferWidth = kScreenW;
    p->backBufferHeight = kScreenH;
    p->backBufferFormat = format;
    p->backBufferCount = 1;
    p->multiSampleType = 0;
    p->swapEffect = SwapEffect::Flip;
    p->windowed = windowed;
    p->enableAutoDepthStencil = 0;
    p->autoDepthStencilFormat = FormatUnknown;
    p->flags = kPresentFlagLockableBackBuffer;
    p->fullScreenRefreshRate = refresh;
    p->presentationInterval = 0;
}

// Steps 1 to 3 of SetVertex: the vertex format and the fixed states.
void SetFixedStates() {
    DeviceSetVertexFormat(kFvf);
    DeviceSetRenderState(RenderState::ZEnable, 0);
    DeviceSetRenderState(RenderState::Lighting, 0);
    DeviceSetRenderState(RenderState::CullMode, CullNone);
    // Each pixel becomes source x alpha + destination x (1 - alpha). The stage states below
    // multiply texture by diffuse, so an opaque texel with a diffuse alpha of 128 is drawn at
    // about half strength.
    DeviceSetRenderState(RenderState::AlphaBlendEnable, 1);
    DeviceSetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
    DeviceSetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    DeviceSetTextureStageState(0, StageState::AlphaOp, TopModulate);
    DeviceSetTextureStageState(0, StageState::AlphaArg1, ArgTexture);
    DeviceSetTextureStageState(0, StageState::AlphaArg2, ArgDiffuse);
    DeviceSetTextureStageState(0, StageState::ColorOp, TopModulate);
    DeviceSetTextureStageState(0, StageState::ColorArg1, ArgTexture);
    DeviceSetTextureStageState(0, StageState::ColorArg2, ArgDiffuse);
    // Point sampling keeps texels unmixed, so a picture drawn at its own size keeps its exact
    // colours.
    DeviceSetTextureStageState(0, StageState::MagFilter, FilterPoint);
    DeviceSetTextureStageState(0, StageState::MinFilter, FilterPoint);
}

// Starts the frame-rate count and both limiters from the same moment, so time spent in set-up or a
// mode change is not counted as frame time.
void RestartPeriods() {
    int32_t now = ClockMs();
    DrawFpsPeriodStart = now;
    RenderLimiter.startTime = now;
    LogicLimiter.startTime = now;
}

// The device's own stage of a reset: the back buffer goes, and after the
// reset the fixed states are set again and the back buffer fetched anew.
void ReleaseSurfaces() {
    // Direct3D refuses a reset while a reference to the back buffer is held. Clearing the handle
    // makes a second release do nothing.
    if (BackBufferSurface) DeviceReleaseSurface(BackBufferSurface);
    BackBufferSurface = 0;
}

void RestoreSurfaces() {
    SetFixedStates();
    BackBufferSurface = DeviceGetBackBuffer();
}

// The framed window's outer rectangle as it is now.
WindowRectangle CurrentWindowRect() {
    // x and y start at 0, so PlatformClientToScreen turns them into the client corner. A client of
    // 800 x 600 at 44, 54 with metrics 8, 28, 4, 24 gives 40, 30, 848, 658.
    int cw = 0, ch = 0, fw = 0, fh = 0, fl = 0, ft = 0, x = 0, y = 0;
    PlatformGetClientSize(&cw, &ch);
    PlatformFrameMetrics(&fw, &fh, &fl, &ft);
    PlatformClientToScreen(&x, &y);
    return {x - fl, y - ft, x - fl + cw + fw, y - ft + ch + fh};
}

}  // namespace

int D3DInit() {
    RegisterDeviceLossHandler(DeviceLossStage::Surfaces, {ReleaseSurfaces, RestoreSurfaces});
    RegisterDeviceLossHandler(DeviceLossStage::TextureSlots, {ReleaseSlotTextures, RestoreTextureSlots});
    if (!DeviceCreateObject()) return 0;
    D3DObject = 1;
    DesktopMode = DeviceDesktopMode();

    const DeviceFormat kOrder[] = {FormatX8R8G8B8, FormatA8R8G8B8, FormatX1R5G5B5, FormatA1R5G5B5, FormatR5G6B5};
    FullScreenFormat = FormatUnknown;
    // All five formats are tried on the hardware device before the software one is asked, so a
    // 16-bit hardware format wins over a 32-bit software one.
    for (DeviceType type : {DeviceType::Hal, DeviceType::Software}) {
        for (DeviceFormat f : kOrder)
            if (DeviceCheckType(type, f, 0)) {
                FullScreenFormat = f;
                break;
            }
        // The break above leaves only the format loop; this one ends the search over device types.
        if (FullScreenFormat != FormatUnknown) break;
    }
    if (FullScreenFormat == FormatUnknown) FullScreenFormat = DesktopMode.format;

    int32_t refresh = DesktopMode.refreshRate == 60 ? 60 : GetRefreshRate();
    FillPresentParams(&WindowedPresentParams, 1, DesktopMode.format, 0);
    FillPresentParams(&FullScreenPresentParams, 0, FullScreenFormat, refresh);
    PresentParams = Windowed ? WindowedPresentParams : FullScreenPresentParams;

    SetLimitersAtStartUp(Windowed, DesktopMode.refreshRate);

    // From fastest to slowest: hardware vertex processing, software vertex processing, then the
    // reference device. Each attempt asks for a multithreaded device, since the main thread and
    // the draw thread both use it.
    const struct {
        DeviceType type;
        uint32_t flags;
    } kAttempts[] = {
        {DeviceType::Hal, kCreateMultithreaded | kCreateHardwareVertexProcessing},
        {DeviceType::Hal, kCreateMultithreaded | kCreateSoftwareVertexProcessing},
        {DeviceType::Ref, kCreateMultithreaded | kCreateSoftwareVertexProcessing},
    };
    bool created = false;
    for (const auto& a : kAttempts)
        if (DeviceCreate(a.type, a.flags, &PresentParams) == DeviceResult::Ok) {
            created = true;
            break;
        }
    if (!created) {
        ShowMessageBox(kNoDevice, kNoDeviceCaption);
        // No device exists at this point, so only the object is given back, and the cleared flag
        // keeps ReleaseAll from releasing it twice.
        DeviceReleaseObject();
        D3DObject = 0;
        return 0;
    }
    D3DDevice = 1;
    DeviceChecked = 0;
    DeviceSetViewport(0, 0, PresentParams.backBufferWidth, PresentParams.backBufferHeight, 0, 1);
    SetVertex();
    BackBufferSurface = DeviceGetBackBuffer();
    RestartPeriods();
    return 1;
}

void SetVertex() {
    SetFixedStates();
    for (VertexBufferHandle& b : DeviceVertexBuffers) {
        if (b) continue;  // they survive a reset and are made once
        // A buffer that could not be made leaves its handle at 0, so a later call tries that one
        // again.
        b = DeviceCreateVertexBuffer(kDeviceVertexBufferBytes, kFvf);
        if (!b) ShowMessageBox(kNoVertexBuffer, "SetVertex");
    }
}

// Text is uploaded before the batch is drawn, so the frame shows the current text. The result is
// the DeviceResult of the present as an int, which RenderFrame casts back.
int RenderScene() {
    DeviceClear(0xFF000000);
    DeviceBeginScene();
    UploadTextLayers();
    DrawBatchList();
    DeviceEndScene();
    return static_cast<int>(DevicePresent());
}

int RenderFrame() {
    if (CheckDevice()) {
        DeviceResult r = static_cast<DeviceResult>(RenderScene());
        if (r == DeviceResult::DeviceLost) {
            // Makes the next CheckDevice test the device again instead of relying on the earlier
            // answer.
            DeviceChecked = 0;
        } else if (r != DeviceResult::Ok) {
            return 1;
        }
    }
    // Reached also when nothing was drawn, so the loop keeps its pace while the device waits for a
    // reset.
    WaitRenderFrame();
    return 1;
}

// 1 means a frame may be attempted, not that the device is usable: a lost device also gives 1, and
// the present then reports the loss.
int CheckDevice() {
    if (!D3DObject || !D3DDevice) return 0;
    if (!WindowActive) return 1;
    if (DeviceChecked) return 1;
    switch (DeviceTestCooperativeLevel()) {
        case DeviceResult::Ok: DeviceChecked = 1; return 1;
        case DeviceResult::DeviceLost: return 1;
        case DeviceResult::DeviceNotReset:
            // The reset frees and reloads what the main thread uses, so the
            // main thread does it (DeviceRecoverIfLost); nothing is drawn
            // until then.
            DeviceRecoveryPending = 1;
            return 0;
        default: return 0;
    }
}

void DeviceRecoverIfLost() {
    if (!DeviceRecoveryPending.load()) return;
    BeginDrawExclusion();
    DeviceRecoveryPending = 0;
    // Resources must go before the reset and come back only after it succeeds. This call also sets
    // WindowActive to 0, which is why the success path sets it to 1 again.
    ReleaseDeviceResources();
    DeviceResult r = DeviceReset(&PresentParams);
    if (r == DeviceResult::Ok) {
        RestoreDeviceResources();
        DeviceSetViewport(0, 0, PresentParams.backBufferWidth, PresentParams.backBufferHeight, 0, 1);
        WindowActive = 1;
        DeviceChecked = 1;
    } else if (r == DeviceResult::DeviceLost) {
        // Still lost: frames go on (and fail to present) until it can be reset.
        DeviceChecked = 1;
    }
    // Any other failure: WindowActive stays 0 until the window is activated.
    EndDrawExclusion();
}

void ChangeScreenMode() {
    BeginDrawExclusion();
    // Has to be read before the mode flips, while the window still has its frame; the rectangle is
    // used again when a framed window is put back.
    if (Windowed == 1) WindowRect = CurrentWindowRect();
    const int32_t before = Windowed;
    Windowed = 1 - Windowed;
    ReleaseDeviceResources();
    PresentParams = Windowed ? WindowedPresentParams : FullScreenPresentParams;
    DeviceResult r = DeviceReset(&PresentParams);
    if (r != DeviceResult::Ok) {
        // Only these three results are shown to the user; a lost device, for example, goes to the
        // fallback without a message.
        if (r == DeviceResult::OutOfMemory || r == DeviceResult::OutOfVideoMemory || r == DeviceResult::InvalidCall)
            ShowMessageBox(DeviceResultName(r), "ChangeScreenMode");
        // The old mode is put back, so what is shown, the limiters and the
        // settings the caller copies all follow the mode actually in force.
        Windowed = before;
        PresentParams = Windowed ? WindowedPresentParams : FullScreenPresentParams;
        DeviceReset(&PresentParams);
    }
    SetLimitersAfterModeChange(Windowed);
    RestoreDeviceResources();
    RestartPeriods();
    if (Windowed) {
        // The frame comes back first, because the saved rectangle is an outer one and the move
        // works out the client corner from the style in force.
        PlatformSetWindowStyle(WindowStyle::Framed);
        PlatformSetTopmost(0);
        PlatformMoveWindow(WindowRect.left, WindowRect.top, WindowRect.right - WindowRect.left,
                           WindowRect.bottom - WindowRect.top);
        PlatformShowWindow(ShowCommand::Show);
    } else {
        PlatformSetWindowStyle(WindowStyle::FullScreen);
    }
    DeviceSetViewport(0, 0, PresentParams.backBufferWidth, PresentParams.backBufferHeight, 0, 1);
    WindowActive = 1;
    EndDrawExclusion();
}

void ReleaseDeviceResources() {
    // With this at 0 CheckDevice returns before its cooperative-level test, so no second recovery
    // is asked for while the resources are away.
    WindowActive = 0;
    ReleaseDeviceLossStages();
}

void RestoreDeviceResources() { RestoreDeviceLossStages(); }

// The draw thread stops first because it uses what is released after it. What belongs to the
// device goes before the device, and the device before the object that made it.
void ReleaseAll() {
    StopDrawThread();
    FadeRelease();
    ReleaseAllTextures();
    ReleaseTextResources();
    ReleaseSoundSystem();
    DInputRelease();
    if (BackBufferSurface) DeviceReleaseSurface(BackBufferSurface);
    BackBufferSurface = 0;
    ReleaseFrameBuffers();
    if (D3DDevice) DeviceRelease();
    D3DDevice = 0;
    if (D3DObject) DeviceReleaseObject();
    D3DObject = 0;
    DestroyDrawSemaphore();
}
