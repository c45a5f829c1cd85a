/*
 * Runs the frame around the extras' sub-screens and lends them shared helpers for focus, marks,
 * popup help, cursor and voice. OmakeInit loads sheets, cells and sprites in that order and picks
 * the first sub-state; OmakeMain then runs a sub-screen's set-up and its frame step by
 * ExtrasState.subState. Screens change by writing an Init value there, which a later OmakeMain
 * call acts on. ExtrasState also keeps the last cursor point, by which ExtrasFrameStep decides
 * whether keys or mouse have control.
 */
#include "screens/omake.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "screens/gallery.h"
#include "screens/logo_title.h"
#include "screens/menu_common.h"
#include "screens/play.h"
#include "screens/replay_list.h"
#include "screens/sheet_cells.h"
#include "screens/sound_room.h"
#include "screens/sys_data.h"

ExtrasStateRecord ExtrasState;
GalleryTileRecord GalleryTile[kGalleryTiles];

namespace {

// kkk of the line by row and navigator 1-5.
constexpr int16_t kVoiceNumbers[10][5] = {
    {43, 43, 43, 43, 43}, {42, 42, 42, 42, 42}, {41, 41, 41, 41, 41}, {40, 40, 40, 40, 40},
    {39, 39, 39, 39, 39}, {38, 38, 38, 38, 38}, {50, 50, 50, 50, 50}, {56, 56, 52, 52, 52},
    {60, 57, 56, 57, 57}, {1, 1, 1, 1, 1},
};

// The navigator's lines: entry row x 5 + navigator (1-5); entry 0 unused.
constexpr int32_t kExtrasVoiceEntries = 51;

// Joins head, navigator digit, three digits from kVoiceNumbers and the extension: row 0 for
// navigator 2 has 43 and gives SOUND/SE/sv002043.ogg. The zero-filled array supplies the
// terminator, so no step writes one.
constexpr std::array<std::array<char, 64>, kExtrasVoiceEntries> BuildVoiceTable() {
    std::array<std::array<char, 64>, kExtrasVoiceEntries> t{};
    constexpr char kHead[] = "SOUND/SE/sv00";
    for (int row = 0; row < 10; ++row) {
        for (int n = 1; n <= 5; ++n) {
            std::array<char, 64>& e = t[row * 5 + n];
            int at = 0;
            for (int i = 0; kHead[i]; ++i) e[at++] = kHead[i];
            int k = kVoiceNumbers[row][n - 1];
            e[at++] = static_cast<char>('0' + n);
            e[at++] = static_cast<char>('0' + k / 100);
            e[at++] = static_cast<char>('0' + k / 10 % 10);
            e[at++] = static_cast<char>('0' + k % 10);
            for (char c : {'.', 'o', 'g', 'g'}) e[at++] = c;
        }
    }
    return t;
}

// The navigator is added to it, so 1-5 select cells 620-624.
constexpr int32_t kPortraitCellBase = 619;

void DefineCells() {
    for (const SheetCell& c : kExtrasCells) SetCell(c.cell, c.slot, c.x, c.y, c.w, c.h);
}

// Highlights and markers are placed hidden: ExtrasFrameStep shows the marker of the open screen,
// SideMenuStep the highlight of the selected entry. Their positions matter even while hidden,
// because SideMenuStep anchors the popup help at the highlight's x and y.
void CreateFrameSprites() {
    ExtrasPlace(kBackdropSprite, 0, 0, 191, true);
    ExtrasPlace(kHeadingSprite, 10, 16, 86, true);
    ExtrasPlace(kSidePanelSprite, kExtrasSidePanel.x, kExtrasSidePanel.y, kExtrasSidePanel.cell, true);
    for (int32_t e = 0; e < 5; ++e) {
        ExtrasPlace(kSideHighlight[e], kExtrasSideMarkX, SideMenuBands[e].lo, 263, false);
        ExtrasPlace(kSideMarker[e], kExtrasSideMarkX, SideMenuBands[e].lo, 126, false);
    }
    ExtrasPlace(kEndingOverlaySprite, kExtrasEndingOverlay.x, kExtrasEndingOverlay.y, kExtrasEndingOverlay.cell, true);
    ExtrasPlace(kPortraitSprite, 24, 400, kPortraitCellBase + ExtrasNavigator(), true);
}

// The point the keyboard puts the system cursor on for a side-menu entry.
void SideEntryPoint(int32_t entry, int32_t* x, int32_t* y) {
    *x = 112;
    *y = (SideMenuBands[entry].lo + SideMenuBands[entry].hi) / 2;
}

void LeaveForTitle(bool byKey) {
    GameState = StateTitleInit;
    TitleSelection = 3;
    TitleKeyboardMode = byKey ? 1 : 0;
    FadeOutBlack(HalfSecondFrames(), 0, 0);
}

// The music of the extras after a replay, recorded so that a device loss
// restarts it and not the replay's last track.
void StartExtrasBgm() {
    // The slot is released before the load, so a failed load leaves silence and not the replay's
    // track.
    ReleaseSoundSlot(SlotBgm);
    if (LoadBgm(kExtrasBgm) != -1) {
        std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
        std::snprintf(CurrentBgmName, sizeof CurrentBgmName, "%s", kExtrasBgm);
        PlayStreamSound(SlotBgm, 1);
    } else {
        std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
    }
}

// Speaks when the portrait is clicked. Once the navigator's own ending bit is set the line is row
// 9; before that it is row 6, 7 or 8 by r. The random number is drawn before the click test, so
// the sequence moves on in frames without a click too.
void PortraitStep() {
    int32_t r = CrtRand() % 3;
    if (!MouseState.pressed[0]) return;
    const SpriteRecord& s = Sprites[kPortraitSprite];
    if (!s.active || s.cell < 0 || s.cell >= kCellCount) return;
    const CellRecord& c = Cells[s.cell];
    int32_t x = MouseState.x, y = MouseState.y;
    if (!(s.x < x && x < s.x + c.width && s.y < y && y < s.y + c.height)) return;
    int32_t n = ExtrasNavigator();
    // Bits count from 0 and navigators from 1: navigator 3 tests bit 2.
    bool ownEnding = (SettingsBlock.endingBits >> (n - 1)) & 1;
    ExtrasPlayVoice(ownEnding ? VoiceOwnEnding : VoicePortraitFirst + r);
}

}  // namespace

