/*
 * Checks how pictures move: the conversion of times to frames, the parsing of effect keywords,
 * slides and sways. The tests run no script; they fill in the motion fields of a sprite by hand
 * and count calls, each call of a step or update function standing for one frame. The single-step
 * tests use a local SpriteRecord, while the updater tests work on the global Sprites table and on
 * ScenarioState.charImage, which the fixture resets around each test. A slide is stepped until it
 * lies on its target, and its arrival is acted on in a later call.
 */
#include "scenario/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/draw_thread.h"
#include "runtime/sprite.h"
#include "scenario/interpreter.h"

namespace {

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScenarioInit();
        for (int i = 0; i < 8; ++i) ClearSprite(i);
        // 50 frames a second make 20 ms a frame, which keeps the expected frame counts whole.
        DrawFps = 50;
    }
    void TearDown() override {
        for (int i = 0; i < 8; ++i) ClearSprite(i);
        ScenarioInit();
        DrawFps = 0;
    }
};

// Both divisions drop the remainder: at 75 frames a second a frame is 1000 / 75 = 13 ms and a
// second is 1000 / 13 = 76 frames; at 60 it is 16 ms and 62 frames. Negative times give 0, and a
// move gets at least one frame.
TEST_F(MotionTest, LengthsInFrames) {
    EXPECT_EQ(MsToFrames(100), 5);
    EXPECT_EQ(MsToFrames(19), 0);
    EXPECT_EQ(MsToFrames(-40), 0);
    EXPECT_EQ(MsToMoveFrames(1), 1);
    DrawFps = 75;  // 13 ms a frame
    EXPECT_EQ(MsToFrames(1000), 76);
    DrawFps = 0;  // not measured yet: 60 a second
    EXPECT_EQ(MsToFrames(1000), 62);
}

// The field is split at the "+" and each side gives one keyword. An empty side or an unknown word
// gives -1, and a known word with an extra letter counts as unknown.
TEST_F(MotionTest, EffectKeywordPairs) {
    struct Case {
        const char* field;
        int first, second;
    } cases[] = {
        {"EF_LEFT", KwLeft, -1},
        {"EF_LEFT+SP_SLOW", KwLeft, KwSlow},
        {"EF_LEFT+SP_SLOW,NOSYNC", KwLeft, KwNoSync},  // only the last token counts
        {"EF_FADE + \tSP_FAST ", KwFade, KwFast},
        {"NOSYNC+", KwNoSync, -1},
        {"+EF_FADE", -1, KwFade},
        {"EF_LEFTX+SP_LINEY", -1, -1},
        {"", -1, -1},
        {"\x82\x2B+EF_DOWN", -1, KwDown},  // a "+" inside a two-byte character is not one
        {"EF_UP+TRANS_CIRCLE_OPEN", KwUp, KwTransCircleOpen},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> script(kScriptHeaderSize, 0);
        // Fills the rest of the 24-byte field with zeros, so a short text ends before the field
        // does.
        for (size_t i = 0; i < 24; ++i) script.push_back(i < std::strlen(c.field) ? c.field[i] : 0);
        SetScriptBytes(script.data(), script.size());
        int32_t k[2];
        ReadEffectKeywords(kScriptHeaderSize, 24, k);
        EXPECT_EQ(k[0], c.first) << c.field;
        EXPECT_EQ(k[1], c.second) << c.field;
    }
    // A field that fills its width is read whole.
    std::vector<uint8_t> script(kScriptHeaderSize, 0);
    // Exactly 24 characters with no closing zero. The "Z" put behind it would turn the last word
    // into an unknown one if the reader went a single byte too far.
    const char full[] = "SP_SLOW+ xxxxxxx EF_DOWN";
    script.insert(script.end(), full, full + 24);
    script.push_back('Z');
    SetScriptBytes(script.data(), script.size());
    int32_t k[2];
    ReadEffectKeywords(kScriptHeaderSize, 24, k);
    EXPECT_EQ(k[0], KwSlow);
    EXPECT_EQ(k[1], KwDown);
}

