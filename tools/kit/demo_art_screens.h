// The demo set's interface sheets, painted cell by cell at the rectangles the
// screens cut from them: the in-game sheet, the title, save and load, name
// entry, configuration, the two extras sheets and the common backdrop.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kit/canvas.h"

// 1 and the painted sheet for a sheet member this file paints, else 0.
int32_t DemoScreenSheet(const std::string& name, KitCanvas* c);
// The five title buttons, painted into the title picture where the title's
// highlights fall.
void DemoPaintTitleButtons(KitCanvas& title);
// "PICTURE/TITLE/000001.bmp" (572 x 600) and "PICTURE/TITLE/obi.bmp" (840 x 44).
KitCanvas DemoNameEntryPicture();
KitCanvas DemoStaffStrip();
// The sound room's title of track 0-19.
const char* DemoTrackTitle(int32_t track);
