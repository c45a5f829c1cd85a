// The video device: set-up, drawing a frame, device loss and screen-mode
// changes, release at shutdown.
#pragma once

#include <cstdint>

int D3DInit();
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