TEST_F(MotionTest, EasedFractions) {
    // Tenths of the way after each frame of a four-frame move. Easing out covers 4, 3, 2 and 1
    // tenths, easing in the reverse: after two frames from 100 to 200 the picture is at 170 or at
    // 130.
    const double out[] = {0, 4, 7, 9, 10, 10, 10};
    const double in[] = {0, 1, 3, 6, 10, 10, 10};
    for (int g = 0; g <= 6; ++g) {
        // Past the end the picture stays at the target.
        EXPECT_EQ(EasedPosition(EaseOut, 100, 200, g, 4), 100 + out[g] * 10) << g;
        EXPECT_EQ(EasedPosition(EaseIn, 100, 200, g, 4), 100 + in[g] * 10) << g;
    }
    // A length under one frame is one frame, not 0/0.
    EXPECT_EQ(EasedPosition(EaseOut, 0, 50, 0, 0), 0);
    EXPECT_EQ(EasedPosition(EaseOut, 0, 50, 1, 0), 50);
    // Lands exactly on a target whose distance is not whole.
    EXPECT_EQ(EasedPosition(EaseIn, 197.3, 0.1, 7, 7), 0.1);
}

TEST_F(MotionTest, LinearLandsOnTheTarget) {
    SpriteRecord s{};
    s.x = 0;
    s.moveTargetX = 1;
    s.moveDirection = 0;
    s.moveEasing = EaseLinear;
    s.moveStep = 0.3;
    // Four steps of 0.3 would reach 1.2, so the last one has to be cut short at the target.
    for (int i = 0; i < 4; ++i) StepMove(s, MoveEntry);
    EXPECT_EQ(s.x, 1.0);
    // Exit test, leaving toward the right edge.
    s.x = 600;
    s.moveTargetX = 1000;
    s.moveDirection = 1;
    s.moveStep = 150;
    StepMove(s, MoveExit);
    StepMove(s, MoveExit);
    EXPECT_EQ(s.x, 900);
    // From 900 a full step would give 1050; the move ends at 1000 instead.
    StepMove(s, MoveExit);
    EXPECT_EQ(s.x, 1000);
}

TEST_F(MotionTest, StaleStepLandsInsteadOfRunningAway) {
    // Steps that can never reach the target: already there, zero, pointing away, or not a number.
    // Each has to land in a single call. NaN is a case of its own, because every ordered
    // comparison with it is false.
    struct Case {
        double x, target, step;
    } cases[] = {{200, 200, 120}, {200, 400, 0}, {200, 400, -50}, {200, 100, 10}, {200, 400, NAN}};
    for (const Case& c : cases) {
        SpriteRecord s{};
        s.x = c.x;
        s.y = 300;
        s.moveTargetX = c.target;
        s.moveTargetY = 300;
        s.moveDirection = 1;
        s.moveEasing = EaseLinear;
        s.moveStep = c.step;
        StepMove(s, MoveEntry);
        EXPECT_EQ(s.x, c.target) << c.x << " " << c.target << " " << c.step;
        EXPECT_TRUE(MoveArrived(s));
    }
}

TEST_F(MotionTest, ArrivalIsSeenTheFrameAfterAndNotWhileFading) {
    SpriteRecord s{};
    s.x = 0;
    s.y = 300;
    s.moveTargetX = 100;
    s.moveTargetY = 300;
    s.moveDirection = 0;
    s.moveStep = 100;
    EXPECT_FALSE(MoveArrived(s));
    StepMove(s, MoveEntry);
    EXPECT_TRUE(MoveArrived(s));
    // A picture that has reached its place but is still fading doesn't count as arrived, so
    // nothing waiting on it goes on early.
    s.alphaFadeActive = 1;
    EXPECT_FALSE(MoveArrived(s));
}

TEST_F(MotionTest, OtherCoordinateJoinsItsTarget) {
    SpriteRecord s{};
    s.x = 0;
    s.y = 0;
    s.moveTargetX = 400;
    s.moveTargetY = 300;
    s.moveDirection = 0;
    s.moveStep = 400;
    // Only x has a distance to step through; y is put on its target by the same call, so a
    // difference there can't hold up the arrival.
    StepMove(s, MoveEntry);
    EXPECT_EQ(s.y, 300);
    EXPECT_TRUE(MoveArrived(s));
}

