/*
 * Shows the seen event pictures as pages of thumbnails and opens them at full size. GalleryInit
 * builds the screen and the rate; after that ExtrasState.subState leads from GalleryMain to
 * GalleryViewInit and GalleryViewMain and back. GalleryPageLoad fills GalleryTile for the current
 * page, and the view reads its picture and variants from there, so a page has to be loaded before
 * a tile can be opened. Mouse and keyboard both work on ExtrasState.item, which also tells the
 * view which tile was chosen.
 */
#include "screens/gallery.h"


#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/menu_common.h"
#include "screens/omake.h"
#include "screens/sheet_cells.h"
#include "screens/sys_data.h"

// Counts picture variants, not pictures; set by GalleryInit alone.
int32_t GallerySeenCount = 0;
double GalleryRate = 0;

namespace {

constexpr int32_t kTabSprite = 73, kTabLit = 79;
constexpr int32_t kViewSprite = 234;
constexpr int32_t kViewCell = 394;
constexpr int32_t kViewFadeFrames = 31;  // 500 / 16, whatever the measured rate
// Per cent for each seen variant, about 0.606: 83 of them give 50.3.
constexpr double kGalleryRateStep = 100.0 / 165;
// Only the keyboard goes by this table, while GalleryPageLoad creates tiles from the names. The
// two must agree, or the keys would reach slots without a tile.
constexpr int32_t kTilesOnPage[kGalleryPages] = {16, 12, 16, 2, 16, 2, 16, 2, 16, 1, 4};

constexpr RangePair kTabBands[6] = {{424, 464}, {478, 518}, {533, 573}, {587, 627}, {640, 680}, {694, 734}};
constexpr RangePair kRowBands[4] = {{78, 162}, {170, 256}, {264, 348}, {356, 442}};
constexpr RangePair kColumnBands[4] = {{268, 384}, {392, 508}, {516, 632}, {640, 756}};

// The range test comes first because it guards both lookups; the variant is not checked and must
// be 0-8. Bit v of cgSeen stands for variant v, so a value of 5 means variants 0 and 2.
bool Seen(int32_t picture, int32_t variant) {
    return picture >= 0 && picture < kGalleryPictures && ((SettingsBlock.cgSeen[picture] >> variant) & 1) != 0 &&
           GalleryThumbNames[picture][variant][0] != 0;
}

// Two pages share a tab, so page 7 belongs to tab 3; page 10 has tab 5 to itself.
int32_t PageTab(int32_t page) { return page / 2 > 5 ? 5 : page / 2; }

}  // namespace

// Works out the next item without changing any state. The page must be 0-10, and a key other than
// up, down or left counts as right.
int32_t GalleryKeyTarget(int32_t item, uint8_t key, int32_t page) {
    if (item < 0 || item >= GalleryRateBar) return 0;  // none and the bar select the first tab
    const int32_t n = kTilesOnPage[page];
    // Page 1 has 12 tiles: 3 rows, last item 17, bottom row from item 14. With a single row,
    // bottomLeft is the first tile.
    const int32_t rows = (n + 3) / 4;
    const int32_t last = GalleryFirstTile + n - 1;
    const int32_t bottomLeft = GalleryFirstTile + 4 * (rows - 1);
    // Tabs wrap left and right; up goes round to the pager at the bottom of the screen.
    if (item <= 5) {
        switch (key) {
            case DIK_UP: return GalleryRightArrow;
            case DIK_DOWN: return GalleryFirstTile;
            case DIK_LEFT: return item == 0 ? 5 : item - 1;
            default: return item == 5 ? 0 : item + 1;
        }
    }
    if (item == GalleryLeftArrow || item == GalleryRightArrow) {
        switch (key) {
            case DIK_UP: return item == GalleryLeftArrow ? bottomLeft : last;
            case DIK_DOWN: return 0;
            default: return item == GalleryLeftArrow ? GalleryRightArrow : GalleryLeftArrow;
        }
    }
    const int32_t t = item - GalleryFirstTile;
    // The integer division drops the column. A short row ends at the last tile: with two tiles,
    // item 7 has row start 6 and row end 7.
    const int32_t rowStart = GalleryFirstTile + t / 4 * 4;
    const int32_t rowEnd = rowStart + 3 < last ? rowStart + 3 : last;
    switch (key) {
        case DIK_UP: return item - 4 < GalleryFirstTile ? 5 : item - 4;
        case DIK_DOWN:
            // Adding 4 always finds a tile because the pages with more than one row, those of 12
            // and 16 tiles, have full rows.
            if (item < bottomLeft) return item + 4;
            // With just two tiles, each leads to its own arrow; otherwise the left two columns
            // lead to the left arrow and the right two to the right one.
            if (n == 2) return item == GalleryFirstTile ? GalleryLeftArrow : GalleryRightArrow;
            return t % 4 < 2 ? GalleryLeftArrow : GalleryRightArrow;
        case DIK_LEFT: return item == rowStart ? rowEnd : item - 1;
        default: return item == rowEnd ? rowStart : item + 1;
    }
}

