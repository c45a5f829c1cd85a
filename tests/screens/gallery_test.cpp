// The picture gallery: the collection rate as digits, bar and spoken comment,
// the arrow keys on every page, the page arrows, and the full-size view.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/screen_helpers.h"
#include "screens/gallery.h"
#include "screens/omake.h"
#include "screens/sys_data.h"
#include "tests/support/extras_fixture.h"
#include "tests/support/extras_setup.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/video_setup.h"

namespace {

// Members are built in the order declared and destroyed in reverse, so the scratch directory
// exists before the harness and the data fixture and outlives both.
class GalleryTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ExtrasHarness game;
    ExtrasFixture data;
};

// Marks the first n named variants seen, in picture and variant order.
void SeeFirst(int32_t n) {
    // Clearing the masks first makes n the total seen, not an addition to what the previous case
    // marked.
    std::memset(SettingsBlock.cgSeen, 0, sizeof SettingsBlock.cgSeen);
    // Both loops test n, so marking can stop in the middle of a picture. With n = 0 the masks stay
    // clear.
    for (int32_t p = 0; p < kGalleryPictures && n > 0; ++p)
        for (int32_t v = 0; v < kGalleryVariants && n > 0; ++v)
            if (GalleryThumbNames[p][v][0]) {
                // Bit v of a picture's mask stands for variant v. A variant without a thumbnail
                // name is passed over and does not use up n, so the count set here matches what
                // the gallery can show.
                SettingsBlock.cgSeen[p] |= static_cast<uint16_t>(1u << v);
                --n;
            }
}

// Sprites 125 to 224 form the bar, a hundred segments for a hundred percent. Summing the active
// fields works because they hold 0 or 1.
int32_t ActiveSegments() {
    int32_t n = 0;
    for (int32_t s = 125; s < 225; ++s) n += Sprites[s].active;
    return n;
}

// Each case puts the screen back to its start with a chosen number of seen variants and runs one
// frame, after which the count, the digits, the bar and the voice must agree.
TEST_F(GalleryTest, TheRateReadsAsDigitsBarAndComment) {
    std::vector<std::string> voices;
    // Counting down puts sv001043 at index 0 and sv001038 at index 5, so a higher rate goes with a
    // higher row and a lower file number.
    for (int32_t k = 43; k >= 38; --k) voices.push_back("SOUND/SE/sv0010" + std::to_string(k) + ".ogg");
    data.Make({}, {}, {}, voices);
    // SeIndex is pointed into this vector below, so it has to stay alive and unchanged while the
    // cases run.
    const std::vector<ArchiveIndexEntry> rows = data.seRows;
    struct Case {
        int32_t seen;
        const char* digits;
        int32_t segments, row;
    };
    // The rate is seen * 100 / 165. The digits cut the fraction off while the bar rounds it up: 84
    // seen is 50.9, so "50" with 51 segments, and 1 seen is 0.6, so "00" with one segment. The
    // comment changes with the whole percent: row 0 up to 50, then a new row from 51, 61, 71 and
    // 81, and row 5 for exactly 100.
    const Case cases[] = {{0, "00", 0, 0},     {1, "00", 1, 0},     {84, "50", 51, 0},    {85, "51", 52, 1},
                          {100, "60", 61, 1},  {101, "61", 62, 2},  {117, "70", 71, 2},   {118, "71", 72, 3},
                          {133, "80", 81, 3},  {134, "81", 82, 4},  {164, "99", 100, 4},  {165, "100", 100, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seen);
        SeeFirst(c.seen);
        // Only the expected row's line can be found.
        SeIndex = {&rows[c.row], 1};
        // An empty slot here means that a loaded voice further down comes from this case and was
        // not left by the one before.
        ReleaseSoundSlot(SlotSystemVoice);
        // A fresh record also clears commentVoicePlayed; with the flag still on, the later cases
        // would load no voice.
        ExtrasState = ExtrasStateRecord{};
        GameState = StateOmake;
        game.Frame();
        ASSERT_EQ(ExtrasState.subState, ExtrasGallery);
        EXPECT_EQ(GallerySeenCount, c.seen);
        std::string digits;
        // Cell 91 is the digit 0, so cell 96 reads as 5. The hundreds sprite is inactive below
        // 100, which leaves two digits with a leading zero for small rates.
        if (Sprites[118].active) digits += static_cast<char>('0' + Sprites[118].cell - 91);
        digits += static_cast<char>('0' + Sprites[119].cell - 91);
        digits += static_cast<char>('0' + Sprites[120].cell - 91);
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(ActiveSegments(), c.segments);
        EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 1);
        if (c.seen == 165) {
            // The comparison is exact on purpose: a rate slightly under 100 belongs with the 164
            // case, which reads 99 and gets row 4.
            EXPECT_EQ(GalleryRate, 100.0);
        }
    }
    // Spoken once a visit.
    ReleaseSoundSlot(SlotSystemVoice);
    // The set-up runs again with the flag already on. The index still holds the line for 165 seen,
    // so the slot stays empty because of the flag and not because the line is missing.
    ExtrasState.subState = ExtrasGalleryInit;
    ExtrasState.commentVoicePlayed = 1;
    game.Frame();
    EXPECT_EQ(SoundSlots[SlotSystemVoice].loaded, 0);
}