TEST_F(MotionTest, TweensKeepToTheirUpdater) {
    for (int i = 2; i <= 3; ++i) {
        SetSprite(i, 0x13, 0, 0, 100, 300, i);
        Sprites[i].moveTargetX = 500;
        Sprites[i].moveTargetY = 300;
        Sprites[i].moveDirection = 0;
        Sprites[i].moveStep = 100;
        Sprites[i].moveActive = 1;
    }
    // Updater 0 belongs to UpdateSpriteMove and 1 to UpdateCharMove. Each passes over the other's
    // sprites, so a frame that calls both moves a picture only once.
    Sprites[2].moveUpdater = 0;
    Sprites[3].moveUpdater = 0;
    UpdateCharMove();
    EXPECT_EQ(Sprites[2].x, 100);
    UpdateSpriteMove();
    EXPECT_EQ(Sprites[2].x, 200);
    EXPECT_EQ(Sprites[3].x, 200);
    Sprites[3].moveUpdater = 1;
    Sprites[3].moveDirection = 1;  // leaving toward the right edge
    UpdateSpriteMove();
    EXPECT_EQ(Sprites[3].x, 200);
    UpdateCharMove();
    EXPECT_EQ(Sprites[3].x, 300);
}

TEST_F(MotionTest, LeavingTogetherClearsBothAtTheEnd) {
    std::snprintf(ScenarioState.charImage[0], 256, "a");
    // Sprites 2 and 3 show the pictures named in charImage 0 and 1, so a sprite and its name have
    // to be cleared together.
    std::snprintf(ScenarioState.charImage[1], 256, "b");
    for (int i = 2; i <= 3; ++i) {
        SetSprite(i, 0x13, 0, 0, 200, 300, i);
        Sprites[i].moveTargetX = -200;
        Sprites[i].moveTargetY = 300;
        Sprites[i].moveDirection = 0;
        Sprites[i].moveActive = 1;
        Sprites[i].moveUpdater = 1;
    }
    Sprites[2].moveStep = -400;  // arrives first
    Sprites[3].moveStep = -100;
    // Sprite 2 lands on the first call and sprite 3 on the fourth (200 - 4 * 100 = -200). The
    // early one stays active until the other has arrived too.
    for (int f = 0; f < 4; ++f) UpdateCharMove();
    EXPECT_EQ(Sprites[2].active, 1);
    EXPECT_STREQ(ScenarioState.charImage[0], "a");
    UpdateCharMove();
    UpdateCharMove();
    EXPECT_EQ(Sprites[2].active, 0);
    EXPECT_EQ(Sprites[3].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[0], "");
    EXPECT_STREQ(ScenarioState.charImage[1], "");
}

TEST_F(MotionTest, OneLeavesTheOtherStays) {
    std::snprintf(ScenarioState.charImage[0], 256, "a");
    std::snprintf(ScenarioState.charImage[1], 256, "b");
    SetSprite(2, 0x13, 0, 0, 200, 300, 2);
    SetSprite(3, 0x13, 0, 0, 600, 300, 3);
    Sprites[2].moveTargetX = -200;
    Sprites[2].moveTargetY = 300;
    Sprites[2].moveDirection = 0;
    Sprites[2].moveStep = -400;
    Sprites[2].moveActive = 1;
    Sprites[2].moveUpdater = 1;
    // The first call lands the sprite on -200 and the second clears it. Sprite 3 has no move under
    // way, so it neither delays this nor is cleared with it.
    UpdateCharMove();
    UpdateCharMove();
    EXPECT_EQ(Sprites[2].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[0], "");
    EXPECT_EQ(Sprites[3].active, 1);
    EXPECT_STREQ(ScenarioState.charImage[1], "b");
}

// B's removal without a wait ends while A, whose own removal without a wait
// was taken over by a removal that waits, is still on its way: A stays for
// its wait to clear.
TEST_F(MotionTest, ALeaversEndClearsOnlyRemovalsThatHaveArrived) {
    std::snprintf(ScenarioState.charImage[0], 256, "a");
    std::snprintf(ScenarioState.charImage[1], 256, "b");
    SetSprite(2, 0x13, 0, 0, 100, 300, 2);
    Sprites[2].moveTargetX = -200;
    Sprites[2].moveTargetY = 300;
    Sprites[2].moveUpdater = 1;  // left by the first removal; moveActive 0
    SetSprite(3, 0x13, 0, 0, 700, 300, 3);
    Sprites[3].moveTargetX = 1000;
    Sprites[3].moveTargetY = 300;
    Sprites[3].moveDirection = 1;
    Sprites[3].moveStep = 300;
    Sprites[3].moveActive = 1;
    Sprites[3].moveUpdater = 1;
    // Sprite 3 lands on 1000 in the first call and is cleared by the third. Sprite 2 is still at
    // 100, away from its target of -200, so its updater value alone must not get it cleared.
    for (int f = 0; f < 3; ++f) UpdateCharMove();
    EXPECT_EQ(Sprites[3].active, 0);
    EXPECT_STREQ(ScenarioState.charImage[1], "");
    EXPECT_EQ(Sprites[2].active, 1);
    EXPECT_EQ(Sprites[2].x, 100);
    EXPECT_STREQ(ScenarioState.charImage[0], "a");
}