namespace {

// The sprite that lights the item, and the point the keyboard puts the
// system cursor on.
int32_t ItemHighlight(int32_t item, int32_t* cx, int32_t* cy) {
    // Tab 3 gives sprite 82 and the point (603, 45). For the rate bar and for no item the result
    // is -1 and cx and cy stay unset, so test the result before using them.
    if (item >= 0 && item <= 5) {
        *cx = 425 + 54 * item + 16;
        *cy = 29 + 16;
        return kTabLit + item;
    }
    if (item >= GalleryFirstTile && item < GalleryLeftArrow) {
        // 58 and 42 are half of a thumbnail's 116 by 85.
        int32_t t = item - GalleryFirstTile;
        *cx = static_cast<int32_t>(TileX(t)) + 58;
        *cy = static_cast<int32_t>(TileY(t)) + 42;
        return kTileFrameBase + t;
    }
    if (item == GalleryLeftArrow || item == GalleryRightArrow) {
        *cx = (item == GalleryLeftArrow ? 302 : 663) + 27;
        *cy = 529 + 20;
        return item == GalleryLeftArrow ? kLeftArrowLit : kRightArrowLit;
    }
    return -1;
}

void ShowItem(int32_t sprite) {
    // A slot without a tile has an inactive frame, which must not be made visible.
    if (sprite >= 0 && Sprites[sprite].active) Sprites[sprite].visible = 1;
}

// Returns the item under the mouse and lights it on the way, so the old highlights must have been
// cleared before the call.
int32_t MouseItem() {
    const int32_t x = MouseState.x, y = MouseState.y;
    bool strip;
    int32_t arrow = ArrowAt(x, y, &strip);
    // Inside the arrows' strip nothing else is tried, even when neither arrow is hit.
    if (strip) {
        if (arrow < 0) return -1;
        ShowItem(arrow == 0 ? kLeftArrowLit : kRightArrowLit);
        return arrow == 0 ? GalleryLeftArrow : GalleryRightArrow;
    }
    if (28 < y && y < 68) {
        int32_t k = GetRangeIndex(0, 6, x, kTabBands);
        if (k >= 0) ShowItem(kTabLit + k);
        // Tabs are items 0-5, so the band index is the item number itself and a miss is already
        // -1.
        return k;
    }
    int32_t row;
    int32_t t = TileAt(x, y, &row);
    if (t >= 0) {
        ShowItem(kTileFrameBase + t);
        return GalleryFirstTile + t;
    }
    if (row < 0 && 302 < x && x < 718 && 486 < y && y < 518) return GalleryRateBar;
    return -1;
}

// Given to SideMenuStep to bring the focus back from the side menu: it lands on the first tab and
// takes the cursor along.
int32_t FocusOwn(bool) {
    ExtrasState.sideMenuFocus = 0;
    ExtrasState.item = 0;
    int32_t x, y;
    ItemHighlight(0, &x, &y);
    ExtrasMoveCursor(x, y);
    return 1;
}

void OwnItems() {
    ExtrasStateRecord& e = ExtrasState;
    if (uint8_t key = ExtrasArrowPressed()) {
        e.item = GalleryKeyTarget(e.item, key, e.page);
        e.keyboardMode = 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (BackKeyPressed()) {
        // Back climbs one level per press: from a tile or an arrow to the tab of the page, from a
        // tab to the side menu. The else keeps one press from doing both.
        if (e.item >= 0 && e.item <= 5) {
            e.sideMenuFocus = 1;
            e.item = EntryGallery;
            e.keyboardMode = 1;
        } else if (e.item >= GalleryFirstTile && e.item <= GalleryRightArrow) {
            e.item = PageTab(e.page);
            e.keyboardMode = 1;
        }
    }
    // Once the focus has gone to the side menu, the rest must not light an item or take a decision
    // in the same frame.
    if (e.sideMenuFocus) return;
    GalleryCursorClear();
    if (e.keyboardMode != 1) {
        e.item = MouseItem();
        // Moving onto or off the rate bar is silent, as it only offers help and cannot be chosen.
        if (e.item != e.prevItem && e.item != GalleryRateBar && e.prevItem != GalleryRateBar)
            PlaySoundSlot(SlotSeCursor, 0);
    } else {
        Sprites[kCursorSprite].visible = 0;
        int32_t x, y;
        int32_t lit = ItemHighlight(e.item, &x, &y);
        // With no item to light, the cursor stays where it is.
        if (lit >= 0) {
            ShowItem(lit);
            ExtrasMoveCursor(x, y);
        }
    }
    int32_t help = -1;
    if (e.item >= GalleryFirstTile && e.item < GalleryLeftArrow) help = 49;
    else if (e.item == GalleryRateBar) help = 50;
    ExtrasRequestPopup(help);
    if (DecidePressed() && e.item != -1) {
        if (e.item <= 5) {
            // A tab opens the first of its pages, so tab 3 opens page 6.
            e.page = e.item == 5 ? 10 : 2 * e.item;
            GalleryPageLoad(e.page);
        } else if (e.item == GalleryLeftArrow || e.item == GalleryRightArrow) {
            // The pager runs in a circle: left from page 0 gives 10, right from 10 gives 0.
            e.page += e.item == GalleryLeftArrow ? -1 : 1;
            if (e.page < 0) e.page = kGalleryPages - 1;
            if (e.page >= kGalleryPages) e.page = 0;
            GalleryPageLoad(e.page);
        } else if (e.item < GalleryLeftArrow && GalleryTile[e.item - GalleryFirstTile].hasAny) {
            // Only a tile with something seen opens. The item is kept, since GalleryViewInit finds
            // the tile by it.
            e.subState = ExtrasViewInit;
            FadeOutBlack(HalfSecondFrames(), 0, 0);
        }
        // Takes back the balloon asked for a few lines above, so that none appears over the result
        // of a decision.
        PopupHelpState.request = 0;
        if (e.item != GalleryRateBar) PlaySoundSlot(SlotSeScroll, 0);
    }
    e.prevItem = e.item;
}

// Shows the view's picture, or black when it could not be found.
void ShowViewPicture(int32_t picture, int32_t variant) {
    if (LoadEventImage(GalleryPictureNames[picture][variant].data(), 3) != -1) {
        SetCell(kViewCell, 3, 0, 0, 800, 600);
        ExtrasPlace(kViewSprite, 0, 0, kViewCell, true);
    } else {
        // The black rectangle uses the same sprite number, so leaving the view clears either one.
        SetRectSprite(kViewSprite, 0, 0, 800, 600, 255, 0, 0, 0);
    }
}

}  // namespace

// Four tiles to a row: tile 5 stands in column 1 of row 1, at (390, 171).
double TileX(int32_t t) { return 266 + 124 * (t % 4); }
double TileY(int32_t t) { return 78 + 93 * (t / 4); }

int32_t TileAt(int32_t x, int32_t y, int32_t* rowOut) {
    int32_t row = GetRangeIndex(0, 4, y, kRowBands);
    // Set before the column is looked at, so the caller learns the row even when the point falls
    // between columns.
    if (rowOut) *rowOut = row;
    int32_t column = GetRangeIndex(0, 4, x, kColumnBands);
    if (row < 0 || column < 0) return -1;
    int32_t t = row * 4 + column;
    // The frame is active just where GalleryPageLoad placed one, so an empty slot cannot be hit.
    return Sprites[kTileFrameBase + t].active ? t : -1;
}

int32_t ArrowAt(int32_t x, int32_t y, bool* inStrip) {
    *inStrip = 528 < y && y < 568;
    if (!*inStrip) return -1;
    if (302 < x && x < 357) return 0;
    if (662 < x && x < 717) return 1;
    return -1;
}

// The collection rate: its caption, three digits, the per-cent sign, the
// bar's frame and a segment for each per cent.
constexpr int32_t kRateCaption = 117, kRateHundreds = 118, kRateTens = 119, kRateUnits = 120;
// The hundred segments take sprites 125-224, right up to the left arrow at 225, so neither group
// can grow or move alone.
constexpr int32_t kRatePerCent = 123, kRateBar = 124, kFirstRateSegment = 125;
// The pager: the arrows, the page shown, a separator and the page count.
constexpr int32_t kLeftArrow = 225, kRightArrow = 227, kPageTens = 229, kPageUnits = 230;
constexpr int32_t kPageCountTens = 231, kPageCountUnits = 232, kPageSeparator = 233;

void CreateRateAndPager(int32_t pageCount) {
    ExtrasPlace(kRateCaption, 430, 459, 89, true);
    ExtrasPlace(kRatePerCent, 596, 462, 90, true);
    ExtrasPlace(kRateBar, kRateBarFrame.x, kRateBarFrame.y, kRateBarFrame.cell, true);
    ExtrasPlace(kLeftArrow, 302, 529, 102, true);
    ExtrasPlace(kLeftArrowLit, 302, 529, 103, false);
    ExtrasPlace(kRightArrow, 663, 529, 104, true);
    ExtrasPlace(kRightArrowLit, 663, 529, 105, false);
    ExtrasPlace(kPageSeparator, 500, 531, 116, true);
    // Two digits, so the count must stay below 100: 11 pages show cell 107 twice.
    ExtrasPlace(kPageCountTens, 560, 528, kPageDigitCell + pageCount / 10, true);
    ExtrasPlace(kPageCountUnits, 600, 528, kPageDigitCell + pageCount % 10, true);
}

// The digits are cut off and the bar is rounded up: 50.3 shows as 50 with 51 segments lit. The
// hundreds digit is a fixed 1, drawn only from 100 up.
void ShowRate(double rate) {
    const int32_t r = static_cast<int32_t>(rate);
    if (static_cast<int32_t>(rate / 100) != 0) ExtrasPlace(kRateHundreds, 500, 454, kDigitCell + 1, true);
    ExtrasPlace(kRateTens, 532, 454, kDigitCell + r % 100 / 10, true);
    ExtrasPlace(kRateUnits, 564, 454, kDigitCell + r % 10, true);
    for (int32_t i = 0; i < 100 && i < rate; ++i)
        ExtrasPlace(kFirstRateSegment + i, kRateFirstSegment.x + 4 * i, kRateFirstSegment.y, kRateFirstSegment.cell, true);
}

void ShowPageNumber(int32_t page) {
    const int32_t shown = page + 1;
    ExtrasPlace(kPageTens, 400, 528, kPageDigitCell + shown / 10, true);
    ExtrasPlace(kPageUnits, 440, 528, kPageDigitCell + shown % 10, true);
}

// A limit belongs to the row above it: 50.9 gives row 0 and 51 gives row 1. The last row is kept
// for a full 100.
int32_t RateCommentRow(double rate) {
    if (rate < 51) return 0;
    if (rate < 61) return 1;
    if (rate < 71) return 2;
    if (rate < 81) return 3;
    if (rate < 100) return 4;
    return 5;
}

// Only hides the highlights. The sprites stay active, which TileAt and ShowItem depend on.
void GalleryCursorClear() {
    for (int32_t s = kTabLit; s < kTabLit + 6; ++s) Sprites[s].visible = 0;
    for (int32_t s = kTileFrameBase; s < kTileFrameBase + kGalleryTiles; ++s) Sprites[s].visible = 0;
    Sprites[kLeftArrowLit].visible = 0;
    Sprites[kRightArrowLit].visible = 0;
}

void GalleryPageLoad(int32_t page) {
    if (page < 0 || page >= kGalleryPages) page = 0;
    // Entries of the page before must go, because seenCount and hasAny are built up below.
    for (GalleryTileRecord& t : GalleryTile) t = GalleryTileRecord{};
    // Thumbnails are packed into sheet 1 from y 512 down, eight to a row: the eighth starts at
    // 812, and the next x, 928, is past 900 and wraps.
    int32_t x = 0, y = 512;
    for (int32_t t = 0; t < kGalleryTiles; ++t) {
        // The highest number is 10 * 16 + 15 = 175, within the 196 entries of the name tables.
        const int32_t p = page * 16 + t;
        GalleryTileRecord& tile = GalleryTile[t];
        for (int32_t v = 0; v < kGalleryVariants; ++v) {
            if (!Seen(p, v)) continue;
            LoadSheetImage(GalleryThumbNames[p][v].data(), 1, x, y);
            // Nine cells are set aside per tile, so tile 2, variant 3 uses 279 + 18 + 3 = 300.
            const int32_t cell = kThumbCellBase + 9 * t + v;
            SetCell(cell, 1, x, y, 116, 85);
            // Variants come in rising order, so the first one seen gives the tile its face and the
            // view its start. The test has to stand before hasAny is set.
            if (!tile.hasAny) {
                tile.picture = p;
                tile.firstVariant = tile.shownVariant = v;
            }
            tile.hasAny = 1;
            tile.cells[v] = cell;
            tile.sprite = kTileSpriteBase + t;
            ++tile.seenCount;
            x += 116;
            if (x > 900) {
                x = 0;
                y += 85;
            }
        }
    }
    // Covers the 16 tiles, 85-100, and their 16 frames, 101-116.
    for (int32_t s = kTileSpriteBase; s <= 116; ++s) ClearSprite(s);
    for (int32_t t = 0; t < kGalleryTiles; ++t) {
        const GalleryTileRecord& tile = GalleryTile[t];
        const int32_t p = page * 16 + t;
        // A seen picture shows its thumbnail and a named but unseen one the placeholder. A slot
        // without a name gets neither tile nor frame, which keeps the mouse off it.
        if (tile.hasAny) ExtrasPlace(tile.sprite, TileX(t), TileY(t), tile.cells[tile.firstVariant], true);
        else if (GalleryThumbNames[p][0][0] != 0)
            ExtrasPlace(kTileSpriteBase + t, TileX(t), TileY(t), kPlaceholderCell, true);
        else continue;
        ExtrasPlace(kTileFrameBase + t, TileX(t) - 2, TileY(t) - 2, 393, false);
    }
    ShowPageNumber(page);
}

void GalleryInit() {
    ExtrasStateRecord& e = ExtrasState;
    while (DrawBusy.load()) SleepMs(1);
    // The wait above lets the drawing thread finish before the sheets and sprites are replaced
    // under it.
    ExtrasLoadSheets();
    ClearScreenCells();
    ExtrasClearSubScreenSprites();
    for (int32_t k = 0; k < 6; ++k) {
        ExtrasPlace(kTabSprite + k, 425 + 54 * k, 29, 204 + k, true);
        ExtrasPlace(kTabLit + k, 425 + 54 * k, 29, 265 + k, false);
    }
    CreateRateAndPager(kGalleryPages);
    // The page is not reset here, so the gallery comes back on the page last shown.
    GalleryPageLoad(e.page);
    GallerySeenCount = 0;
    for (int32_t p = 0; p < kGalleryPictures; ++p)
        for (int32_t v = 0; v < kGalleryVariants; ++v) GallerySeenCount += Seen(p, v);
    GalleryRate = GallerySeenCount * kGalleryRateStep;
    ShowRate(GalleryRate);
    // The flag keeps the spoken comment from repeating each time the gallery is set up again.
    if (e.commentVoicePlayed == 0) {
        ExtrasPlayVoice(VoiceRateFirst + RateCommentRow(GalleryRate));
        e.commentVoicePlayed = 1;
    }
    for (int32_t m : kSideMarker) Sprites[m].visible = 0;
    if (e.keyboardMode == 1) e.sideMenuFocus = 0;
    e.item = 0;
    e.subState = ExtrasGallery;
}

void GalleryMain() {
    ExtrasStateRecord& e = ExtrasState;
    // A true result means the side menu has the focus, so the gallery's own highlights go dark and
    // its items take no input.
    if (ExtrasFrameStep(EntryGallery)) {
        GalleryCursorClear();
        SideMenuStep(EntryGallery, FocusOwn);
    } else {
        OwnItems();
    }
    // Comes last because both branches clear the tab highlights; the tab of the current page stays
    // lit whatever the item is.
    Sprites[kTabLit + PageTab(e.page)].visible = 1;
}

void GalleryViewInit() {
    ExtrasStateRecord& e = ExtrasState;
    const int32_t t = e.item - GalleryFirstTile;
    if (t < 0 || t >= kGalleryTiles || !GalleryTile[t].hasAny) {
        // The screen was faded out on the way here, so even a refused view must fade back in.
        FadeInBlack(kViewFadeFrames, 0, 0);
        e.subState = ExtrasGallery;
        return;
    }
    GalleryTileRecord& tile = GalleryTile[t];
    ShowViewPicture(tile.picture, tile.firstVariant);
    e.viewFading = 0;
    e.viewDone = 0;
    // Reset on each opening, so a picture opened again runs through all its variants once more.
    tile.shownCount = 0;
    tile.shownVariant = tile.firstVariant;
    e.subState = ExtrasView;
    FadeInBlack(HalfSecondFrames(), 0, 0);
}

void GalleryViewMain() {
    ExtrasStateRecord& e = ExtrasState;
    // The mask keeps the index within the 16 tiles.
    GalleryTileRecord& tile = GalleryTile[(e.item - GalleryFirstTile) & 15];
    // The view alternates between two phases: 0 waits for a press and starts the fade-out, 1
    // brings in the next variant or leaves.
    if (e.viewFading == 0) {
        if (DecidePressed() || MouseState.pressed[1]) {
            e.viewFading = 1;
            ++tile.shownCount;
            ++tile.shownVariant;
            // One press is counted per variant shown, so with three seen the third press ends the
            // view.
            if (tile.shownCount >= tile.seenCount) e.viewDone = 1;
            FadeOutBlack(HalfSecondFrames(), 0, 0);
        }
        return;
    }
    // A seen variant without a name is none: it would show the last picture.
    int32_t v = tile.shownVariant;
    while (e.viewDone == 0 && v < kGalleryVariants && !Seen(tile.picture, v)) ++v;
    // With variants 0 and 3 seen, the first press moves to 1 and the search skips on to 3; the
    // second makes the count 2 and closes the view. Running past the last variant closes it too.
    if (e.viewDone == 1 || v >= kGalleryVariants) {
        ClearSprite(kViewSprite);
        FadeInBlack(kViewFadeFrames, 0, 0);
        e.subState = ExtrasGallery;
        return;
    }
    // Stored so that the next press goes on from the variant found, not from the one the search
    // began at.
    tile.shownVariant = v;
    ShowViewPicture(tile.picture, v);
    FadeInBlack(kViewFadeFrames, 0, 0);
    e.viewFading = 0;
}