constexpr uint8_t U = DIK_UP, D = DIK_DOWN, L = DIK_LEFT, R = DIK_RIGHT;

// Calls the key function directly with item, key and page, so no screen has to be entered and the
// order of the rows does not matter.
TEST_F(GalleryTest, EveryRowOfTheKeyTableOnEveryPage) {
    // Items are numbered through the page: 0-5 the tabs, 6-21 the tiles in rows of four, 22 and 23
    // the left and right arrows, 24 the rate bar; -1 is no selection.
    struct Case {
        std::vector<int32_t> pages;
        int32_t from;
        uint8_t key;
        int32_t to;
    };
    const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Pages are grouped by how many tiles they hold: 16 on the full ones and 2 on the others.
    // Pages 1, 9 and 10 hold 12, 1 and 4 and get rows of their own.
    const std::vector<int32_t> full = {0, 2, 4, 6, 8}, two = {3, 5, 7};
    // Targets depend on the page's last row. On page 1 it is items 14-17, so Up from the arrows
    // gives 14 or 17, and Down gives 22 from 14 and 15 but 23 from 16 and 17. Left and Right wrap
    // inside a row, as from 10 to 13.
    std::vector<Case> cases = {
        // From a tab.
        {all, 0, U, 23}, {all, 4, U, 23}, {all, 0, D, 6}, {all, 5, D, 6}, {all, 0, L, 5}, {all, 3, L, 2},
        {all, 5, R, 0}, {all, 2, R, 3},
        // From the arrows.
        {full, 22, U, 18}, {full, 23, U, 21}, {{1}, 22, U, 14}, {{1}, 23, U, 17}, {two, 22, U, 6}, {two, 23, U, 7},
        {{9}, 22, U, 6}, {{9}, 23, U, 6}, {{10}, 22, U, 6}, {{10}, 23, U, 9}, {all, 22, D, 0}, {all, 23, D, 0},
        {all, 22, L, 23}, {all, 23, L, 22}, {all, 22, R, 23}, {all, 23, R, 22},
        // Up from a tile.
        {full, 10, U, 6}, {full, 21, U, 17}, {full, 6, U, 5}, {full, 9, U, 5}, {{1}, 17, U, 13}, {two, 7, U, 5},
        {{9}, 6, U, 5},
        // Down from a tile.
        {full, 18, D, 22}, {full, 19, D, 22}, {full, 20, D, 23}, {full, 21, D, 23}, {full, 6, D, 10},
        {full, 15, D, 19}, {{1}, 14, D, 22}, {{1}, 15, D, 22}, {{1}, 16, D, 23}, {{1}, 17, D, 23},
        {{1}, 10, D, 14}, {two, 6, D, 22}, {two, 7, D, 23}, {{9}, 6, D, 22}, {{10}, 6, D, 22}, {{10}, 7, D, 22},
        {{10}, 8, D, 23}, {{10}, 9, D, 23},
        // Left and right from a tile.
        {{0, 1, 2, 4, 6, 8}, 6, L, 9}, {{0, 1, 2, 4, 6, 8}, 10, L, 13}, {{0, 1, 2, 4, 6, 8}, 14, L, 17},
        {full, 18, L, 21}, {two, 6, L, 7}, {{9}, 6, L, 6}, {{10}, 6, L, 9}, {full, 8, L, 7},
        {{0, 1, 2, 4, 6, 8}, 9, R, 6}, {{0, 1, 2, 4, 6, 8}, 13, R, 10}, {{0, 1, 2, 4, 6, 8}, 17, R, 14},
        {full, 21, R, 18}, {two, 7, R, 6}, {{9}, 6, R, 6}, {{10}, 9, R, 6}, {full, 7, R, 8},
    };
    // Nothing selected and the rate bar: every arrow selects the first tab.
    for (int32_t from : {-1, 24})
        for (uint8_t k : {U, D, L, R}) cases.push_back({all, from, k, 0});
    for (const Case& c : cases)
        for (int32_t page : c.pages) {
            SCOPED_TRACE("page " + std::to_string(page) + " from " + std::to_string(c.from) + " key " +
                         std::to_string(c.key));
            EXPECT_EQ(GalleryKeyTarget(c.from, c.key, page), c.to);
        }
}