static const std::array<std::array<char, 64>, kExtrasVoiceEntries> ExtrasVoiceTable = BuildVoiceTable();

// Voice entry, portrait cell and ending bit are derived from this number, so the clamp keeps a
// stored 0 or 9 from reaching past their ranges.
int32_t ExtrasNavigator() {
    int32_t n = SettingsBlock.navigator;
    return n < 1 ? 1 : (n > 5 ? 5 : n);
}


uint8_t ExtrasArrowPressed() {
    for (uint8_t k : {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT})
        if (KeyboardState.pressed[k]) return k;
    return 0;
}

// Client coordinates come in, screen coordinates go to the system. The position is read back
// because the system may put the cursor elsewhere, for instance at the screen edge, and
// ExtrasFrameStep could take that difference for a mouse movement.
void ExtrasMoveCursor(int32_t x, int32_t y) {
    SetMousePos(x + CursorClientOrigin[0], y + CursorClientOrigin[1]);
    int cx = x + CursorClientOrigin[0], cy = y + CursorClientOrigin[1];
    PlatformGetCursorPos(&cx, &cy);
    ExtrasState.savedMouseX = cx - CursorClientOrigin[0];
    ExtrasState.savedMouseY = cy - CursorClientOrigin[1];
}

// Saving the present mouse position lets the next ExtrasFrameStep see no movement; otherwise it
// could hand control back to the mouse at once.
void ExtrasBackToSideMenu(int32_t ownEntry) {
    ExtrasStateRecord& e = ExtrasState;
    e.keyboardMode = 1;
    e.sideMenuFocus = 1;
    e.item = ownEntry;
    e.savedMouseX = MouseState.x;
    e.savedMouseY = MouseState.y;
    e.prevItem = e.item;
}

// Works over two frames: when item goes from 3 to 5 the first call drops the old help, and the
// next, with prevItem also 5, requests the new one. The caller therefore has to update prevItem
// after this call, not before it.
void ExtrasRequestPopup(int32_t index) {
    ExtrasStateRecord& e = ExtrasState;
    if (e.item == -1) {
        PopupHelpState.request = 0;
    } else if (e.item != e.prevItem) {
        PopupHelpState.request = 0;
        PopupHelpState.index = -1;
    } else if (index >= 0) {
        PopupHelpState.request = 1;
        PopupHelpState.index = index;
    } else {
        PopupHelpState.request = 0;
    }
}

void ExtrasPlace(int32_t sprite, double x, double y, int32_t cell, bool shown) {
    SetSprite(sprite, 0x13, 0, 0, x, y, cell);
    Sprites[sprite].visible = shown ? 1 : 0;
}

void ExtrasHideOtherMarks(int32_t ownEntry) {
    for (int32_t entry = EntryGallery; entry <= EntryTitle; ++entry)
        if (entry != ownEntry) Sprites[kSideMarker[entry]].visible = 0;
    Sprites[kSideHighlight[ownEntry]].visible = 0;
}

