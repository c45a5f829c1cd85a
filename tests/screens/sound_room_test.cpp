// The sound room: its key table, the hit areas of the track titles and the
// buttons, and what playing, replaying and stopping leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/screen_helpers.h"
#include "screens/logo_title.h"
#include "screens/omake.h"
#include "screens/sound_room.h"
#include "tests/support/extras_fixture.h"
#include "tests/support/extras_setup.h"
#include "tests/support/video_setup.h"

namespace {

constexpr uint8_t U = DIK_UP, D = DIK_DOWN, L = DIK_LEFT, R = DIK_RIGHT;
// A y inside each of the ten rows, then the first x past each title in the left and the right
// column. The ends differ because the clickable width follows each title: in row 2 the left title
// ends at 431 and the right one at 717.
constexpr int32_t kRowMid[10] = {110, 145, 178, 212, 245, 280, 312, 345, 380, 411};
constexpr int32_t kLeftEnd[10] = {465, 475, 432, 424, 464, 465, 455, 354, 419, 378};
constexpr int32_t kRightEnd[10] = {702, 687, 718, 712, 707, 665, 763, 734, 749, 649};

// Items 0 to 9 are the left column, 10 to 19 the right, and 20 and 21 the pair below them. Left
// and right swap columns within a row (3 to 13 and back), while up and down run through the pair:
// 9 down gives 20, and 20 down wraps to 0.
TEST(SoundRoomKeys, EveryRowOfTheKeyTable) {
    struct Case {
        int32_t from;
        uint8_t key;
        int32_t to;
    };
    std::vector<Case> cases = {
        {0, U, 20},  {5, U, 4},   {10, U, 21}, {15, U, 14}, {20, U, 9},   {21, U, 19},
        {9, D, 20},  {5, D, 6},   {19, D, 21}, {15, D, 16}, {20, D, 0},   {21, D, 10},
        {3, L, 13},  {13, L, 3},  {20, L, 21}, {21, L, 20}, {3, R, 13},   {13, R, 3},
        {20, R, 21}, {21, R, 20}, {0, L, 10},  {19, R, 9},
    };
    for (uint8_t k : {U, D, L, R}) cases.push_back({-1, k, 0});  // none selects the first track
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        EXPECT_EQ(SoundRoomKeyTarget(c.from, c.key), c.to);
    }
}

// Hits on both sides of each border, since an area one pixel too wide would pass a test of its
// middle. For row 0 the left title takes x 271 to 464 and the right one starts at 545; y 125 is
// its last line.
TEST(SoundRoomHits, TheTitlesAndButtonsEndWhereTheyEnd) {
    EXPECT_EQ(SoundRoomItemAt(464, 100), 0);
    EXPECT_EQ(SoundRoomItemAt(465, 100), -1);
    EXPECT_EQ(SoundRoomItemAt(545, 100), 10);
    EXPECT_EQ(SoundRoomItemAt(544, 100), -1);
    EXPECT_EQ(SoundRoomItemAt(270, 100), -1);
    EXPECT_EQ(SoundRoomItemAt(271, 100), 0);
    EXPECT_EQ(SoundRoomItemAt(300, 98), -1);
    EXPECT_EQ(SoundRoomItemAt(300, 126), -1);
    EXPECT_EQ(SoundRoomItemAt(300, 125), 0);
    // One pixel before the end hits and the end itself misses. A right-hand title is numbered 10
    // plus its row, so x 717 in row 2 gives 12.
    for (int32_t r = 0; r < 10; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(SoundRoomItemAt(kLeftEnd[r] - 1, kRowMid[r]), r);
        EXPECT_EQ(SoundRoomItemAt(kLeftEnd[r], kRowMid[r]), -1);
        EXPECT_EQ(SoundRoomItemAt(kRightEnd[r] - 1, kRowMid[r]), 10 + r);
        EXPECT_EQ(SoundRoomItemAt(kRightEnd[r], kRowMid[r]), -1);
    }
    // Opposite corners of the replay button, both inside: x 414 to 462, y 514 to 555. The misses
    // below step one pixel past each side.
    EXPECT_EQ(SoundRoomItemAt(414, 514), SoundRoomReplay);
    EXPECT_EQ(SoundRoomItemAt(462, 555), SoundRoomReplay);
    EXPECT_EQ(SoundRoomItemAt(413, 520), -1);
    EXPECT_EQ(SoundRoomItemAt(463, 520), -1);
    EXPECT_EQ(SoundRoomItemAt(550, 520), SoundRoomStop);
    EXPECT_EQ(SoundRoomItemAt(597, 520), SoundRoomStop);
    EXPECT_EQ(SoundRoomItemAt(598, 520), -1);
    EXPECT_EQ(SoundRoomItemAt(420, 513), -1);
    EXPECT_EQ(SoundRoomItemAt(420, 556), -1);
}