// Walks the graph of key moves from the first tab on each page, checking that a move cannot land
// on an empty place and that no tile is cut off.
TEST_F(GalleryTest, TheKeysNeverReachAPlaceWithoutATile) {
    const int32_t tiles[kGalleryPages] = {16, 12, 16, 2, 16, 2, 16, 2, 16, 1, 4};
    for (int32_t page = 0; page < kGalleryPages; ++page) {
        SCOPED_TRACE(page);
        std::set<int32_t> seen = {0};
        std::vector<int32_t> todo = {0};
        while (!todo.empty()) {
            int32_t item = todo.back();
            todo.pop_back();
            for (uint8_t k : {U, D, L, R}) {
                int32_t to = GalleryKeyTarget(item, k, page);
                ASSERT_GE(to, 0);
                // The upper bound also shuts out the rate bar, which lies after the right arrow;
                // -1 fails the lower one.
                ASSERT_LE(to, GalleryRightArrow);
                if (to >= GalleryFirstTile && to < GalleryLeftArrow) {
                    // On page 3, with two tiles, items 6 and 7 pass and 8 would fail.
                    ASSERT_LT(to - GalleryFirstTile, tiles[page]);
                }
                // insert reports true the first time an item is met, so an item is expanded once
                // and the walk ends although the moves wrap around.
                if (seen.insert(to).second) todo.push_back(to);
            }
        }
        // Every tile of the page can be reached.
        for (int32_t t = 0; t < tiles[page]; ++t) EXPECT_TRUE(seen.count(GalleryFirstTile + t));
    }
}

TEST_F(GalleryTest, ThePageArrowsWrapAndThePageNumberCountsFromOne) {
    game.Enter(0);
    game.Click(329, 549);  // left arrow
    // Left from page 0 wraps to the last of the eleven pages. It is shown as 11, and cell 106 is
    // the digit 0 here, so both digits use cell 107.
    EXPECT_EQ(ExtrasState.page, 10);
    EXPECT_EQ(Sprites[229].cell, 107);  // 1
    EXPECT_EQ(Sprites[230].cell, 107);  // 1
    EXPECT_EQ(Sprites[84].visible, 1);  // tab 5 lit
    game.Click(690, 549);
    EXPECT_EQ(ExtrasState.page, 0);
    EXPECT_EQ(Sprites[229].cell, 106);
    EXPECT_EQ(Sprites[230].cell, 107);
    game.Click(690, 549);
    game.Click(690, 549);
    game.Click(690, 549);
    // The first right click wrapped from 10 to 0; three more lead to page 3.
    EXPECT_EQ(ExtrasState.page, 3);
    // Page 3 holds two tiles: the other places have no sprite, no frame and
    // cannot be hovered.
    EXPECT_EQ(Sprites[85 + 2].active, 0);
    // Tile sprites start at 85 and their frames at 101, so the same offset picks out the third
    // place in both ranges.
    EXPECT_EQ(Sprites[101 + 2].active, 0);
    // Places are 124 pixels apart: 266 + 248 is the left edge of the third column, and 58 more is
    // well inside it.
    game.MoveTo(266 + 248 + 58, 120);
    game.Frame();
    EXPECT_EQ(ExtrasState.item, -1);
    game.MoveTo(266 + 58, 120);
    game.Frame();
    EXPECT_EQ(ExtrasState.item, GalleryFirstTile);
    EXPECT_EQ(Sprites[101].visible, 1);
    // A tab shows its page.
    game.Click(425 + 54 * 4 + 16, 45);
    // Tab k opens page 2k, so tab 4 gives page 8, just as page 10 lit tab 5 above.
    EXPECT_EQ(ExtrasState.page, 8);
}

TEST_F(GalleryTest, NothingSeenShowsPlaceholdersThatOpenNothing) {
    game.Enter(0);
    // Page 0 has 16 tiles, and they keep their sprites even when unseen; the placeholder cell is
    // what sets them apart.
    for (int32_t t = 0; t < 16; ++t) {
        EXPECT_EQ(Sprites[85 + t].active, 1);
        EXPECT_EQ(Sprites[85 + t].cell, kPlaceholderCell);
    }
    game.Click(266 + 58, 78 + 42);
    EXPECT_EQ(ExtrasState.subState, ExtrasGallery);
    // An unchanged sub-state together with no running fade shows that the click did not even start
    // a transition.
    EXPECT_EQ(FadeState.busy, 0);
}

TEST_F(GalleryTest, BackMovesFromATileToThePagesTabAndFromATabToTheSideMenu) {
    game.Enter(1);
    ExtrasState.page = 10;
    // The page is set and loaded by hand in place of ten clicks on the right arrow.
    GalleryPageLoad(10);
    game.Key(DIK_DOWN);  // tab 0 -> the first tile
    ASSERT_EQ(ExtrasState.item, GalleryFirstTile);
    game.Key(DIK_BACK);
    // The way back from a tile goes to the tab that owns the page, 10 / 2 = 5, not to the tab the
    // keyboard came from, which was 0.
    EXPECT_EQ(ExtrasState.item, 5);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 0);
    game.Key(DIK_X);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
    // Handing focus to the side menu also resets the item, here from 5 to 0.
    EXPECT_EQ(ExtrasState.item, 0);
}

