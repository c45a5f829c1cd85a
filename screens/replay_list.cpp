/*
 * Runs two lists of the extras, scenes and endings, from which an unlocked entry is replayed. Each
 * list has an init that builds its sprites and a main that runs once a frame, where
 * ExtrasFrameStep decides whether the side menu or the list's own items get the input. Focus, page
 * and keyboard mode live in ExtrasState, which both lists share, so the init has to run before the
 * main whenever a list is entered. A decision on an unlocked entry ends in StartReplay, which
 * hands the script name to play through ReplayScript and ReplayMode.
 */
#include "screens/replay_list.h"

#include <cstring>

#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/gallery.h"
#include "screens/menu_common.h"
#include "screens/omake.h"
#include "screens/play.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

int32_t SceneUnlockCount = 0;
double SceneRate = 0;
// Filled from the settings by EndingListInit alone, so an ending unlocked later shows only after
// the list is entered again.
static int32_t EndingUnlocked[kEndingCount];

namespace {

constexpr double kSceneRateStep = 2.9411764705882355;  // 100 / 34
// The index into this table is the scene number used everywhere here: by the unlock bits, the
// thumbnails and page * 16 + tile. Reordering it alone would pair scripts with the wrong pictures
// and bits.
constexpr int16_t kSceneNumbers[kSceneCount] = {
    7100, 7101, 7102, 7103, 7104, 7105, 7106, 7110, 7111, 7112, 7200, 7201, 7202, 7203, 7204, 7205, 7300,
    7301, 7302, 7303, 7304, 7305, 7400, 7401, 7402, 7403, 7404, 7405, 7500, 7501, 7502, 7503, 7504, 7505};
constexpr int16_t kSceneThumbCodes[kSceneCount] = {
    190, 371, 580, 630, 770, 881, 960, 970, 980, 1021, 160, 340, 550, 600, 650, 851, 170,
    350, 560, 610, 690, 861, 180, 360, 570, 620, 730,  871, 200, 380, 590, 640, 810, 891};
// The position here is also the bit number in endingBits and the index of the ending's picture and
// place.
constexpr int16_t kEndingNumbers[kEndingCount] = {3680, 3650, 3660, 3670, 3690, 4210};

template <size_t N>
constexpr std::array<std::array<char, 64>, N> Names(const char* head, const int16_t (&numbers)[N], const char* tail) {
    std::array<std::array<char, 64>, N> t{};
    for (size_t i = 0; i < N; ++i) {
        int at = 0;
        for (int k = 0; head[k]; ++k) t[i][at++] = head[k];
        int n = numbers[i];
        // Writes exactly four digits with leading zeros, so code 190 becomes
        // PICTURE/SEET/ev0190.bmp. A number above 9999 would lose its leading part. The array
        // starts zeroed, which supplies the terminator as long as the name is shorter than 64
        // characters.
        for (int d = 1000; d > 0; d /= 10) t[i][at++] = static_cast<char>('0' + n / d % 10);
        for (int k = 0; tail[k]; ++k) t[i][at++] = tail[k];
    }
    return t;
}

// Scene list ---------------------------------------------------------------

int32_t TilesOnPage(int32_t page) { return page == kScenePages - 1 ? kSceneCount - 32 : 16; }

// Returns the highlight sprite of an item and, through cx and cy, the centre where the keyboard
// cursor goes. For -1 the two outputs are not written, so callers check the result first.
int32_t SceneItemSprite(int32_t item, int32_t* cx, int32_t* cy) {
    if (item >= 0 && item < 16) {
        *cx = static_cast<int32_t>(TileX(item)) + 58;
        *cy = static_cast<int32_t>(TileY(item)) + 42;
        return kTileFrameBase + item;
    }
    if (item == SceneLeftArrow || item == SceneRightArrow) {
        *cx = (item == SceneLeftArrow ? 302 : 663) + 27;
        *cy = 549;
        return item == SceneLeftArrow ? kLeftArrowLit : kRightArrowLit;
    }
    return -1;
}

// Always succeeds, because the first tile takes focus even when its scene is locked and shows the
// placeholder.
int32_t SceneFocusOwn(bool) {
    ExtrasState.sideMenuFocus = 0;
    ExtrasState.item = 0;
    int32_t x, y;
    SceneItemSprite(0, &x, &y);
    ExtrasMoveCursor(x, y);
    return 1;
}

void StartReplay(const char* script, int32_t mode) {
    GameState = StatePlayInit;
    std::memset(ReplayScript, 0, sizeof ReplayScript);
    // Copies at most 63 characters into the zeroed buffer, so the name stays terminated.
    std::strncpy(ReplayScript, script, sizeof ReplayScript - 1);
    ReplayMode = mode;
    FadeOutBlack(HalfSecondFrames(), 0, 0);
}

// Keys are handled before the highlights, so an arrow press switches to keyboard mode and lights
// its new item in the same frame. All highlights are cleared each time and at most one is lit
// again.
void SceneOwnItems() {
    ExtrasStateRecord& e = ExtrasState;
    if (uint8_t key = ExtrasArrowPressed()) {
        e.item = SceneKeyTarget(e.item, key, e.page);
        e.keyboardMode = 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (BackKeyPressed()) {
        SceneListCursorClear();
        ExtrasBackToSideMenu(EntrySceneList);
        return;
    }
    SceneListCursorClear();
    int32_t cx, cy;
    if (e.keyboardMode != 1) {
        bool strip;
        int32_t arrow = ArrowAt(MouseState.x, MouseState.y, &strip);
        // Inside the arrow strip the tiles are not tested: the pointer is either on an arrow or on
        // nothing. Adding the arrow index relies on the right arrow's item following the left
        // one's.
        if (strip) e.item = arrow < 0 ? -1 : SceneLeftArrow + arrow;
        else e.item = TileAt(MouseState.x, MouseState.y, nullptr);
        int32_t lit = SceneItemSprite(e.item, &cx, &cy);
        if (lit >= 0) Sprites[lit].visible = 1;
        // Comparing with prevItem plays the sound once on entering an item, not on every frame the
        // pointer rests there.
        if (e.item != e.prevItem && e.item != -1) PlaySoundSlot(SlotSeCursor, 0);
    } else {
        Sprites[kCursorSprite].visible = 0;
        int32_t lit = SceneItemSprite(e.item, &cx, &cy);
        if (lit >= 0 && Sprites[lit].active) {
            Sprites[lit].visible = 1;
            ExtrasMoveCursor(cx, cy);
        }
    }
    ExtrasRequestPopup(e.item >= 0 && e.item < 16 ? 54 : -1);
    if (DecidePressed() && e.item != -1) {
        e.prevItem = e.item;
        if (e.item == SceneLeftArrow || e.item == SceneRightArrow) {
            e.page += e.item == SceneLeftArrow ? -1 : 1;
            // Paging wraps at both ends, and the focus stays on the arrow, so repeated presses
            // keep turning pages.
            if (e.page < 0) e.page = kScenePages - 1;
            if (e.page >= kScenePages) e.page = 0;
            ScenePageLoad(e.page);
        } else if (e.item < 16 && GalleryTile[e.item].hasAny) {
            StartReplay(SceneScripts[e.page * 16 + e.item].data(), 1);
        }
        PopupHelpState.request = 0;
        PlaySoundSlot(SlotSeScroll, 0);
    }
    e.prevItem = e.item;
}

// Ending list --------------------------------------------------------------

constexpr int32_t kEndingPicture = 76, kEndingLit = 82;

// The index is not checked, so callers pass only endings already known to be valid.
void EndingCentre(int32_t ending, int32_t* x, int32_t* y) {
    *x = kEndingPlaces[ending].x + 75;
    *y = kEndingPlaces[ending].y + kEndingHeights[ending] / 2;
}

// Puts the focus on the first unlocked ending. When there is none it returns 0 with ExtrasState
// unchanged, as the list then has nothing to focus.
int32_t EndingFocusOwn(bool) {
    for (int32_t i = 0; i < kEndingCount; ++i) {
        if (!EndingUnlocked[i]) continue;
        ExtrasState.item = i;
        ExtrasState.sideMenuFocus = 0;
        int32_t x, y;
        EndingCentre(i, &x, &y);
        ExtrasMoveCursor(x, y);
        return 1;
    }
    return 0;
}

// The range test comes first, so the -1 that EndingAt and EndingKeyTarget return for no ending can
// be passed in directly.
bool Unlocked(int32_t ending) { return ending >= 0 && ending < kEndingCount && EndingUnlocked[ending]; }

void EndingOwnItems() {
    ExtrasStateRecord& e = ExtrasState;
    if (e.keyboardMode != 1 && MouseState.x >= kSideMenuRight) e.item = -1;
    if (uint8_t key = ExtrasArrowPressed()) {
        e.keyboardMode = 1;
        if (e.item >= 0 && e.item < kEndingCount) {
            int32_t target = EndingKeyTarget(e.item, key);
            // A locked neighbour is not skipped over: the focus stays where it is and no sound
            // plays.
            if (Unlocked(target)) {
                e.item = target;
                PlaySoundSlot(SlotSeCursor, 0);
            }
        }
    }
    if (BackKeyPressed()) {
        EndingListCursorClear();
        ExtrasBackToSideMenu(EntryEndingList);
        return;
    }
    EndingListCursorClear();
    if (e.keyboardMode != 1) {
        e.item = EndingAt(MouseState.x, MouseState.y);
        if (Unlocked(e.item)) Sprites[kEndingLit + e.item].visible = 1;
        if (e.item != e.prevItem && e.item != -1) PlaySoundSlot(SlotSeCursor, 0);
    } else {
        Sprites[kCursorSprite].visible = 0;
        if (Unlocked(e.item)) {
            Sprites[kEndingLit + e.item].visible = 1;
            int32_t x, y;
            EndingCentre(e.item, &x, &y);
            ExtrasMoveCursor(x, y);
        }
    }
    ExtrasRequestPopup(54);
    if (DecidePressed() && e.item >= 0 && e.item < kEndingCount) {
        // A locked ending starts no replay, though the popup request is still dropped and the
        // sound played.
        if (Unlocked(e.item)) StartReplay(EndingScripts[e.item].data(), 2);
        PopupHelpState.request = 0;
        PlaySoundSlot(SlotSeScroll, 0);
    }
    e.prevItem = e.item;
}

}  // namespace

// The names are built from constants by a constexpr function, so they are ready before any code
// runs and do not depend on initialisation order.
const std::array<std::array<char, 64>, kSceneCount> SceneScripts = Names("SCRIPT/sc", kSceneNumbers, ".bin");
const std::array<std::array<char, 64>, kSceneCount> SceneThumbNames =
    Names("PICTURE/SEET/ev", kSceneThumbCodes, ".bmp");
const std::array<std::array<char, 64>, kEndingCount> EndingScripts = Names("SCRIPT/sc", kEndingNumbers, ".bin");

// Scene 19 is bit 3 of byte 2. Numbers past the last scene give 0, which ScenePageLoad relies on
// when it asks for all 16 tiles of the short last page.
int32_t SceneUnlocked(int32_t scene) {
    if (scene < 0 || scene >= kSceneCount) return 0;
    return (SettingsBlock.sceneBits[scene / 8] >> (scene % 8)) & 1;
}

// Full pages are a four by four grid with the two arrows below it. Left and right wrap within a
// row, so left from 4 gives 7, while up and down pass through the arrows: down from 13 gives the
// left arrow, from 14 the right. Keys other than up, down and left count as right.
int32_t SceneKeyTarget(int32_t item, uint8_t key, int32_t page) {
    const bool lastPage = page == kScenePages - 1;
    // The last page holds only two tiles, so the grid rules would lead to empty places. Up and
    // down swap between a tile and the arrow on its side; other keys swap within the row.
    if (lastPage) {
        switch (item) {
            case 0:
            case 1:
                if (key == DIK_UP || key == DIK_DOWN) return SceneLeftArrow + item;
                return 1 - item;
            case SceneLeftArrow:
            case SceneRightArrow:
                if (key == DIK_UP || key == DIK_DOWN) return item - SceneLeftArrow;
                return item == SceneLeftArrow ? SceneRightArrow : SceneLeftArrow;
            default: return 0;  // none selects the first tile
        }
    }
    if (item < 0 || item > SceneRightArrow) return 0;
    if (item == SceneLeftArrow || item == SceneRightArrow) {
        const bool left = item == SceneLeftArrow;
        switch (key) {
            case DIK_UP: return left ? 12 : 15;
            case DIK_DOWN: return left ? 0 : 3;
            default: return left ? SceneRightArrow : SceneLeftArrow;
        }
    }
    switch (key) {
        case DIK_UP: return item < 4 ? (item < 2 ? SceneLeftArrow : SceneRightArrow) : item - 4;
        case DIK_DOWN: return item >= 12 ? (item < 14 ? SceneLeftArrow : SceneRightArrow) : item + 4;
        case DIK_LEFT: return item % 4 == 0 ? item + 3 : item - 1;
        default: return item % 4 == 3 ? item - 3 : item + 1;
    }
}

// The columns are up or down, left, and right. Up and down share one because there are just two
// rows: from ending 0 they give 4, left gives 1 and right gives 3.
int32_t EndingKeyTarget(int32_t ending, uint8_t key) {
    static constexpr int8_t kTargets[kEndingCount][3] = {{4, 1, 3}, {2, 3, 0}, {1, 5, 4},
                                                         {5, 0, 1}, {0, 2, 5}, {3, 4, 2}};
    if (ending < 0 || ending >= kEndingCount) return -1;
    int32_t column = key == DIK_LEFT ? 1 : key == DIK_RIGHT ? 2 : 0;
    return kTargets[ending][column];
}

// The pictures do not stand in the order of their numbers, hence the table: x 450, y 100 falls in
// the top row's middle column, which is ending 0. The gaps between them give -1.
int32_t EndingAt(int32_t x, int32_t y) {
    static constexpr RangePair kRows[2] = {{90, 288}, {318, 502}};
    static constexpr RangePair kColumns[3] = {{259, 408}, {427, 577}, {588, 738}};
    static constexpr int8_t kEndings[2][3] = {{1, 0, 3}, {2, 4, 5}};
    int32_t row = GetRangeIndex(0, 2, y, kRows), column = GetRangeIndex(0, 3, x, kColumns);
    return row < 0 || column < 0 ? -1 : kEndings[row][column];
}

void SceneListCursorClear() {
    for (int32_t s = kTileFrameBase; s < kTileFrameBase + 16; ++s) Sprites[s].visible = 0;
    Sprites[kLeftArrowLit].visible = 0;
    Sprites[kRightArrowLit].visible = 0;
}

void EndingListCursorClear() {
    for (int32_t s = kEndingLit; s < kEndingLit + kEndingCount; ++s) Sprites[s].visible = 0;
}

// Loads the thumbnails of one page into texture slot 1 and sets its tiles. A page out of range is
// taken as 0. The tile records are reset first, so unlocked marks of the previous page cannot
// start a wrong scene.
void ScenePageLoad(int32_t page) {
    if (page < 0 || page >= kScenePages) page = 0;
    for (GalleryTileRecord& t : GalleryTile) t = GalleryTileRecord{};
    int32_t x = 0, y = 512;
    for (int32_t t = 0; t < 16; ++t) {
        const int32_t s = page * 16 + t;
        // Locked scenes take no room in the texture. With only tiles 0 and 3 unlocked, tile 3 is
        // loaded at x 116, yet its cell is still numbered by the tile.
        if (!SceneUnlocked(s)) continue;
        LoadSheetImage(SceneThumbNames[s].data(), 1, x, y);
        const int32_t cell = kThumbCellBase + t;
        SetCell(cell, 1, x, y, 116, 85);
        GalleryTileRecord& tile = GalleryTile[t];
        tile.hasAny = 1;
        tile.cells[0] = cell;
        tile.sprite = kTileSpriteBase + t;
        ++tile.seenCount;
        x += 116;
        // Eight thumbnails fit a row: the eighth starts at 812, and the next x, 928, wraps to a
        // new row 85 lower. Two rows hold a full page.
        if (x > 900) {
            x = 0;
            y += 85;
        }
    }
    // Clearing comes before placing because the last page sets only two tiles, and those of a
    // fuller page would otherwise remain.
    for (int32_t s = kTileSpriteBase; s <= 116; ++s) ClearSprite(s);
    for (int32_t t = 0; t < TilesOnPage(page); ++t) {
        const GalleryTileRecord& tile = GalleryTile[t];
        ExtrasPlace(kTileSpriteBase + t, TileX(t), TileY(t), tile.hasAny ? tile.cells[0] : kPlaceholderCell, true);
        ExtrasPlace(kTileFrameBase + t, TileX(t) - 2, TileY(t) - 2, 393, false);
    }
    ShowPageNumber(page);
}

void SceneListInit() {
    ExtrasStateRecord& e = ExtrasState;
    ClearScreenCells();
    ExtrasClearSubScreenSprites();
    SceneUnlockCount = 0;
    SceneRate = 0;
    e.page = 0;
    ScenePageLoad(0);
    CreateRateAndPager(kScenePages);
    for (int32_t s = 0; s < kSceneCount; ++s) SceneUnlockCount += SceneUnlocked(s);
    // The step is a hundredth-scaled share per scene, so 17 of the 34 scenes give 50.
    SceneRate = SceneUnlockCount * kSceneRateStep;
    ShowRate(SceneRate);
    ExtrasHideOtherMarks(EntrySceneList);
    // In keyboard mode the focus goes straight to the list; with the mouse it is left as it was.
    if (e.keyboardMode == 1) e.sideMenuFocus = 0;
    e.item = 0;
    e.page = 0;
    e.subState = ExtrasSceneList;
}

void SceneListMain() {
    if (ExtrasFrameStep(EntrySceneList)) SideMenuStep(EntrySceneList, SceneFocusOwn);
    else SceneOwnItems();
}

void EndingListInit() {
    ExtrasStateRecord& e = ExtrasState;
    ClearScreenCells();
    ExtrasClearSubScreenSprites();
    ExtrasPlace(kStripSprite, kEndingStrip.x, kEndingStrip.y, kEndingStrip.cell, true);
    SetSprite(kStripMirrorSprite, SpriteMirrorY, 0, 0, kEndingStrip.x, 575, kEndingStrip.cell);
    ExtrasPlace(kPanelSprite, kEndingPanel.x, kEndingPanel.y, kEndingPanel.cell, true);
    for (int32_t i = 0; i < kEndingCount; ++i) {
        EndingUnlocked[i] = (SettingsBlock.endingBits >> i) & 1;
        // Every ending gets its sprite, but a locked one stays hidden. The lit copy lies at the
        // same place and is shown only while focused.
        ExtrasPlace(kEndingPicture + i, kEndingPlaces[i].x, kEndingPlaces[i].y, 257 + i, EndingUnlocked[i] != 0);
        ExtrasPlace(kEndingLit + i, kEndingPlaces[i].x, kEndingPlaces[i].y, 251 + i, false);
    }
    ExtrasHideOtherMarks(EntryEndingList);
    Sprites[kSideMarker[EntryEndingList]].visible = 1;
    if (e.keyboardMode == 1) e.sideMenuFocus = 0;
    e.item = 0;
    e.subState = ExtrasEndingList;
}

// EndingFocusOwn is handed to the side menu as its way into the list, and it can refuse when no
// ending is unlocked.
void EndingListMain() {
    if (ExtrasFrameStep(EntryEndingList)) SideMenuStep(EntryEndingList, EndingFocusOwn);
    else EndingOwnItems();
}