// Starts each test inside the sound room, over an archive that lacks one track. The scratch folder
// is declared first, so it is constructed before the harness and the data and destroyed after
// them.
class SoundRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> tracks;
        for (int i = 0; i < kSoundRoomTrackCount; ++i)
            if (i != 2) tracks.push_back(SoundRoomTracks[i].data());  // track 2 is missing
        data.Make({}, {}, tracks);
        game.Enter(0);
        game.Click(100, 200);
        // The sub-screen is checked only after one more frame following the click on the side
        // menu.
        game.Frame();
        ASSERT_EQ(ExtrasState.subState, ExtrasSoundRoom);
    }
    ScratchDir dir;
    ExtrasHarness game;
    ExtrasFixture data;
};

// Track t has its marker in sprite 76 + t, so track 1 uses sprite 77. Cell 122 is the plain
// highlight under the pointer, cell 123 the mark of the playing track.
TEST_F(SoundRoomTest, ATrackPlaysAndIsMarkedUntilStopped) {
    game.MoveTo(300, 145);  // track 1
    game.Frame();
    EXPECT_EQ(ExtrasState.item, 1);
    EXPECT_EQ(Sprites[77].visible, 1);
    EXPECT_EQ(Sprites[77].cell, 122);
    MouseState.pressed[0] = 1;
    game.Frame();
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm002.ogg");
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 1);
    EXPECT_EQ(SoundRoomPlaying, 1);
    EXPECT_EQ(SoundRoomTrack, 1);
    // This point lies on track 11, in the same row, so the selection really moves away while the
    // mark of track 1 stays.
    game.MoveTo(600, 145);  // elsewhere: the playing marker stays
    game.Frame();
    EXPECT_EQ(Sprites[77].visible, 1);
    EXPECT_EQ(Sprites[77].cell, 123);
    game.Click(570, 530);  // stop
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 0);
    EXPECT_EQ(SoundRoomPlaying, 0);
    EXPECT_EQ(CurrentBgmName[0], 0);
    EXPECT_EQ(Sprites[77].visible, 0);
}

TEST_F(SoundRoomTest, AMissingTrackLeavesNothingPlayingOrToRestart) {
    // Something must be playing first, so that the failed start is seen to end it too, not merely
    // to start nothing.
    game.Click(300, 110);  // track 0
    ASSERT_EQ(SoundRoomPlaying, 1);
    game.Click(300, 178);  // track 2, not in the archive
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 0);
    EXPECT_EQ(CurrentBgmName[0], 0);
    EXPECT_EQ(SoundRoomPlaying, 0);
    EXPECT_EQ(Sprites[76].cell, 122);
}

TEST_F(SoundRoomTest, AfterAnotherSubScreenTheMusicPlaysOnButTheReplayButtonStartsTheFirstTrack) {
    // File numbers run one ahead of track indices: track 13 is bgm014.ogg.
    game.Click(600, 212);  // track 13
    ASSERT_EQ(SoundRoomTrack, 13);
    game.Click(100, 150);  // gallery
    game.Frame();
    game.Click(100, 200);  // back to the sound room
    game.Frame();
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 1);
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm014.ogg");
    game.MoveTo(600, 300);
    game.Frame();
    // No row carries the playing cell 123, although track 13 is still sounding: the music outlives
    // the visit, its mark does not.
    for (int32_t s = 76; s < 96; ++s) EXPECT_EQ(Sprites[s].cell, 122);
    game.Click(430, 530);  // replay
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm001.ogg");
    EXPECT_EQ(SoundRoomTrack, 0);
}

