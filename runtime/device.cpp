// Placeholder device: draws nothing yet, but keeps the frame pacing and the
// shutdown order of the real one.
#include "runtime/device.h"

#include "runtime/draw_thread.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "platform/platform.h"

int D3DInit() {
    SetLimitersAtStartUp(Windowed, PlatformDesktopRefreshRate());
    DrawFpsPeriodStart = ClockMs();
    return 1;
}

int RenderScene() { return 0; }

int RenderFrame() {
    if (CheckDevice()) RenderScene();
    WaitRenderFrame();
    return 1;
}

int CheckDevice() { return 1; }

void ChangeScreenMode() {
    BeginDrawExclusion();
    Windowed = 1 - Windowed;
    SetLimitersAfterModeChange(Windowed);
    PlatformSetWindowStyle(Windowed ? WindowStyle::Framed : WindowStyle::FullScreen);
    WindowActive = 1;
    EndDrawExclusion();
}

void ReleaseDeviceResources() { WindowActive = 0; }
void DeviceRecoverIfLost() {}
void RestoreDeviceResources() {}

void ReleaseAll() {
    StopDrawThread();
    ReleaseAllTextures();
    ReleaseTextResources();
    ReleaseSoundSystem();
    DInputRelease();
    ReleaseFrameBuffers();
    DestroyDrawSemaphore();
}
