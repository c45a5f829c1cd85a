/*
 * Runs the CharShakeX and CharShakeY opcodes frame by frame and checks the path, the wait and the
 * return home of a swaying sprite. A swing has four legs: out, back, out to the other side and
 * back. The length in 20 ms frames is divided by four times the swing count to get swayLegFrames,
 * which is never below 1. A synchronised sway keeps waitActive set and names its sprite in
 * swaySprite; a NOSYNC one runs by itself until swayNoSync returns to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "screens/sys_data.h"
#include "tests/support/scene_fixture.h"

namespace {

class CharSwayTest : public ::testing::Test {
protected:
    void SetUp() override { SceneSetUp(); }
    void TearDown() override { SceneTearDown(); }
};

// The swing count is passed as text, because the script writes it as a star and a number and some
// tests need malformed ones.
std::string Shake(const char* op, const char* position, int distance, const char* repeat, int ms, const char* speed) {
    return std::string(op) + " position=\"" + position + "\" distance=" + std::to_string(distance) + " repeat=\"" +
           repeat + "\" ms=" + std::to_string(ms) + " speed=\"" + speed + "\"\n";
}

TEST_F(CharSwayTest, LinearSwayOfTheLeftCharacter) {
    PlaceCharacter(2, 200, "PICTURE/CHAR/ch11101.bmp");
    PlaceCharacter(3, 600, "PICTURE/CHAR/ch22201.bmp");
    // 320 ms make 16 frames, or 4 for each leg, and 10 / 4 gives a step of 2.5. The first leg goes
    // to the left.
    SceneScript(Shake("CharShakeX", "BU_L", 10, "", 320, "SP_LINE"));
    SceneFrame();
    EXPECT_EQ(ScenarioState.swaySprite, 2);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    EXPECT_EQ(ScenarioState.waitKind, 5);
    // Four legs of four frames; the centre is reached again in frame 17.
    const double want[] = {200, 197.5, 195, 192.5, 190, 192.5, 195, 197.5, 200,
                           202.5, 205, 207.5, 210, 207.5, 205, 202.5, 200};
    for (double x : want) {
        SceneFrame();
        EXPECT_EQ(Sprites[2].x, x);
        EXPECT_EQ(Sprites[2].y, 300);
        EXPECT_EQ(ScenarioState.effectBusy, 1);
    }
    // The length (16 frames) plus the final leg (4), ended in frame 21.
    int ended = 18 + FramesUntilWaitEnds(10);
    EXPECT_EQ(ended, 21);
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_EQ(ScenarioState.effectBusy, 0);
    EXPECT_EQ(Sprites[3].x, 600);
}

// A swing count so large that four legs a swing leave no whole frame: one
// frame a leg, the sway ends with its length and the picture at home.
TEST_F(CharSwayTest, AHugeSwingCountGivesOneFrameLegs) {
    // Multiplied by 4, the first three no longer fit a signed 32-bit integer (536870912 x 4 is
    // 2147483648), and the last is too large even before that. None of them may lead to a division
    // by zero or a negative leg.
    for (const char* repeat : {"*536870912", "*1073741824", "*2147483647", "*99999999999"}) {
        SCOPED_TRACE(repeat);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        PlaceCharacter(2, 200, "PICTURE/CHAR/ch11101.bmp");
        SceneScript(Shake("CharShakeX", "BU_L", 10, repeat, 320, "SP_LINE"));
        SceneFrame();
        EXPECT_EQ(Sprites[2].swayLegFrames, 1);
        // 16 one-frame legs, the frame that adds the final leg, that leg, the end.
        EXPECT_EQ(FramesUntilWaitEnds(40), 18);
        EXPECT_EQ(Sprites[2].x, 200);
    }
}

TEST_F(CharSwayTest, NoSyncSwaysWithoutAWait) {
    PlaceCharacter(3, 600, "PICTURE/CHAR/ch22201.bmp");
    // 16 frames over 2 swings of 4 legs give 2 frames a leg.
    SceneScript(Shake("CharShakeY", "BU_R", 8, "*2", 320, "SP_SLOW+NOSYNC"));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[3].swayNoSync, 1);
    EXPECT_EQ(Sprites[3].swayRepeat, 2);
    EXPECT_EQ(Sprites[3].swayLegFrames, 2);
    // Records that y left 300 at some point; without it a sway that did nothing would pass the
    // final check too.
    bool moved = false;
    for (int f = 0; f < 30 && Sprites[3].swayNoSync == 1; ++f) {
        SceneFrame();
        if (Sprites[3].y != 300) moved = true;
        EXPECT_EQ(Sprites[3].x, 600);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(Sprites[3].swayNoSync, 0);
    EXPECT_EQ(Sprites[3].y, 300);
}

TEST_F(CharSwayTest, BackgroundSwaysOnlySynchronised) {
    SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);
    // For a sway "BU_ALL" means the background, sprite 0, and not the two characters. With NOSYNC
    // the opcode leaves it alone.
    SceneScript(Shake("CharShakeX", "BU_ALL", 5, "", 200, "NOSYNC"));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[0].swayNoSync, 0);
    SceneFrame();
    EXPECT_EQ(Sprites[0].x, 400);
    // A later sway of the background still waits and moves it.
    SceneScript(Shake("CharShakeX", "BU_ALL", 5, "", 200, ""));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 1);
    // Two frames are needed, as a sway still stands at its centre in the first one.
    SceneFrame();
    SceneFrame();
    EXPECT_LT(Sprites[0].x, 400);
    EXPECT_GE(FramesUntilWaitEnds(20), 0);
    EXPECT_EQ(Sprites[0].x, 400);
}

TEST_F(CharSwayTest, RepeatField) {
    struct Case {
        const char* repeat;
        int swings;
    } cases[] = {{"*3", 3}, {"* 2", 2}, {"", 1}, {"x", 1}, {"*0", 1}, {"*-2", 1}, {"*", 1}};
    // Only a star followed by a positive number counts, with a blank allowed between them;
    // anything else means one swing. 480 ms make 24 frames, which 1, 2 and 3 swings divide evenly
    // into legs of 6, 3 and 2.
    for (const Case& c : cases) {
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        PlaceCharacter(2, 400, "PICTURE/CHAR/ch11101.bmp");
        SceneScript(Shake("CharShakeX", "BU_C", 4, c.repeat, 480, ""));
        SceneFrame();
        EXPECT_EQ(Sprites[2].swayRepeat, c.swings) << c.repeat;
        EXPECT_EQ(Sprites[2].swayLegFrames, 24 / (4 * c.swings)) << c.repeat;
        int ended = FramesUntilWaitEnds(60);
        EXPECT_GE(ended, 0) << c.repeat;
        EXPECT_EQ(Sprites[2].x, 400);
    }
}

TEST_F(CharSwayTest, ShortLengthsEnd) {
    // Five swings have 20 legs, but even 79 ms give only 3 frames, so the division yields 0 and
    // the leg has to be raised to 1. For 79 ms the bound is then 3 + 1 + 2 = 6.
    for (int ms : {0, 1, 19, 20, 79}) {
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        PlaceCharacter(2, 200, "PICTURE/CHAR/ch11101.bmp");
        SceneScript(Shake("CharShakeX", "BU_L", 30, "*5", ms, "SP_FAST"));
        SceneFrame();
        EXPECT_GE(Sprites[2].swayLegFrames, 1);
        int ended = FramesUntilWaitEnds(10);
        EXPECT_GE(ended, 0) << ms;
        // The length, one more leg for the way home, and the frame that ends it.
        EXPECT_LE(ended, ms / 20 + Sprites[2].swayLegFrames + 2) << ms;
        EXPECT_EQ(Sprites[2].x, 200);
    }
}

TEST_F(CharSwayTest, SkipModeDoesNothingAndStaffRollRightIsNotFound) {
    PlaceCharacter(2, 200, "PICTURE/CHAR/ch11101.bmp");
    SceneScript(Shake("CharShakeX", "BU_L", 10, "", 320, ""));
    ScenarioState.messageMode = MsgSkip;
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.swaySprite, 0);
    // No sway was prepared at all, so nothing is left to start moving once the mode goes back to
    // normal.
    EXPECT_EQ(Sprites[2].swayFrames, 0);
    ScenarioState.messageMode = MsgNormal;
    // 722 is where staff roll mode stands a character at "BU_R"; the sway searches at 600 and
    // finds nobody.
    PlaceCharacter(3, 722, "PICTURE/CHAR/ch22201.bmp");
    SceneScript(Shake("CharShakeX", "BU_R", 10, "", 320, ""));
    SceneFrame();
    EXPECT_EQ(ScenarioState.swaySprite, 0);
    EXPECT_EQ(Sprites[3].x, 722);
}

}  // namespace
