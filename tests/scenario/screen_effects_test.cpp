/*
 * Runs short scenario scripts on the headless platform and checks what they leave in the global
 * fade, sprite, sound and wait state. SceneScript takes the source, and each SceneFrame then runs
 * commands and moves the effects on, so the tests can count frames until the script may continue.
 * At the usual 20 ms per frame, a length of 100 ms is 5 frames. The music tests swap the global
 * archive indexes for small ones built on the spot, and must put them back because those globals
 * outlive a test.
 */
#include "scenario/screen_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/motion.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_setup.h"

namespace {

class ScreenEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { SceneSetUp(); }
    void TearDown() override { SceneTearDown(); }
};

// The line ends with a newline, so the results can be joined into a longer script.
std::string FadeOut(const char* direction, int color, int ms) {
    return std::string("FadeOut direction=\"") + direction + "\" color=" + std::to_string(color) +
           " ms=" + std::to_string(ms) + "\n";
}
std::string FadeIn(const char* direction, int ms) {
    return std::string("FadeIn direction=\"") + direction + "\" ms=" + std::to_string(ms) + "\n";
}

TEST_F(ScreenEffectsTest, FadeOutThenWait) {
    SceneScript(FadeOut("", 1, 100) + "FadeWait\n");
    SceneFrame();
    // The recorded type is the script's colour plus one: colour 1 gives 2.
    EXPECT_EQ(ScenarioState.fadeType, 2);
    EXPECT_EQ(ScenarioState.tintKind, 2);
    EXPECT_EQ(ScenarioState.fadeActive, 1);
    EXPECT_EQ(FadeState.drawSlot, 11);
    // 100 ms at 20 ms per frame.
    EXPECT_EQ(FadeState.frames, 5);
    int busyCleared = -1, ended = -1;
    for (int f = 1; f < 12 && ended < 0; ++f) {
        SceneFrame();
        if (busyCleared < 0 && FadeState.busy == 0) busyCleared = f;
        // The first pass isn't accepted as the end: the frame before it ran only the fade command,
        // and a wait that has not begun also reads as 0.
        if (f > 1 && ScenarioState.waitActive == 0) ended = f;
    }
    EXPECT_EQ(busyCleared, 5);
    // The wait notices the finished fade one frame after busy clears, hence 6 after 5.
    EXPECT_EQ(ended, 6);
    EXPECT_EQ(FadeState.currentA, 255);
    EXPECT_EQ(FadeState.currentB, 255);
    EXPECT_EQ(FadeState.currentR, 0);
    // The fade-in comes back from blue and clears the tint.
    SceneScript(FadeIn("", 100));
    SceneFrame();
    EXPECT_EQ(ScenarioState.tintKind, 0);
    EXPECT_EQ(ScenarioState.fadeActive, 0);
    // Only the alpha runs, from 255 down to 0. Blue stays at 255 as the target, so the colour
    // doesn't drift towards black while it thins out.
    EXPECT_EQ(FadeState.startA, 255);
    EXPECT_EQ(FadeState.targetA, 0);
    EXPECT_EQ(FadeState.targetB, 255);
}

TEST_F(ScreenEffectsTest, FadeLengths) {
    // A length of 1 is a special case that gives one frame, while 19 ms is less than a 20 ms frame
    // and rounds down to none. Negative lengths also give 0.
    EXPECT_EQ(SceneFadeFrames(1, false), 1);
    EXPECT_EQ(SceneFadeFrames(1, true), 1);
    EXPECT_EQ(SceneFadeFrames(19, false), 0);
    EXPECT_EQ(SceneFadeFrames(-100, true), 0);
    DrawFps = 75;
    // Whole-number division explains the 76: 1000 / 75 is 13 ms per frame, and 1000 / 13 is 76. A
    // fade-in of the same length gets 62, so the two directions must not share one formula.
    EXPECT_EQ(SceneFadeFrames(1000, false), 76);
    EXPECT_EQ(SceneFadeFrames(1000, true), 62);
    SceneScript(FadeOut("", 0, 1000) + FadeIn("", 1000));
    SceneFrame();
    EXPECT_EQ(FadeState.frames, 76);
    SceneFrame();
    EXPECT_EQ(FadeState.frames, 62);
}

