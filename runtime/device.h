// The video device: set-up, drawing a frame, device loss and screen-mode
// changes, release at shutdown.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/device.h"

extern int32_t D3DObject;  // 1 while the device object exists
extern int32_t D3DDevice;  // 1 while the device exists
extern SurfaceHandle BackBufferSurface;
extern DeviceDisplayMode DesktopMode;
extern DeviceFormat FullScreenFormat;
extern DevicePresentParams WindowedPresentParams;
extern DevicePresentParams FullScreenPresentParams;
extern DevicePresentParams PresentParams;
extern int32_t DeviceChecked;
// Set when a frame found the device ready to be reset; the main thread then
// recovers it (DeviceRecoverIfLost).
extern std::atomic<int32_t> DeviceRecoveryPending;

int D3DInit();
void SetVertex();
int RenderScene();
int RenderFrame();
int CheckDevice();
void ChangeScreenMode();
void ReleaseDeviceResources();
void RestoreDeviceResources();
void ReleaseAll();
// Main thread, once a turn: when the draw thread has seen the device lost,
// recovers it inside the draw exclusion.
void DeviceRecoverIfLost();