TEST_F(SoundRoomTest, TheKeysDriveTheSelectionAndDecide) {
    game.MoveTo(600, 480);  // over the room, on nothing
    game.Frame();
    ASSERT_EQ(ExtrasState.item, -1);
    game.Key(DIK_DOWN);  // none selects the first track
    EXPECT_EQ(ExtrasState.item, 0);
    game.Key(DIK_DOWN);
    EXPECT_EQ(ExtrasState.keyboardMode, 1);
    EXPECT_EQ(ExtrasState.item, 1);
    EXPECT_EQ(Sprites[77].visible, 1);
    // The keys carry the pointer along, and the hit test at its new place has to name the item the
    // keys chose.
    int x, y;
    PlatformGetCursorPos(&x, &y);
    EXPECT_EQ(SoundRoomItemAt(x, y), 1);
    // Right goes from track 1 to 11 in the other column, which Z then plays as bgm012.ogg.
    game.Key(DIK_RIGHT);
    game.Key(DIK_Z);
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm012.ogg");
    game.Key(DIK_BACK);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
    EXPECT_EQ(ExtrasState.item, EntrySoundRoom);
    // A frame without any key must not hand the focus back to the pointer.
    game.Frame();
    EXPECT_EQ(ExtrasState.keyboardMode, 1);
    EXPECT_EQ(ExtrasState.sideMenuFocus, 1);
}

TEST_F(SoundRoomTest, StoppedMusicDoesNotComeBackAfterAScreenModeChange) {
    PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628);
    game.Click(300, 110);
    // A playing track comes back...
    game.Key(DIK_F2);
    game.Frame();
    ASSERT_EQ(SoundSlots[SlotBgm].loaded, 1);
    ASSERT_STREQ(CurrentBgmName, "SOUND/BGM/bgm001.ogg");
    // ...a stopped one does not.
    game.Click(570, 530);
    // Without this check, a stop click that missed its button would be mistaken for music coming
    // back.
    ASSERT_EQ(SoundSlots[SlotBgm].loaded, 0);
    game.Key(DIK_F2);
    game.Frame();
    EXPECT_EQ(SoundSlots[SlotBgm].loaded, 0);
}

}  // namespace

namespace {

// Peak of the next frames the output device mixes.
int PeakOfNextFrames(uint32_t frames) {
    // Two samples per frame, left and right. A failed step returns -1, which fails the silence
    // check as well as the loudness check.
    std::vector<int16_t> out(frames * 2);
    if (AudioNullStep(frames, out.data()) != 1) return -1;
    int peak = 0;
    // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
    for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST_F(SoundRoomTest, ThePanelStandsATrackIsHeardAndTheRightButtonLeaves) {
    // The panel covers x 259 to 778 and y 99 to 426, 520 by 328 pixels; its first and last corner
    // are read along with pixels just outside.
    EXPECT_EQ(BackPixel(259, 99), kSheet1Colour);
    EXPECT_EQ(BackPixel(258, 200), kBackdropColour);
    EXPECT_EQ(BackPixel(300, 98), kBackdropColour);
    EXPECT_EQ(BackPixel(778, 426), kSheet1Colour);
    EXPECT_EQ(BackPixel(779, 426), kBackdropColour);
    // Silence first, so that the peak after the click can only come from the track.
    EXPECT_EQ(PeakOfNextFrames(2205), 0);
    game.Click(300, 110);  // track 0
    ASSERT_EQ(SoundRoomPlaying, 1);
    EXPECT_GT(PeakOfNextFrames(2205), 1000);
    // Cleared so that the 3 found afterwards must have been set on leaving.
    TitleSelection = 0;
    game.Click(600, 300, 1);
    EXPECT_EQ(GameState, StateTitleInit);
    EXPECT_EQ(TitleSelection, 3);
}

}  // namespace