// A sway set up as the sway opcodes do it.
void SetUpSway(SpriteRecord& s, double home, int extent, int frames, int swings, int easing) {
    s.x = home;
    s.y = 300;
    s.swayHomeX = home;
    s.swayHomeY = 300;
    s.swayLowX = home - extent;
    s.swayHighX = home + extent;
    s.swayCentre = home;
    s.swayLegStartX = home;
    s.swayRepeat = swings;
    s.swayFrames = frames;
    // One swing has four legs: home to low, back home, on to high, and home again. 16 frames and
    // one swing give 4 frames a leg.
    s.swayLegFrames = frames / (4 * swings);
    s.swayEasing = easing;
    s.swayPhase = 0;
    s.swayAxis = 1;
}

TEST_F(MotionTest, SynchronisedLinearSwayOneSwing) {
    SpriteRecord s{};
    SetUpSway(s, 200, 10, 16, 1, EaseLinear);
    // 10 pixels over a leg of 4 frames are 2.5 a frame. The first call still shows the home
    // position, so 16 frames of movement take 17 calls.
    const double want[] = {200, 197.5, 195, 192.5, 190, 192.5, 195, 197.5, 200,
                           202.5, 205, 207.5, 210, 207.5, 205, 202.5, 200};
    for (double x : want) {
        EXPECT_FALSE(StepSyncSway(s, 1));
        EXPECT_EQ(s.x, x);
    }
    // Holds at home until the lengthened time is up.
    int frames = 0;
    while (!StepSyncSway(s, 1) && frames < 50) {
        EXPECT_EQ(s.x, 200);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(s.x, 200);
    EXPECT_EQ(s.y, 300);
    // The run is lengthened by one leg, 16 + 4 = 20, and the sprite rests at home for the added
    // frames.
    EXPECT_EQ(s.swayFrames, 20);
}

TEST_F(MotionTest, UnsynchronisedSwayOneSwing) {
    SpriteRecord s{};
    SetUpSway(s, 200, 10, 16, 1, EaseLinear);
    s.swayNoSync = 1;
    // Here the way from low to high is a single leg of 4 frames at 5 pixels each, so the same path
    // takes three legs instead of four.
    const double want[] = {200, 197.5, 195, 192.5, 190, 195, 200, 205, 210, 207.5, 205, 202.5, 200};
    for (double x : want) {
        StepUnsyncSway(s, 1);
        EXPECT_EQ(s.x, x);
    }
    int frames = 0;
    while (s.swayNoSync == 1 && frames < 50) {
        StepUnsyncSway(s, 1);
        EXPECT_EQ(s.x, 200);
        ++frames;
    }
    EXPECT_EQ(s.swayNoSync, 0);
    // This count includes the call that clears the flag: 13 + 8 = 21 calls, as many as the
    // synchronised sway needs until it reports its end.
    EXPECT_EQ(frames, 8);
}

TEST_F(MotionTest, EasedSwayEndsAtHome) {
    for (int easing : {EaseOut, EaseIn}) {
        SpriteRecord s{};
        SetUpSway(s, 400, 7, 40, 2, easing);
        // Turns the sway to the vertical axis. SetUpSway fills in the horizontal range only, so
        // the y range, centre and leg start have to be set here.
        s.swayAxis = 2;
        s.swayPhase = 2;
        s.y = 300;
        s.swayHomeY = 300;
        s.swayLowY = 293;
        s.swayHighY = 307;
        s.swayCentre = 300;
        s.swayLegStartY = 300;
        int frames = 0;
        while (!StepSyncSway(s, 2) && frames < 100) {
            // The tolerance allows for rounding in the eased positions on the way, whereas the
            // resting place below has to be exact.
            EXPECT_GE(s.y, 293 - 1e-9);
            EXPECT_LE(s.y, 307 + 1e-9);
            ++frames;
        }
        EXPECT_LT(frames, 100);
        EXPECT_EQ(s.y, 300);
        EXPECT_EQ(s.x, 400);
    }
}

}  // namespace