TEST_F(ScreenEffectsTest, ColourTypesAndGradients) {
    struct Colour {
        int r, g, b;
    } const want[8] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                       {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    // The colour number is three bits: 4 is red, 2 is green and 1 is blue. So 5 gives red and
    // blue, 255, 0, 255.
    for (int operand = 0; operand < 8; ++operand) {
        FadeReset();
        // With 0 ms the fade reaches its final colour within the frame that runs the command, so
        // one SceneFrame is enough to check it.
        SceneScript(FadeOut("", operand, 0));
        SceneFrame();
        EXPECT_EQ(ScenarioState.fadeType, operand + 1);
        EXPECT_EQ(FadeState.currentA, 255) << operand;
        EXPECT_EQ(FadeState.currentR, want[operand].r) << operand;
        EXPECT_EQ(FadeState.currentG, want[operand].g) << operand;
        EXPECT_EQ(FadeState.currentB, want[operand].b) << operand;
        int32_t r, g, b;
        ColorOfCode(operand, &r, &g, &b);
        EXPECT_EQ(r, want[operand].r);
        EXPECT_EQ(g, want[operand].g);
        EXPECT_EQ(b, want[operand].b);
    }
    // A type outside the table starts nothing but is recorded.
    FadeReset();
    SceneScript(FadeOut("", 9, 100));
    SceneFrame();
    // The type is still stored as operand plus one, 9 + 1 = 10, even though no fade runs.
    EXPECT_EQ(ScenarioState.tintKind, 10);
    EXPECT_EQ(FadeState.busy, 0);
    EXPECT_EQ(FadeState.visible, 0);

    struct Gradient {
        const char* keyword;
        int gradient;
    } const gradients[] = {{"EF_UP", 1},   {"EF_DOWN", 2}, {"EF_LEFT", 3}, {"EF_RIGHT", 4},
                           {"EF_FADE", 0}, {"", 0},        {"EF_UPX", 0}};
    // The keyword must match as a whole: EF_UPX begins with EF_UP but gets the plain fade, as the
    // empty string does. The fade-in is checked with the same table because it reads the keyword
    // the same way.
    for (const Gradient& c : gradients) {
        SceneScript(FadeOut(c.keyword, 0, 100));
        SceneFrame();
        EXPECT_EQ(FadeState.gradient, c.gradient) << c.keyword;
        EXPECT_EQ(FadeState.wipe, 0);
        SceneScript(FadeIn(c.keyword, 100));
        SceneFrame();
        EXPECT_EQ(FadeState.gradient, c.gradient) << c.keyword;
    }
}

TEST_F(ScreenEffectsTest, FlashBlinksThenGoes) {
    SceneScript("Flash color=5 ms=100\n");
    SceneFrame();
    EXPECT_EQ(Sprites[1000].active, 1);
    EXPECT_EQ(Sprites[1000].red, 255);
    EXPECT_EQ(Sprites[1000].green, 0);
    EXPECT_EQ(Sprites[1000].blue, 255);
    // Of the five frames in 100 ms the flash shows for three and is hidden for two. The wait holds
    // through the hidden part as well.
    const int visible[] = {1, 1, 1, 0, 0};  // frames 1 to 5
    for (int f = 0; f < 5; ++f) {
        SceneFrame();
        EXPECT_EQ(Sprites[1000].visible, visible[f]) << f + 1;
        EXPECT_EQ(ScenarioState.waitActive, 1);
        EXPECT_EQ(ScenarioState.effectBusy, 1);
    }
    // The sixth frame removes the sprite and releases the script together.
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.effectBusy, 0);
    EXPECT_EQ(Sprites[1000].active, 0);

    struct Code {
        int code, r, g, b;
    } const codes[] = {{0, 0, 0, 0}, {1, 0, 0, 255}, {2, 0, 255, 0}, {4, 255, 0, 0}, {7, 255, 255, 255}};
    for (const Code& c : codes) {
        SceneScript("Flash color=" + std::to_string(c.code) + " ms=40\n");
        SceneFrame();
        EXPECT_EQ(Sprites[1000].red, c.r);
        EXPECT_EQ(Sprites[1000].green, c.g);
        EXPECT_EQ(Sprites[1000].blue, c.b);
        // 40 / 20 = 2 frames. The count covers the frames in which the wait still held, as with
        // the five frames of the first flash.
        EXPECT_EQ(FramesUntilWaitEnds(10), 2);
    }
    // A code outside the table shows nothing, but waits.
    SceneScript("Flash color=9 ms=100\n");
    SceneFrame();
    EXPECT_EQ(Sprites[1000].active, 0);
    // The same five frames as a visible flash of 100 ms, so a bad colour code doesn't change the
    // timing of a script.
    EXPECT_EQ(FramesUntilWaitEnds(10), 5);
    // In skip mode nothing at all.
    SceneScript("Flash color=7 ms=100\n");
    // The mode is looked at when the command runs, so it is enough to set it before the frame.
    ScenarioState.messageMode = MsgSkip;
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[1000].active, 0);
}

