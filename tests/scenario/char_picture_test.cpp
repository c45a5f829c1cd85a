/*
 * Plays short scripts of CharOn and CharOff lines frame by frame and checks where the character
 * pictures stand, how opaque they are and when the script's wait ends. Sprite 2 goes with
 * charImage[0] and sprite 3 with charImage[1]. A test loads its script with SceneScript and steps
 * it with SceneFrame; the frame that runs the opcode counts as frame 0, and effect lengths are cut
 * into 20 ms frames, so 100 ms make 5. A synchronised effect holds waitActive at 1 until it ends,
 * while a NOSYNC one lets the script go on and shows its progress in moveActive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/char_picture.h"
#include "scenario/interpreter.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/video_setup.h"

namespace {

// The fixture resets the scene once per test. Tests that loop over cases therefore repeat the
// reset in the loop (ScenarioInit, effectsOn, ClearSprite), or one case would start with the
// sprites of the one before.
class CharPictureTest : public ::testing::Test {
protected:
    void SetUp() override { SceneSetUp(); }
    void TearDown() override { SceneTearDown(); }
};

// Writes one script line, newline included, so calls can be joined with + into a longer script.
// Several effect keywords go into one string, separated by a plus sign, and their order matters
// for NOSYNC.
std::string On(const char* name, const char* position, const char* effects, int ms) {
    return std::string("CharOn name=\"") + name + "\" position=\"" + position + "\" effects=\"" + effects +
           "\" ms=" + std::to_string(ms) + "\n";
}
// A removal carries no name: it finds its character by position alone, and "BU_ALL" takes both.
std::string Off(const char* position, const char* effects, int ms) {
    return std::string("CharOff position=\"") + position + "\" effects=\"" + effects + "\" ms=" + std::to_string(ms) +
           "\n";
}

// The same path that CharPicturePath builds from "ch11101", which MaskNames checks; charImage
// holds the full path, not the script's short name.
constexpr const char kRio1[] = "PICTURE/CHAR/ch11101.bmp";

TEST_F(CharPictureTest, SlideInFromTheLeftEdge) {
    SceneScript(On("ch11101", "BU_L", "EF_LEFT", 100));
    SceneFrame();
    // Frame 0 only sets the slide up: the sprite is active at its start, -400, and has not moved
    // yet.
    EXPECT_EQ(Sprites[2].x, -400);
    EXPECT_EQ(Sprites[2].y, 300);
    EXPECT_STREQ(ScenarioState.charImage[0], kRio1);
    EXPECT_STREQ(ScenarioState.charMask[0], "PICTURE/CHAR/ch111a.bmp");
    EXPECT_EQ(ScenarioState.charPos[0], 1);
    // The cell number equals the sprite number. With a width of 400 and the pivot at 200, x is the
    // middle of the picture.
    EXPECT_EQ(Sprites[2].cell, 2);
    EXPECT_EQ(Cells[2].width, 400);
    EXPECT_EQ(Cells[2].pivotX, 200);
    // The way from -400 to 200 is 600, and 600 / 5 frames gives a step of 120.
    const double want[] = {-280, -160, -40, 80, 200};
    for (double x : want) {
        SceneFrame();
        EXPECT_EQ(Sprites[2].x, x);
        EXPECT_EQ(ScenarioState.waitActive, 1);
        EXPECT_EQ(ScenarioState.effectBusy, 1);
    }
    // The picture already stands at 200 after frame 5, but the wait is released one frame later.
    SceneFrame();  // frame 6
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.effectBusy, 0);
    EXPECT_EQ(Sprites[2].alpha, 255);
}

TEST_F(CharPictureTest, SameCharacterMovesWithEasing) {
    // Positions after frames 1 to 5 of a move from 200 to 600 in 80 ms, which is 4 frames. Linear
    // steps are 400 / 4 = 100. SP_SLOW takes steps of 160, 120, 80 and 40, SP_FAST the same steps
    // in reverse, and both still stand at 200 in frame 1, so they need a frame more.
    struct Case {
        const char* speed;
        double x[5];
    } cases[] = {
        {"SP_SLOW", {200, 360, 480, 560, 600}},
        {"SP_FAST", {200, 240, 320, 440, 600}},
        {"SP_LINE", {300, 400, 500, 600, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        for (int i = 0; i < 4; ++i) ClearSprite(i);
        // The first show has no length and starts no wait, yet the second one runs only in the
        // next frame, which is why a frame is stepped for each.
        SceneScript(On("ch11101", "BU_L", "", 0) + On("ch11101", "BU_R", c.speed, 80));
        SceneFrame();
        EXPECT_EQ(Sprites[2].x, 200);
        SceneFrame();  // frame 0 of the move
        EXPECT_EQ(Sprites[2].moveSameCharacter, 1);
        // Stays -1 if the wait never ends within the 8 frames, so the comparison below fails
        // instead of passing by accident.
        int ended = -1;
        for (int f = 1; f <= 8 && ended < 0; ++f) {
            SceneFrame();
            if (ScenarioState.waitActive == 0) {
                ended = f;
            } else if (f <= 5) {
                EXPECT_EQ(Sprites[2].x, c.x[f - 1]) << "frame " << f;
            }
        }
        // The linear move arrives a frame sooner: its step lands in frame 4.
        EXPECT_EQ(ended, std::strcmp(c.speed, "SP_LINE") == 0 ? 5 : 6);
        EXPECT_EQ(Sprites[2].x, 600);
        // The position code follows the character to its new place: 1 was "BU_L", 2 is "BU_R", and
        // 0 stands for "BU_C".
        EXPECT_EQ(ScenarioState.charPos[0], 2);
    }
}

TEST_F(CharPictureTest, AllLeaveAtTheSlowerOnesStep) {
    // With "BU_ALL" both sprites share one step, set by the longer way: from 600 to -200 is 800,
    // and 800 / 5 gives 160. The nearer sprite gets there in its third frame and must be held at
    // -200 while the wait goes on for the other.
    PlaceCharacter(2, 200, kRio1);
    PlaceCharacter(3, 600, "PICTURE/CHAR/ch22201.bmp");
    SceneScript(Off("BU_ALL", "EF_LEFT", 100));
    SceneFrame();
    const double a[] = {40, -120, -200, -200, -200};
    const double b[] = {440, 280, 120, -40, -200};
    for (int f = 0; f < 5; ++f) {
        SceneFrame();
        EXPECT_EQ(Sprites[2].x, a[f]) << f;
        EXPECT_EQ(Sprites[3].x, b[f]) << f;
        EXPECT_EQ(ScenarioState.waitActive, 1);
    }
    SceneFrame();  // frame 6
    EXPECT_EQ(ScenarioState.waitActive, 0);
    // The sprites are switched off and the image names emptied together. A name left behind would
    // make a later show take the slot for occupied.
    EXPECT_EQ(Sprites[2].active, 0);
    EXPECT_EQ(Sprites[3].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[0], "");
    EXPECT_STREQ(ScenarioState.charImage[1], "");
}

TEST_F(CharPictureTest, ExpressionChangeAfterSlideKeepsItsPlace) {
    SceneScript(On("ch11101", "BU_L", "EF_LEFT", 100));
    // The slide has to be over first, so that its target and step are left in the sprite when the
    // fade starts; the fade must not use them to move the picture.
    ASSERT_EQ(FramesUntilWaitEnds(20), 6);
    SceneScript(On("ch11102", "BU_L", "EF_FADE", 100));
    // Alpha rises by 255 / 5 = 51 a frame while x stays at 200.
    const int want[] = {51, 102, 153, 204, 255};
    for (int f = 0; f < 5; ++f) {
        SceneFrame();
        EXPECT_EQ(Sprites[2].x, 200) << f;
        EXPECT_EQ(Sprites[2].alpha, want[f]) << f;
        EXPECT_EQ(ScenarioState.waitActive, 1);
    }
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_STREQ(ScenarioState.charImage[0], "PICTURE/CHAR/ch11102.bmp");
}

TEST_F(CharPictureTest, NewCharacterFadesInWhereAnEasedOneStands) {
    SceneScript(On("ch11101", "BU_L", "EF_LEFT+SP_SLOW", 100));
    // One frame more than the linear slide of the same length, because an eased move stands still
    // in its first frame.
    ASSERT_EQ(FramesUntilWaitEnds(20), 7);
    SceneScript(On("ch22201", "BU_L", "EF_FADE", 100));
    // One second (50 frames) for A to fade out, then 5 for B to fade in.
    int ended = -1;
    // The limit of 70 frames leaves room past the expected 55. Sprite 2 is checked only while it
    // is active, since it is switched off once its fade is over.
    for (int f = 0; f < 70 && ended < 0; ++f) {
        SceneFrame();
        if (Sprites[2].active) {
            EXPECT_EQ(Sprites[2].x, 200) << f;
        }
        if (ScenarioState.waitActive == 0) ended = f;
    }
    EXPECT_EQ(ended, 55);
    EXPECT_EQ(Sprites[2].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[0], "");
    // The newcomer is another character, so it takes the free sprite 3 rather than the one it
    // drives out, and it stays there after sprite 2 is emptied.
    EXPECT_STREQ(ScenarioState.charImage[1], "PICTURE/CHAR/ch22201.bmp");
    EXPECT_EQ(Sprites[3].x, 200);
    EXPECT_EQ(Sprites[3].alpha, 255);
}

// The nine rows of the sprite choice, each shown at once at "BU_C".
TEST_F(CharPictureTest, SpriteTable) {
    const std::string P = "PICTURE/CHAR/ch11102.bmp";
    const std::string sameOther = "PICTURE/CHAR/ch11101.bmp";
    const std::string another = "PICTURE/CHAR/ch22201.bmp";
    const std::string another2 = "PICTURE/CHAR/ch33301.bmp";
    // Here a and b are the pictures in sprites 2 and 3 before the show, with an empty string for
    // no character; sprite is the one that must be used and same its moveSameCharacter flag
    // afterwards. The same character is looked for first, in either sprite, and only if there is
    // none does a free sprite serve, 2 before 3. With b holding ch11101, showing ch11102 thus
    // lands in sprite 3 although sprite 2 is free.
    struct Row {
        std::string a, b;
        int sprite;
        int same;
        std::string wantA, wantB;
    } rows[] = {
        {"", P, 3, 1, "", P},
        {"", "", 2, 0, P, ""},
        {"", another, 2, 0, P, another},
        {"", sameOther, 3, 1, "", P},
        {P, another, 2, 1, P, another},
        {sameOther, another, 2, 1, P, another},
        {another, P, 3, 1, another, P},
        {another, sameOther, 3, 1, another, P},
        {another, "", 3, 0, another, P},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.a + " | " + r.b);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        for (int i = 0; i < 4; ++i) ClearSprite(i);
        ClearAllCells();
        if (!r.a.empty()) PlaceCharacter(2, 200, r.a.c_str());
        if (!r.b.empty()) PlaceCharacter(3, 600, r.b.c_str());
        // Cleared again after the placing, so that a used cell below can only come from the show
        // itself.
        ClearAllCells();
        // A stale flag from an earlier picture must not survive a new character.
        Sprites[2].moveSameCharacter = Sprites[3].moveSameCharacter = 1;
        SceneScript(On("ch11102", "BU_C", "", 0));
        SceneFrame();
        // The placed characters stand at 200 and 600, so x = 400 proves that this sprite was the
        // one taken.
        EXPECT_EQ(Sprites[r.sprite].x, 400);
        EXPECT_EQ(Sprites[r.sprite].active, 1);
        EXPECT_EQ(Sprites[r.sprite].moveSameCharacter, r.same);
        EXPECT_STREQ(ScenarioState.charImage[0], r.wantA.c_str());
        EXPECT_STREQ(ScenarioState.charImage[1], r.wantB.c_str());
        // Only a new character's sprite gets its cell cut.
        EXPECT_EQ(Cells[r.sprite].used, r.same == 0 ? 1 : 0);
        EXPECT_EQ(ScenarioState.waitActive, 0);
    }
}

TEST(CharNames, MaskNames) {
    // A mask name is normally the first five characters plus "a", so one mask serves many
    // pictures: ch51112 gives ch511a. Names in ch511 and ch512 that end in 14 or 15 are the
    // exception and share the mask of number 14, so ch51115 gives ch51114a, while ch52115 follows
    // the normal rule. A name shorter than five characters is used whole: "ab" gives "aba".
    struct Case {
        const char* name;
        const char* mask;
    } cases[] = {
        {"ch51112", "PICTURE/CHAR/ch511a.bmp"},   {"ch51115", "PICTURE/CHAR/ch51114a.bmp"},
        {"ch51114", "PICTURE/CHAR/ch51114a.bmp"}, {"ch51215", "PICTURE/CHAR/ch51214a.bmp"},
        {"ch52113", "PICTURE/CHAR/ch521a.bmp"},   {"chs0003", "PICTURE/CHAR/chs00a.bmp"},
        {"ch51113", "PICTURE/CHAR/ch511a.bmp"},   {"ch5111x", "PICTURE/CHAR/ch511a.bmp"},
        {"ch52115", "PICTURE/CHAR/ch521a.bmp"},   {"ab", "PICTURE/CHAR/aba.bmp"},
    };
    for (const Case& c : cases) {
        char mask[64];
        CharMaskPath(c.name, mask, sizeof mask);
        EXPECT_STREQ(mask, c.mask) << c.name;
    }
    char picture[64];
    CharPicturePath("ch11101", picture, sizeof picture);
    EXPECT_STREQ(picture, kRio1);
    // The two names differ from their fifth character on and still count as one character; a
    // different fourth character, as in ch12101, makes another one.
    EXPECT_TRUE(SameCharacter("PICTURE/CHAR/ch11101.bmp", "PICTURE/CHAR/ch11999.bmp"));
    EXPECT_FALSE(SameCharacter("PICTURE/CHAR/ch11101.bmp", "PICTURE/CHAR/ch12101.bmp"));
}

TEST_F(CharPictureTest, ThirdCharacterReplacesTheOneAtItsPlace) {
    PlaceCharacter(2, 400, kRio1);
    PlaceCharacter(3, 200, "PICTURE/CHAR/ch22201.bmp");
    // Both sprites are taken by other characters, so the newcomer can only replace the one
    // standing at its own position, here sprite 2 at 400.
    SceneScript(On("ch33301", "BU_C", "EF_FADE", 100));
    SceneFrame();
    // The name and position change in the first frame, while the old picture is still fading out.
    // Until the new picture is loaded, charReplacePending tells the two phases apart.
    EXPECT_STREQ(ScenarioState.charImage[0], "PICTURE/CHAR/ch33301.bmp");
    EXPECT_EQ(ScenarioState.charPos[0], 0);
    EXPECT_EQ(ScenarioState.charReplacePending, 1);
    // One frame has been stepped already, so 1 is added to keep counting from frame 0.
    int ended = 1 + FramesUntilWaitEnds(20);
    // Five frames out, the load frame, five frames in, then the end.
    EXPECT_EQ(ended, 10);
    EXPECT_EQ(Sprites[2].x, 400);
    EXPECT_EQ(Sprites[2].alpha, 255);
    EXPECT_EQ(Sprites[3].x, 200);
    EXPECT_STREQ(ScenarioState.charImage[1], "PICTURE/CHAR/ch22201.bmp");
}

TEST_F(CharPictureTest, ThirdCharacterWithoutFadeStillArrives) {
    PlaceCharacter(2, 200, kRio1);
    PlaceCharacter(3, 600, "PICTURE/CHAR/ch22201.bmp");
    // A replacement takes the same 10 frames with EF_LEFT as with a fade, and it must end at its
    // place with full alpha.
    SceneScript(On("ch33301", "BU_R", "EF_LEFT", 100));
    EXPECT_EQ(FramesUntilWaitEnds(30), 10);
    EXPECT_EQ(Sprites[3].x, 600);
    EXPECT_EQ(Sprites[3].y, 300);
    EXPECT_EQ(Sprites[3].alpha, 255);
    // No character at the place: nothing changes and no wait starts.
    SceneScript(On("ch44401", "BU_C", "EF_FADE", 100));
    // The two characters now stand at 200 and 600, so the search for one at "BU_C" fails.
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_STREQ(ScenarioState.charImage[1], "PICTURE/CHAR/ch33301.bmp");
}

TEST_F(CharPictureTest, NoSyncLastStartsTheFadeWithoutAWait) {
    PlaceCharacter(3, 200, "PICTURE/CHAR/ch22201.bmp");
    // Sprite 2 is free and takes the newcomer, but sprite 3 stands at the same position. A
    // synchronised show would spend a second fading it out first.
    SceneScript(On("ch11101", "BU_L", "EF_FADE+NOSYNC", 100));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    // The character in the way goes at once, the new one fades in.
    EXPECT_EQ(Sprites[3].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[1], "");
    for (int f = 0; f < 5; ++f) SceneFrame();
    EXPECT_EQ(Sprites[2].alpha, 255);
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_EQ(Sprites[2].moveActive, 0);
}

TEST_F(CharPictureTest, NoSyncFirstIsNotArmed) {
    // NOSYNC takes effect only after the keyword it belongs to. Written first, it leaves the slide
    // synchronised, with the usual end in frame 6.
    SceneScript(On("ch11101", "BU_L", "NOSYNC+EF_LEFT", 100));
    EXPECT_EQ(FramesUntilWaitEnds(20), 6);
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_EQ(Sprites[2].moveActive, 0);
}

TEST_F(CharPictureTest, NoSyncSlideRunsInTheTween) {
    // The two empty waits give the script something to run after the show while the slide is still
    // under way.
    SceneScript(On("ch11101", "BU_L", "EF_LEFT+NOSYNC", 100) + "Wait ms=0\nWait ms=0\n");
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    // The tween moves it in the frame that started it, and the script runs on.
    EXPECT_EQ(Sprites[2].x, -280);
    // From -280, four more steps of 120 reach 200; after the fifth frame the movement must also be
    // switched off.
    for (int f = 0; f < 5; ++f) SceneFrame();
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_EQ(Sprites[2].moveActive, 0);
}

TEST_F(CharPictureTest, NewCharacterWithoutPlacingKeywordStandsAtOnce) {
    // SP_SLOW only chooses an easing. With no keyword that gives a starting place, a new character
    // has nowhere to move from and stands at 600 in frame 0.
    SceneScript(On("ch11101", "BU_R", "SP_SLOW", 100));
    SceneFrame();
    EXPECT_EQ(Sprites[2].active, 1);
    EXPECT_EQ(Sprites[2].x, 600);
    EXPECT_EQ(Sprites[2].y, 300);
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
}

TEST_F(CharPictureTest, FarPositionRemovalAfterResetFindsNothing) {
    // Only the background is on stage. The removal must come back without a match, and must not
    // take sprite 0 for the character it looks for.
    SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);
    SceneScript(Off("BU_LL", "EF_LEFT", 100));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[0].active, 1);
    EXPECT_EQ(Sprites[0].x, 400);
}

TEST_F(CharPictureTest, UnsyncedLeaverIsClearedWhileTheOtherComesIn) {
    PlaceCharacter(2, 200, kRio1);
    // B slides in slowly without a wait, then A leaves quickly without one.
    SceneScript(On("ch22201", "BU_R", "EF_RIGHT+NOSYNC", 400) + Off("BU_L", "EF_LEFT+NOSYNC", 100));
    // The leaver needs 5 frames and the newcomer 20, so after 10 frames one is gone and the other
    // is still moving. Clearing sprite 2 must not stop the movement of sprite 3.
    for (int f = 0; f < 10; ++f) SceneFrame();
    EXPECT_EQ(Sprites[2].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[0], "");
    EXPECT_EQ(Sprites[3].active, 1);
    EXPECT_EQ(Sprites[3].moveActive, 1);
    for (int f = 0; f < 15; ++f) SceneFrame();
    EXPECT_EQ(Sprites[3].x, 600);
    EXPECT_EQ(Sprites[3].moveActive, 0);
    EXPECT_STREQ(ScenarioState.charImage[1], "PICTURE/CHAR/ch22201.bmp");
}

// A show takes its sprite over from a removal that still runs without a
// wait: the picture stays, and only a removal that has itself arrived clears
// its sprite.
TEST_F(CharPictureTest, AShowOverAnUnsyncedLeaverKeepsThePicture) {
    constexpr const char kRio2[] = "PICTURE/CHAR/ch11102.bmp";
    constexpr const char kMio[] = "PICTURE/CHAR/ch22201.bmp";
    struct Case {
        const char* what;
        bool two;  // B leaves too, more slowly, and arrives after the show
        const char* name;
        const char* effects;
        int ms;
        const char* wantA;
    } cases[] = {
        {"another picture at once", false, "ch11102", "", 0, kRio2},
        {"another picture faded in", false, "ch11102", "EF_FADE", 100, kRio2},
        {"the same picture at once", false, "ch11101", "", 0, kRio1},
        {"the same picture slid back", false, "ch11101", "SP_LINE", 100, kRio1},
        {"at once while B leaves", true, "ch11102", "", 0, kRio2},
        {"faded in while B leaves", true, "ch11102", "EF_FADE", 100, kRio2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        for (int i = 0; i < 4; ++i) ClearSprite(i);
        PlaceCharacter(2, 200, kRio1);
        if (c.two) PlaceCharacter(3, 600, kMio);
        // The slower removal goes into the script first, so both leavers are under way when the
        // show takes sprite 2 over after the 200 ms wait, well before their second is up.
        std::string script = c.two ? Off("BU_R", "EF_RIGHT+NOSYNC", 1000) : "";
        script += Off("BU_L", "EF_LEFT+NOSYNC", 1000) + "Wait ms=200\n" + On(c.name, "BU_L", c.effects, c.ms);
        SceneScript(script);
        // Past every transition: the leavers' second, the show's length.
        for (int f = 0; f < 120; ++f) {
            // The fake clock moves by the 20 ms that a frame stands for. 120 frames make 2400 ms,
            // more than the 1000 + 200 + 100 ms the longest case could need one after the other.
            FakeAdvance(20);
            SceneFrame();
        }
        EXPECT_EQ(ScenarioState.waitActive, 0);
        EXPECT_EQ(Sprites[2].active, 1);
        // A removal that still believed it owned sprite 2 would hide it, move it on or empty its
        // name after the show had ended, so all of these are checked at the very end.
        EXPECT_EQ(Sprites[2].visible, 1);
        EXPECT_EQ(Sprites[2].x, 200);
        EXPECT_EQ(Sprites[2].y, 300);
        EXPECT_EQ(Sprites[2].alpha, 255);
        EXPECT_EQ(Sprites[2].moveActive, 0);
        EXPECT_STREQ(ScenarioState.charImage[0], c.wantA);
        // B's own removal ends as it would alone.
        EXPECT_EQ(Sprites[3].active, 0);
        EXPECT_STREQ(ScenarioState.charImage[1], "");
    }
}

TEST_F(CharPictureTest, SkipModeAndEffectsOffShowAtOnce) {
    for (int mode = 0; mode < 2; ++mode) {
        ScenarioInit();
        for (int i = 0; i < 4; ++i) ClearSprite(i);
        // Mode 0 tests skipping with effects on, mode 1 effects off with normal messages. Either
        // one alone must reduce a 1000 ms slide to a single frame.
        SettingsBlock.effectsOn = mode == 0 ? 1 : 0;
        if (mode == 0) ScenarioState.messageMode = MsgSkip;
        SceneScript(On("ch11101", "BU_R", "EF_LEFT", 1000));
        // Set again after loading each script, because the mode has to be in force in the frame
        // that runs the opcode.
        if (mode == 0) ScenarioState.messageMode = MsgSkip;
        SceneFrame();
        EXPECT_EQ(ScenarioState.waitActive, 0);
        EXPECT_EQ(Sprites[2].x, 600);
        SceneScript(Off("BU_R", "EF_RIGHT", 1000));
        if (mode == 0) ScenarioState.messageMode = MsgSkip;
        SceneFrame();
        EXPECT_EQ(ScenarioState.waitActive, 0);
        EXPECT_EQ(Sprites[2].active, 0);
        EXPECT_STREQ(ScenarioState.charImage[0], "");
    }
}

TEST_F(CharPictureTest, StaffRollRightIsFoundOnlyByAll) {
    SceneScript(On("ch11101", "BU_R", "", 0));
    ScenarioState.messageMode = MsgStaffRoll;
    SceneFrame();
    // In staff roll mode "BU_R" stands at 722 instead of 600, and a removal at "BU_R" does not
    // find a character there, so below it stays until "BU_ALL" takes it without comparing
    // positions.
    EXPECT_EQ(Sprites[2].x, 722);
    SceneScript(Off("BU_R", "EF_FADE", 100));
    ScenarioState.messageMode = MsgStaffRoll;
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[2].active, 1);
    SceneScript(Off("BU_ALL", "EF_FADE", 100));
    // A fade-out of 5 frames ends its wait in frame 5, one frame sooner than a slide of the same
    // length.
    EXPECT_EQ(FramesUntilWaitEnds(20), 5);
    EXPECT_EQ(Sprites[2].active, 0);
}

// Every wait of the character opcodes ends within its length (at least one
// frame) + 2 frames; a character in the way adds its one-second fade.  A
// movement without a wait is over in the same time.
TEST_F(CharPictureTest, EveryCombinationEndsInTime) {
    // Each keyword is paired with each other one and with itself, in both orders, so NOSYNC is
    // tried before and after every effect.
    const char* keys[] = {"", "EF_FADE", "EF_LEFT", "EF_RIGHT", "EF_DOWN", "SP_LINE",
                          "SP_SLOW", "SP_FAST", "NOSYNC", "_EF_FADE", "EF_SWAPR"};
    // 0, 1 and 10 ms are all shorter than a frame and must count as one; 5000 ms make 250 frames.
    const int lengths[] = {0, 1, 10, 100, 5000};
    enum Scene { NewOnEmpty, NewBesideA, NewOverA, SameMoved, SameInPlace, Third, OffOne, OffAll, SceneCount };
    int checked = 0;
    for (int scene = 0; scene < SceneCount; ++scene)
        for (const char* k1 : keys)
            for (const char* k2 : keys)
                for (int ms : lengths) {
                    // An empty second keyword adds no plus sign, but an empty first one leaves a
                    // leading plus, as in "+EF_FADE", so an empty part is tried as well.
                    std::string effects = std::string(k1) + (k2[0] ? "+" : "") + k2;
                    SCOPED_TRACE(std::to_string(scene) + " " + effects + " " + std::to_string(ms));
                    ScenarioInit();
                    SettingsBlock.effectsOn = 1;
                    // Clears more than the two character sprites, so nothing from the combination
                    // before can still be active.
                    for (int i = 0; i < 8; ++i) ClearSprite(i);
                    std::string script;
                    int extra = 0;
                    switch (scene) {
                        case NewOnEmpty: script = On("ch11101", "BU_L", effects.c_str(), ms); break;
                        case NewBesideA:
                            PlaceCharacter(2, 200, kRio1);
                            script = On("ch22201", "BU_R", effects.c_str(), ms);
                            break;
                        case NewOverA:
                            PlaceCharacter(2, 200, kRio1);
                            script = On("ch22201", "BU_L", effects.c_str(), ms);
                            extra = 50;
                            break;
                        case SameMoved:
                            PlaceCharacter(2, 200, kRio1);
                            script = On("ch11102", "BU_R", effects.c_str(), ms);
                            break;
                        case SameInPlace:
                            PlaceCharacter(2, 200, kRio1);
                            // The frame count is already past its length (9 of 5) and the step is
                            // not zero. A show that moves nothing must neither carry on with these
                            // values nor wait for them.
                            Sprites[2].moveStep = 120;  // left by an earlier slide
                            Sprites[2].moveDirection = 0;
                            Sprites[2].moveFrame = 9;
                            Sprites[2].moveFrames = 5;
                            Sprites[2].moveEasing = 1;
                            script = On("ch11101", "BU_L", effects.c_str(), ms);
                            break;
                        case Third:
                            PlaceCharacter(2, 200, kRio1);
                            PlaceCharacter(3, 600, "PICTURE/CHAR/ch22201.bmp");
                            script = On("ch33301", "BU_L", effects.c_str(), ms);
                            extra = std::max(1, ms / 20) + 1;  // the old one fades out first
                            break;
                        case OffOne:
                            PlaceCharacter(2, 200, kRio1);
                            script = Off("BU_L", effects.c_str(), ms);
                            break;
                        case OffAll:
                            PlaceCharacter(2, 200, kRio1);
                            PlaceCharacter(3, 600, "PICTURE/CHAR/ch22201.bmp");
                            script = Off("BU_ALL", effects.c_str(), ms);
                            break;
                    }
                    SceneScript(script);
                    // For 100 ms this allows 5 + 2 = 7 frames, which an eased slide uses in full;
                    // a character in the way raises it to 57 and a replacement to 13.
                    const int bound = std::max(1, ms / 20) + 2 + extra;
                    int ended = -1;
                    // Runs 5 frames past the bound, so an effect that ends late gives a frame
                    // number in the failure, and -1 is left for one that goes on longer still.
                    for (int f = 0; f <= bound + 5 && ended < 0; ++f) {
                        SceneFrame();
                        // With NOSYNC waitActive is 0 from the start, so the end of the movement
                        // has to be read from moveActive.
                        bool moving = Sprites[2].moveActive == 1 || Sprites[3].moveActive == 1;
                        if (ScenarioState.waitActive == 0 && !moving) ended = f;
                    }
                    EXPECT_GE(ended, 0);
                    EXPECT_LE(ended, bound);
                    // Whatever is shown stands still where it ended.
                    for (int s = 2; s <= 3; ++s)
                        if (Sprites[s].active) {
                            EXPECT_EQ(Sprites[s].x, Sprites[s].moveTargetX);
                            EXPECT_EQ(Sprites[s].y, Sprites[s].moveTargetY);
                        }
                    ++checked;
                }
    // Guards the loops themselves: 8 scenes, 11 x 11 keyword pairs and 5 lengths make 4840 runs.
    EXPECT_EQ(checked, 8 * 11 * 11 * 5);
}

// The real picture in the frame: an immediate character at "BU_L" over the
// background.
TEST_F(CharPictureTest, HeadlessFrameShowsTheCharacter) {
    ScratchDir dir;
    std::vector<KitRgb> px(400 * 600, KitRgb{10, 200, 30});
    std::vector<uint8_t> levels(400 * 600, 255);
    std::vector<ArchiveIndexEntry> rows =
        MakeArchive("PICTURE/CHAR/ch.vrk", {kRio1, "PICTURE/CHAR/ch111a.bmp"},
                    {MakeBmp24(400, 600, px.data()), MakeGreyMask(400, 600, levels.data())});
    // This check returns from the test on failure, so it stands before CharIndex is redirected.
    ASSERT_EQ(rows.size(), 2u);
    // CharIndex is global and is about to point into the local vector rows. It has to be put back
    // before rows goes out of scope, or later tests would read freed memory.
    const ArchiveIndex saved = CharIndex;
    CharIndex = {rows.data(), static_cast<int32_t>(rows.size())};
    SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);
    SceneScript(On("ch11101", "BU_L", "EF_LEFT", 0));
    SceneFrame();
    VideoRenderBuilt();
    CharIndex = saved;
    EXPECT_EQ(Sprites[2].x, 200);
    // 0x0AC81E is the picture's colour 10, 200, 30 in hex. The picture covers x from 0 to 400, so
    // both the middle and the corner at 10, 10 show it, while 600 lies outside and shows the
    // background.
    EXPECT_EQ(BackPixel(200, 300) & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(BackPixel(10, 10) & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(BackPixel(600, 300) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(TextureSlots[3].kind, 3);
}

// A picture whose mask is not in the index (or that is not there itself)
// loads nothing: the slot keeps what it held.
TEST_F(CharPictureTest, MissingMaskLoadsNothing) {
    ScratchDir dir;
    std::vector<KitRgb> px(400 * 600, KitRgb{10, 200, 30});
    // The archive has the picture ch11101 without its mask, and nothing at all for ch99901, so the
    // two shows fail in two different ways.
    std::vector<ArchiveIndexEntry> rows = MakeArchive("PICTURE/CHAR/ch.vrk", {kRio1}, {MakeBmp24(400, 600, px.data())});
    const ArchiveIndex saved = CharIndex;
    CharIndex = {rows.data(), static_cast<int32_t>(rows.size())};
    SceneScript(On("ch11101", "BU_L", "", 0) + On("ch99901", "BU_R", "", 0));
    SceneFrame();
    SceneFrame();
    CharIndex = saved;
    // Columns 10 and 410 lie on either side of a 400 wide picture, so a partial load in either
    // place would show.
    EXPECT_EQ(Texel(3, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(Texel(3, 410, 10), 0xFFFF0000u);
    EXPECT_EQ(TextureSlots[3].restoreCount, 0);
    // Placing does not depend on loading: both sprites take their positions even though no picture
    // came in.
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_EQ(Sprites[3].x, 600);
}

}  // namespace