void ExtrasClearSubScreenSprites() {
    for (int32_t s = kFirstSubScreenSprite; s < kSpriteCount; ++s)
        if (s != kPopupSprite && s != kCursorSprite) ClearSprite(s);
}

void ExtrasLoadSheets() {
    LoadFixedSheet(0, SheetOmake1, SheetOmake1Mask);
    LoadFixedSheet(1, SheetOmake2, SheetOmake2Mask);
    LoadFixedSheet(2, SheetBackdrop, -1);
}

// Rows outside 0-9 are pulled to the nearest end before indexing. Row 8 for navigator 1 reads
// entry 41, SOUND/SE/sv001060.ogg. Releasing the slot first cuts off a line still being spoken.
void ExtrasPlayVoice(int32_t row) {
    if (row < 0) row = 0;
    if (row > 9) row = 9;
    ReleaseSoundSlot(SlotSystemVoice);
    LoadSe(SlotSystemVoice, ExtrasVoiceTable[row * 5 + ExtrasNavigator()].data());
    PlaySoundSlot(SlotSystemVoice, 0);
}

void OmakeInit() {
    CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
    ClearScreenCells();
    ClearScreenSprites();
    // The extras draw no text layers; a replay that ends here leaves its last
    // message and name in them, which would stay over the lists.
    ResetAllTextLayers();
    ExtrasStateRecord& e = ExtrasState;
    // These three are set aside because the record is cleared as a whole just below.
    const int32_t item = e.item, page = e.page, keyboardMode = e.keyboardMode;
    e = ExtrasStateRecord{};
    e.item = item;
    e.page = page;
    e.keyboardMode = keyboardMode;
    ExtrasLoadSheets();
    DefineCells();
    CreateFrameSprites();
    // Coming in by keyboard, the cursor is parked on the gallery entry. MouseState is overwritten
    // with that point as well, since it still holds the older position and the first
    // ExtrasFrameStep could read it as movement.
    if (e.keyboardMode == 1) {
        int32_t x, y;
        SideEntryPoint(EntryGallery, &x, &y);
        ExtrasMoveCursor(x, y);
        Sprites[kCursorSprite].visible = 0;
        e.sideMenuFocus = 1;
        MouseState.x = e.savedMouseX;
        MouseState.y = e.savedMouseY;
    }
    e.subState = ExtrasGalleryInit;
    GameState = StateOmake;
    if (ReplayMode == 1 || ReplayMode == 2) {
        e.subState = ReplayMode == 1 ? ExtrasSceneListInit : ExtrasEndingListInit;
        StartExtrasBgm();
    }
    FadeInBlack(HalfSecondFrames(), 0, 0);
    e.commentVoicePlayed = 0;
}

void OmakeMain() {
    ExtrasStateRecord& e = ExtrasState;
    if (e.subState != ExtrasGalleryInit && e.subState != ExtrasView && MouseState.pressed[1]) {
        LeaveForTitle(false);
        return;
    }
    // These four set-ups run even during a fade, so their picture is there underneath it; the
    // frame steps below wait for its end.
    switch (e.subState) {
        case ExtrasGalleryInit: GalleryInit(); break;
        case ExtrasSoundRoomInit: SoundRoomInit(); break;
        case ExtrasSceneListInit: SceneListInit(); break;
        case ExtrasEndingListInit: EndingListInit(); break;
        default: break;
    }
    // subState is read afresh because a set-up may have advanced it. The returns during a fade
    // also skip the portrait and cursor steps at the end.
    switch (e.subState) {
        case ExtrasGalleryInit:
        case ExtrasGallery:
            if (FadeState.busy) return;
            GalleryMain();
            break;
        case ExtrasSoundRoomInit:
        case ExtrasSoundRoom:
            if (FadeState.busy) return;
            SoundRoomMain();
            break;
        case ExtrasSceneListInit:
        case ExtrasSceneList:
            if (FadeState.busy) return;
            SceneListMain();
            break;
        case ExtrasEndingListInit:
        case ExtrasEndingList:
            if (FadeState.busy) return;
            EndingListMain();
            break;
        case ExtrasViewInit:
            // Unlike the other set-ups this one waits for the fade to end. The test is repeated
            // since the set-up may itself leave a fade running, and the view must not step during
            // it.
            if (FadeState.busy) return;
            GalleryViewInit();
            if (FadeState.busy) return;
            GalleryViewMain();
            break;
        case ExtrasView:
            if (FadeState.busy) return;
            GalleryViewMain();
            break;
        default: break;
    }
    PortraitStep();
    if (e.item != -1 && e.item != 24) Sprites[kCursorSprite].cell = kCursorOverItemCell;
}