TEST_F(ScreenEffectsTest, QuakeOneSwing) {
    SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);
    SetSprite(5, 0x13, 0, 0, 410, 310, 0);
    SetSprite(6, 0x13, 0, 0, 400, 204, 0);
    // 160 ms is 8 frames. One swing has four legs, out to the left, back, out to the right and
    // back, so each leg takes 2 frames and moves 4 / 2 = 2 pixels a frame.
    SceneScript("Quake dx=4 dy=0 ms=160 swings=1\n");
    SceneFrame();
    EXPECT_EQ(Sprites[0].swayLegFrames, 2);
    // The first value is a frame still at home. The 8 frames of movement follow it, which makes
    // nine in all.
    const double want[] = {400, 398, 396, 398, 400, 402, 404, 402, 400};
    for (double x : want) {
        SceneFrame();
        EXPECT_EQ(Sprites[0].x, x);
        EXPECT_EQ(Sprites[0].y, 300);
        EXPECT_EQ(ScenarioState.waitActive, 1);
    }
    SceneFrame();  // frame 10
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.effectBusy, 0);
    EXPECT_EQ(Sprites[0].x, 400);
    // Sprites 5 and 6 start away from the centre, so this shows that each one returns to its own
    // place and not to a common point.
    EXPECT_EQ(Sprites[5].x, 410);
    EXPECT_EQ(Sprites[5].y, 310);
    EXPECT_EQ(Sprites[6].x, 400);
    EXPECT_EQ(Sprites[6].y, 204);
}

TEST_F(ScreenEffectsTest, QuakesEndAtHome) {
    // The cases include awkward lengths: five swings in 16 frames leave less than one frame per
    // leg, and 1 ms or 0 ms leave no frame of movement at all.
    struct Case {
        int dx, dy, ms, swings;
    } const cases[] = {{4, 0, 320, 2}, {0, 6, 320, 5}, {5, 3, 400, 1}, {3, 3, 100, 0}, {2, 2, 1, -3}, {7, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy) + " " + std::to_string(c.swings));
        ScenarioInit();
        // A quake does nothing while effectsOn is 0, so it has to be on before the script runs.
        SettingsBlock.effectsOn = 1;
        for (int i = 0; i <= 4; ++i) SetSprite(i, 0x13, 0, 0, 100 + 100 * i, 300, 0);
        SceneScript("Quake dx=" + std::to_string(c.dx) + " dy=" + std::to_string(c.dy) + " ms=" +
                    std::to_string(c.ms) + " swings=" + std::to_string(c.swings) + "\n");
        SceneFrame();
        if (c.swings <= 0) {
            // Without a positive swing count the leg length is a fixed 5. It doesn't come from the
            // duration, since the 1 ms case gets it too.
            EXPECT_EQ(Sprites[0].swayLegFrames, 5);
        }
        // For 320 ms this is 16 + 1 = 17, and for 0 ms it is just the 1 frame that restores the
        // positions.
        int ended = FramesUntilWaitEnds(100);
        // The quake's frames, then the frame that puts everything back.
        EXPECT_EQ(ended, c.ms / 20 + 1);
        for (int i = 0; i <= 4; ++i) {
            EXPECT_EQ(Sprites[i].x, 100 + 100 * i);
            EXPECT_EQ(Sprites[i].y, 300);
        }
    }
}

