/*
 * Gives the menu screens one way to place sprites, load sheets, test keys and follow the pointer.
 * The cursor helpers work through MenuCursor, whose references lead to the calling screen's own
 * globals, so they keep no state here.
 */
#include "screens/menu_common.h"

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/window.h"
#include "scenario/screen_helpers.h"

void PutMenuSprite(int32_t sprite, double x, double y, int32_t cell) {
    SetSprite(sprite, kMenuSpriteFlags, 0, 0, x, y, cell);
}

void ShowSprite(int32_t sprite, bool visible) {
    // A sprite number outside the table is ignored.
    if (sprite >= 0 && sprite < kSpriteCount) Sprites[sprite].visible = visible ? 1 : 0;
}

bool KeyPressed(uint8_t key) { return KeyboardState.pressed[key] != 0; }

bool BackKeyPressed() { return KeyPressed(DIK_BACK) || KeyPressed(DIK_DELETE) || KeyPressed(DIK_X); }

void LoadFixedSheet(int32_t slot, int32_t picture, int32_t mask) {
    if (!SheetIndex.entries || picture < 0 || picture >= SheetIndex.count || mask >= SheetIndex.count) return;
    const ArchiveIndexEntry& p = SheetIndex.entries[picture];
    // A negative mask means a plain picture; a mask row past the index's end has already ended the
    // call above.
    if (mask < 0) {
        LoadBmpArchive(slot, kSheetArchive, p.offset, p.size);
        return;
    }
    const ArchiveIndexEntry& m = SheetIndex.entries[mask];
    LoadBmpArchiveMasked(slot, kSheetArchive, kSheetArchive, 0, 0, p.offset, p.size, m.offset, m.size);
}

void MoveCursorToClient(int32_t x, int32_t y, int32_t* readX, int32_t* readY) {
    SetMousePos(ClientOrigin.x + x, ClientOrigin.y + y);
    int cx = 0, cy = 0;
    // If the position can't be read, the requested point is taken as reached.
    if (!PlatformGetCursorPos(&cx, &cy)) {
        cx = ClientOrigin.x + x;
        cy = ClientOrigin.y + y;
    }
    *readX = cx - CursorClientOrigin[0];
    *readY = cy - CursorClientOrigin[1];
}

// A frame time of 16 ms gives 31 frames.
int32_t HalfSecondFrames() { return 500 / GetFrameTimeMs(DrawFps.load()); }

// From (100, 100), a move to (105, 100) does not count; (105, 101) does.
bool PointerMovedOff(const MenuCursor& c) { return MouseState.x != c.mouseX && MouseState.y != c.mouseY; }

void RememberPointer(const MenuCursor& c) {
    c.mouseX = MouseState.x;
    c.mouseY = MouseState.y;
}

void PlaceCursor(const MenuCursor& c, int32_t x, int32_t y) { MoveCursorToClient(x, y, &c.mouseX, &c.mouseY); }

// Leaves selectionPrev as it is; the caller must update it.
void SoundOnNewSelection(const MenuCursor& c) {
    if (c.selection != -1 && c.selection != c.selectionPrev) PlaySoundSlot(SlotSeCursor, 0);
}