// Settles who has control before the focus: under keyboard control sideMenuFocus stays as the keys
// left it, under mouse control it follows the pointer, x 227 giving the side menu and 228 the
// sub-screen.
int32_t ExtrasFrameStep(int32_t ownEntry) {
    ExtrasStateRecord& e = ExtrasState;
    Sprites[kSideMarker[ownEntry]].visible = 1;
    if (e.keyboardMode == 1) {
        if (MouseState.x == e.savedMouseX || MouseState.y == e.savedMouseY) Sprites[kCursorSprite].visible = 0;
        else e.keyboardMode = 0;
    }
    // Tested again and not joined as an else, so the frame in which the mouse takes over is
    // already handled as a mouse frame.
    if (e.keyboardMode != 1) {
        e.sideMenuFocus = MouseState.x < kSideMenuRight ? 1 : 0;
        if (!e.sideMenuFocus)
            for (int32_t h : kSideHighlight) Sprites[h].visible = 0;
        Sprites[kCursorSprite].visible = 1;
    }
    return e.sideMenuFocus;
}

// Order matters: arrow keys first, since they can switch to keyboard control; then highlight and
// popup for the resulting item; last the decision on it.
void SideMenuStep(int32_t ownEntry, int32_t (*focusOwn)(bool byKey)) {
    ExtrasStateRecord& e = ExtrasState;
    // The item may still be the sub-screen's in the frame the mouse crosses
    // over; it names no entry here.
    if (e.item < 0 || e.item > 4) e.item = -1;
    bool up = KeyboardState.pressed[DIK_UP], down = KeyboardState.pressed[DIK_DOWN];
    // Up wins when both are pressed. From no selection either key goes to entry 0; from there up
    // wraps to 4, and down wraps from 4 to 0.
    if (up || down) {
        if (e.item == -1) e.item = 0;
        else if (up) e.item = e.item == 0 ? 4 : e.item - 1;
        else e.item = e.item == 4 ? 0 : e.item + 1;
        e.keyboardMode = 1;
        Sprites[kCursorSprite].visible = 0;
        PlaySoundSlot(SlotSeCursor, 0);
    }
    for (int32_t h : kSideHighlight) Sprites[h].visible = 0;
    if (e.keyboardMode != 1) {
        e.item = -1;
        if (9 < MouseState.x && MouseState.x < 216) e.item = GetRangeIndex(0, 5, MouseState.y, SideMenuBands);
        if (e.item != -1 && e.item != ownEntry) Sprites[kSideHighlight[e.item]].visible = 1;
        if (e.item != e.prevItem && e.item != -1) PlaySoundSlot(SlotSeCursor, 0);
        e.prevItem = e.item;
    } else if (e.item != -1) {
        if (e.item != ownEntry) Sprites[kSideHighlight[e.item]].visible = 1;
        // The system cursor is put back on the entry in each keyboard frame, entry 1 at y (179 +
        // 227) / 2 = 203, and the saved point follows it.
        int32_t x, y;
        SideEntryPoint(e.item, &x, &y);
        ExtrasMoveCursor(x, y);
    }
    static constexpr int32_t kPopupIds[5] = {44, 45, 46, 47, 41};
    if (e.item == -1) {
        PopupHelpState.request = 0;
    } else {
        PopupHelpState.request = 1;
        PopupHelpState.index = kPopupIds[e.item];
        PopupAnchorX = Sprites[kSideHighlight[e.item]].x;
        PopupAnchorY = Sprites[kSideHighlight[e.item]].y;
    }
    if (!DecidePressed() || e.item == -1) {
        if (DecidePressed()) PopupHelpState.request = 0;
        return;
    }
    const bool byKey = DecideKeyPressed();
    int32_t sound = 1;
    if (e.item == ownEntry) {
        sound = focusOwn(byKey);
    } else {
        switch (e.item) {
            case EntryGallery:
                // page is shared with the scene list, so a number left by that list must not
                // choose the gallery's page.
                e.page = 0;
                e.subState = ExtrasGalleryInit;
                break;
            case EntrySoundRoom: e.subState = ExtrasSoundRoomInit; break;
            case EntrySceneList: e.subState = ExtrasSceneListInit; break;
            case EntryEndingList: e.subState = ExtrasEndingListInit; break;
            default: LeaveForTitle(byKey); break;
        }
    }
    PopupHelpState.request = 0;
    if (sound) PlaySoundSlot(SlotSeDecide, 0);
}