// Variants 0, 1 and 3 of picture 1 (tile 1 of page 0) seen; 2 not.
class GalleryViewTest : public GalleryTest {
protected:
    // Brings the screen to the full-size view of tile 1. The seen mask must be set before the
    // call, because the gallery is entered in here. Without pictures the archive of full-size
    // images stays empty.
    void Open(bool withPictures) {
        std::vector<std::string> events;
        if (withPictures)
            for (int v = 0; v < 4; ++v) events.push_back(GalleryPictureNames[1][v].data());
        // Thumbnails are supplied for the seen variants alone, but the loop above supplies the
        // full-size picture of variant 2 as well, so skipping it must come from the seen mask.
        data.Make({GalleryThumbNames[1][0].data(), GalleryThumbNames[1][1].data(), GalleryThumbNames[1][3].data()},
                  events, {});
        game.Enter(0);
        game.Click(266 + 124 + 58, 78 + 42);
        // The click leads first to the view's set-up; the view itself is reached after the
        // transition has settled and one more frame has run.
        ASSERT_EQ(ExtrasState.subState, ExtrasViewInit);
        game.Settle();
        game.Frame();
        ASSERT_EQ(ExtrasState.subState, ExtrasView);
        game.Settle();
    }
    // The mask drops the top byte, so that the colour alone is compared.
    uint32_t ViewTexel() { return Texel(3, 10, 10) & 0xFFFFFF; }
    uint32_t Colour(int v) { return FixtureColour(GalleryPictureNames[1][v].data()); }
    void Advance(int button) {
        // One press is followed by two rounds of frame and settle, since changing a picture, like
        // opening the view, goes on for another frame after the first transition.
        MouseState.pressed[button] = 1;
        game.Frame();
        game.Settle();
        game.Frame();
        game.Settle();
    }
};

TEST_F(GalleryViewTest, ShowsTheSeenVariantsInOrderThenTheGalleryAgain) {
    SettingsBlock.cgSeen[1] = 0b1011;
    Open(true);
    // 0b1011 has bits 0, 1 and 3 set, which makes three pictures to step through.
    EXPECT_EQ(GalleryTile[1].seenCount, 3);
    EXPECT_EQ(ViewTexel(), Colour(0));
    EXPECT_EQ(Sprites[234].visible, 1);
    Advance(1);  // the right button advances like a click
    EXPECT_EQ(ExtrasState.subState, ExtrasView);
    EXPECT_EQ(ViewTexel(), Colour(1));
    Advance(0);
    // Goes from 1 straight to 3: variant 2 is in the archive but its bit is clear.
    EXPECT_EQ(ViewTexel(), Colour(3));
    EXPECT_EQ(GameState, StateOmake);
    // With no seen variant left, the same press that would advance leads back to the gallery.
    Advance(1);
    EXPECT_EQ(ExtrasState.subState, ExtrasGallery);
    EXPECT_EQ(Sprites[234].active, 0);
    EXPECT_EQ(GameState, StateOmake);
}

TEST_F(GalleryViewTest, ASeenVariantWithoutANameIsNotShown) {
    // Bit 5 is seen, but picture 1 names only variants 0-3.
    SettingsBlock.cgSeen[1] = 0b100001;
    data.Make({GalleryThumbNames[1][0].data()}, {GalleryPictureNames[1][0].data()}, {});
    game.Enter(0);
    game.Click(266 + 124 + 58, 78 + 42);
    game.Settle();
    game.Frame();
    game.Settle();
    // Two bits are set, but the count is 1, because the bit of a variant without a name is left
    // out.
    EXPECT_EQ(GalleryTile[1].seenCount, 1);
    MouseState.pressed[0] = 1;
    game.Frame();
    game.Settle();
    game.Frame();
    // A single press is enough to return, so the nameless variant does not take up an empty step.
    EXPECT_EQ(ExtrasState.subState, ExtrasGallery);
}

TEST_F(GalleryViewTest, APictureThatCannotBeFoundShowsBlack) {
    SettingsBlock.cgSeen[1] = 0b1011;
    Open(false);
    // The flag shows that the sprite is drawn as a plain rectangle; the pixel in the middle of the
    // 800 x 600 frame shows that it is black.
    EXPECT_NE(Sprites[234].flags & SpriteRect, 0u);
    EXPECT_EQ(BackPixel(400, 300), 0u);
}

}  // namespace
