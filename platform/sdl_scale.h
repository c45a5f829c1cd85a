// The full-screen scaler of the SDL backend: plain arithmetic on the frame,
// no SDL in it.
#pragma once

#include "platform/platform.h"

// Full screen's picture, the frame scaled bilinearly to a view of viewW x
// viewH pixels with one fixed mapping: the output rectangle whose pixels depend
// on a frame rectangle, and one output row's pixels [x0, x1) (XRGB).  Scaling
// only the output range of a change gives the pixels of scaling the whole.
PresentRect SdlScaledRange(int viewW, int viewH, const PresentRect& source);
void SdlScaleRow(const uint32_t* frame, int viewW, int viewH, int x0, int x1, int y, uint32_t* out);