TEST_F(ScreenEffectsTest, QuakeEndsAnUnsynchronisedSwayFirst) {
    PlaceCharacter(2, 200, "PICTURE/CHAR/ch11101.bmp");
    // NOSYNC lets the script go on while the character still sways, so the quake starts with
    // sprite 2 already in motion. It must end that sway first, or it could take a swayed position
    // as the character's home.
    SceneScript(
        "CharShakeX position=\"BU_L\" distance=20 repeat=\"*2\" ms=2000 speed=\"NOSYNC\"\n"
        "Quake dx=4 dy=0 ms=200 swings=1\n");
    for (int f = 0; f < 4; ++f) SceneFrame();
    EXPECT_EQ(Sprites[2].swayNoSync, 0);
    // 200 ms makes 10 + 1 = 11 frames, and two of them have already passed in the loop above.
    EXPECT_EQ(FramesUntilWaitEnds(30), 9);
    EXPECT_EQ(Sprites[2].x, 200);
    // The sway was due to last 2000 ms. These extra frames show that it doesn't resume after the
    // quake.
    for (int f = 0; f < 10; ++f) SceneFrame();
    EXPECT_EQ(Sprites[2].x, 200);
}

TEST_F(ScreenEffectsTest, SkipModeQuakesNothing) {
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);
    SceneScript("Quake dx=4 dy=4 ms=200 swings=1\n");
    // The switch tested here is the effects setting, not the message mode. With it off the quake
    // neither moves a sprite nor holds up the script.
    SettingsBlock.effectsOn = 0;
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[0].x, 400);
    // The fades still run with effects off.
    SceneScript(FadeOut("", 7, 100));
    SceneFrame();
    EXPECT_EQ(FadeState.busy, 1);
}

// The frame a player sees: a white background, "fade out colour 1, 0 ms" is
// blue at the centre, and the message window stays above it.
TEST_F(ScreenEffectsTest, HeadlessFrameFadeUnderTheWindow) {
    SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);
    // Sprite 12 lies just above the fade's draw slot, 11. The rectangle starts at y = 400, so the
    // pixel at 400, 300 shows the fade and the one at 400, 450 the window.
    SetRectSprite(12, 100, 400, 600, 150, 255, 255, 0, 0);  // a window of the message layer
    SceneScript(FadeOut("", 1, 0));
    SceneFrame();
    VideoRenderBuilt();
    // The mask drops the top byte, so only red, green and blue are compared.
    EXPECT_EQ(BackPixel(400, 300) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(BackPixel(400, 450) & 0xFFFFFF, 0xFF0000u);
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        ASSERT_EQ(StartSteppedSound(), 1);
        ScenarioInit();
        saved = BgmIndex;
        savedSe = SeIndex;
        rows = MakeArchive("SOUND/BGM/bgm.vrk", {"SOUND/BGM/bgm020.ogg"}, {EncodeOggSeconds(3.0, 44100, 2)});
        // The index only points into rows, so the vector has to stay alive and unchanged until
        // TearDown restores the saved index.
        BgmIndex = {rows.data(), static_cast<int32_t>(rows.size())};
        seRows = MakeArchive("SOUND/SE/se.vrk", {"SOUND/SE/se001.wav"}, {MakeWavImage(2, 44100, 16, ConstantPcm16(4410, 2, 99))});
        SeIndex = {seRows.data(), static_cast<int32_t>(seRows.size())};
    }
    void TearDown() override {
        BgmIndex = saved;
        SeIndex = savedSe;
        ScenarioInit();
        // This name is global. BgmPlay leaves music of the same name running, so a name left
        // behind could affect a later test.
        std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
        ReleaseSoundSystem();
        PlatformShutdown();
    }
    // Calls ScriptMain directly instead of running whole frames. Four passes give a one-line
    // script time to finish.
    void Run(const std::string& source) {
        SceneScript(source);
        for (int i = 0; i < 4; ++i) ScriptMain();
    }
    ScratchDir dir;
    std::vector<ArchiveIndexEntry> rows, seRows;
    ArchiveIndex saved{}, savedSe{};
};

