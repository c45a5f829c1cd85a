// The demo set's interface sheets, each painted at the rectangles its screens
// cut from it (screens/sheet_cells.h, and the permanent cells of the common,
// popup and in-game sheets), so that every cell shows what its screen puts
// there and art that must line up with another cell is placed from the same
// tables.  One painter per sheet; the masks come out of the same drawing.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kit/canvas.h"
#include "tools/kit/demo_words.h"

// 1 and the painted sheet for a sheet member of "PICTURE/SEET/set.vrk" that
// is painted here, else 0.
int32_t DemoScreenSheet(const std::string& name, KitCanvas* c, const DemoWords& words = kDemoWords);

KitCanvas DemoGeneralSheet();  // general.bmp (slot 5): dialog, pointers, highlights, digits
KitCanvas DemoPopupSheet();    // popup.bmp (slot 6): the help balloon
KitCanvas DemoGameSheet();     // game.bmp (slot 4): message window, choices, backlog, system menu
KitCanvas DemoTitleSheet();    // title.bmp: the five buttons lit
KitCanvas DemoSaveSheet();     // save.bmp: the save and load lists
KitCanvas DemoNameSheet();     // name.bmp: name entry
KitCanvas DemoSetupSheet();    // setup.bmp: configuration (demo_art_setup.cpp)
KitCanvas DemoExtrasSheet1(const DemoWords& words);  // omake1.bmp: the extras' frame, gallery and sound room (demo_art_extras.cpp)
KitCanvas DemoExtrasSheet2(const DemoWords& words);  // omake2.bmp: portraits, ending list, rate bar
KitCanvas DemoBackdrop();      // bac.bmp: the screens' common backdrop

// The five title buttons, painted into the title picture where the title's
// highlights fall.
void DemoPaintTitleButtons(KitCanvas& title);
// "PICTURE/TITLE/000001.bmp" (572 x 600) and "PICTURE/TITLE/obi.bmp" (840 x 44).
KitCanvas DemoNameEntryPicture(const DemoWords& words = kDemoWords);
KitCanvas DemoStaffStrip(const DemoWords& words = kDemoWords);