TEST_F(MusicTest, SameMusicGoesOnStopEmptiesUnknownPlaysNothing) {
    Run("BgmPlay name=\"020\" loop=1\n");
    EXPECT_STREQ(ScenarioState.bgmName, "SOUND/BGM/bgm020.ogg");
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm020.ogg");
    EXPECT_EQ(IsSoundPlaying(0), 1);
    EXPECT_EQ(SoundSlotLooping(0), 1);
    // Kept for comparison: a restart would put another buffer in the slot, so an equal handle
    // shows that the music was left alone. The new loop=0 is ignored for the same reason.
    const AudioBuffer buffer = SoundSlots[0].soundBuffer;
    Run("BgmPlay name=\"020\" loop=0\n");
    // Not restarted: the same stream, still looping.
    EXPECT_EQ(SoundSlots[0].soundBuffer, buffer);
    EXPECT_EQ(IsSoundPlaying(0), 1);
    EXPECT_EQ(SoundSlotLooping(0), 1);
    Run("BgmStop\n");
    EXPECT_STREQ(ScenarioState.bgmName, "");
    EXPECT_STREQ(CurrentBgmName, "");
    EXPECT_EQ(SoundSlots[0].loaded, 0);
    // After a stop the same name counts as new music, and this time loop=0 takes effect.
    Run("BgmPlay name=\"020\" loop=0\n");
    EXPECT_EQ(IsSoundPlaying(0), 1);
    EXPECT_EQ(SoundSlotLooping(0), 0);
    // The name is recorded even though the archive has no such file, and slot 0 is emptied, so the
    // earlier music doesn't play on under the new name.
    Run("BgmPlay name=\"999\" loop=1\n");
    EXPECT_STREQ(ScenarioState.bgmName, "SOUND/BGM/bgm999.ogg");
    EXPECT_STREQ(CurrentBgmName, "SOUND/BGM/bgm999.ogg");
    EXPECT_EQ(SoundSlots[0].loaded, 0);
}

TEST_F(MusicTest, SoundEffectPlaysOnceOnItsSlot) {
    Run("SePlay name=\"001\"\n");
    EXPECT_EQ(SoundSlots[1].loaded, 1);
    EXPECT_EQ(IsSoundPlaying(1), 1);
    EXPECT_EQ(SoundSlotLooping(1), 0);
    // An unknown effect also empties the slot, which drops the effect loaded before it.
    Run("SePlay name=\"404\"\n");
    EXPECT_EQ(SoundSlots[1].loaded, 0);
}

// A lost device (here a mode change, which releases and restores the same
// way) restarts the music the script started, and nothing after a stop or
// after a name that played nothing.
TEST_F(ScreenEffectsTest, DeviceLossRestartsOnlyTheMusicThatPlays) {
    ScratchDir dir;
    // This test uses the scene fixture, not MusicTest, so it has to create its own window and
    // sound device.
    PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628);
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    SoundSlotClearAll();
    ASSERT_EQ(DSoundInitForSound(), 1);
    const ArchiveIndex savedBgm = BgmIndex;
    auto bgm = MakeArchive("SOUND/BGM/bgm.vrk", {"SOUND/BGM/bgm020.ogg"}, {EncodeOggSeconds(3.0, 44100, 2)});
    BgmIndex = {bgm.data(), 1};
    struct Case {
        const char* script;
        bool playing;
    } cases[] = {
        {"BgmPlay name=\"020\" loop=1\n", true},
        {"BgmStop\n", false},
        {"BgmPlay name=\"020\" loop=0\n", true},
        {"BgmPlay name=\"999\" loop=1\n", false},
    };
    // The cases share one state and their order matters: the stop and the unknown name each follow
    // a case in which music was playing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SceneScript(c.script);
        SceneFrame();
        ChangeScreenMode();
        EXPECT_EQ(IsSoundPlaying(0) != 0, c.playing);
        // A second change checks that the restart leaves everything ready for the next loss.
        ChangeScreenMode();
        EXPECT_EQ(IsSoundPlaying(0) != 0, c.playing);
    }
    std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
    // bgm is local to this test, so the index must stop pointing at it before the function
    // returns.
    BgmIndex = savedBgm;
    ReleaseSoundSystem();
    PlatformDestroyWindow();
}

}  // namespace
