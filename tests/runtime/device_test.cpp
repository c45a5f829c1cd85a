// The runtime device: set-up and its messages, the cooperative-level test,
// recovery from a lost device on the main thread, screen-mode changes.
#include "runtime/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "data/index_tables.h"
#include "platform/audio.h"
#include "platform/headless.h"
#include "runtime/sound.h"
#include "scenario/loaders.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "tests/support/video_setup.h"

namespace {

// The literals are split wherever the next character is itself a hex digit, as in "\x83" "f": a \x
// escape takes in every hex digit after it, so joining the pieces would change the bytes. The
// tests compare the messages byte for byte, so the splits must survive any reformatting.
const std::string kNoDevice =
    "Direct3D\x83" "f\x83o\x83" "C\x83X\x82\xAA\x8D\xEC\x90\xAC\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81I";
const std::string kNoDeviceCaption = "Direct3D\x83" "f\x83o\x83" "C\x83X\x8D\xEC\x90\xAC\x83G\x83\x89\x81[";
const std::string kNoVertexBuffer = "\x92\xB8\x93_\x83o\x83" "b\x83t\x83@\x8D\xEC\x90\xAC\x83~\x83X";

class RuntimeDeviceTest : public ::testing::Test {
protected:
    // The window is made after the video set-up and destroyed before its teardown. Its position
    // and size, 100, 80, 806 and 628, appear again in the mode-change test, so the two must be
    // changed together.
    void SetUp() override {
        VideoSetUp();
        PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628);
    }
    void TearDown() override {
        PlatformDestroyWindow();
        VideoTearDown();
    }
    // Matches a whole log entry, not a part of one, so "style framed" is found only as an entry of
    // exactly that text.
    static bool Logged(const std::string& s) {
        const auto& log = HeadlessWindowLog();
        return std::find(log.begin(), log.end(), s) != log.end();
    }
};

TEST_F(RuntimeDeviceTest, InitTriesThreeDevicesThenReports) {
    ReleaseAll();
    DeviceResetForTests();
    CreateDrawSemaphore();
    HeadlessClearMessageBoxes();
    // Two failures: the third attempt makes the device, silently.
    DeviceScript(DeviceCall::Create, {DeviceResult::Failed, DeviceResult::Failed});
    EXPECT_EQ(D3DInit(), 1);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    ReleaseAll();
    CreateDrawSemaphore();
    // Three failures use up every attempt. With the two scripted above, the third call ran past
    // the end of the script and succeeded.
    DeviceScript(DeviceCall::Create, {DeviceResult::Failed, DeviceResult::Failed, DeviceResult::Failed});
    EXPECT_EQ(D3DInit(), 0);
    // ASSERT rather than EXPECT, because the next lines index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, kNoDevice);
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, kNoDeviceCaption);
    // The failed start-up leaves no device object behind, so the next D3DInit begins from nothing
    // without another ReleaseAll.
    EXPECT_EQ(DeviceObjectExists(), 0);
    // No device object at all: 0 without a message.
    HeadlessClearMessageBoxes();
    DeviceScript(DeviceCall::CreateObject, {DeviceResult::Failed});
    EXPECT_EQ(D3DInit(), 0);
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
}

TEST_F(RuntimeDeviceTest, MissingVertexBufferIsReportedAndStartUpGoesOn) {
    ReleaseAll();
    CreateDrawSemaphore();
    HeadlessClearMessageBoxes();
    DeviceScript(DeviceCall::CreateVertexBuffer, {DeviceResult::Failed});
    // The result is still 1: a missing vertex buffer costs one message box but, unlike a missing
    // device, does not fail the start-up.
    EXPECT_EQ(D3DInit(), 1);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, kNoVertexBuffer);
    EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "SetVertex");
}

// Makes no D3DInit call of its own: it reads what the fixture's set-up left in the device and in
// the two parameter blocks.
TEST_F(RuntimeDeviceTest, FixedStatesAndPresentParameters) {
    EXPECT_EQ(DeviceGetRenderState(RenderState::ZEnable), 0u);
    EXPECT_EQ(DeviceGetRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(DeviceGetRenderState(RenderState::CullMode), CullNone);
    EXPECT_EQ(DeviceGetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(DeviceGetRenderState(RenderState::SrcBlend), BlendSrcAlpha);
    EXPECT_EQ(DeviceGetRenderState(RenderState::DestBlend), BlendInvSrcAlpha);
    EXPECT_EQ(DeviceGetTextureStageState(0, StageState::ColorOp), TopModulate);
    EXPECT_EQ(DeviceGetTextureStageState(0, StageState::ColorArg1), ArgTexture);
    EXPECT_EQ(DeviceGetTextureStageState(0, StageState::ColorArg2), ArgDiffuse);
    EXPECT_EQ(DeviceGetTextureStageState(0, StageState::AlphaOp), TopModulate);
    EXPECT_EQ(DeviceGetTextureStageState(0, StageState::AlphaArg2), ArgDiffuse);
    EXPECT_EQ(WindowedPresentParams.windowed, 1);
    EXPECT_EQ(FullScreenPresentParams.windowed, 0);
    EXPECT_EQ(FullScreenPresentParams.backBufferFormat, FormatX8R8G8B8);
    EXPECT_EQ(WindowedPresentParams.swapEffect, SwapEffect::Flip);
    EXPECT_EQ(WindowedPresentParams.flags, kPresentFlagLockableBackBuffer);
    EXPECT_EQ(WindowedPresentParams.fullScreenRefreshRate, 0);
    EXPECT_NE(DeviceVertexBuffers[0], 0);
    EXPECT_NE(DeviceVertexBuffers[1], 0);
    EXPECT_NE(BackBufferSurface, 0);
}

TEST_F(RuntimeDeviceTest, FullScreenRefreshRateFollowsTheDesktop) {
    // A 60 Hz desktop gives 60 even though the only 800 x 600 mode listed is 72 Hz. At 75 Hz the
    // listed 800 x 600 modes decide: of 56, 60 and 72 the result is 60, and with only a 640 x 480
    // mode it is 0.
    struct Case {
        int desktopHz;
        std::vector<DisplayMode> modes;
        int want;
    } cases[] = {
        {60, {{800, 600, 72}}, 60},
        {75, {{800, 600, 56}, {800, 600, 60}, {800, 600, 72}}, 60},
        {75, {{640, 480, 60}}, 0},
    };
    for (const Case& c : cases) {
        ReleaseAll();
        CreateDrawSemaphore();
        // The modes have to be in place before D3DInit, which works out the full-screen rate; the
        // device is released first so that each case goes through a whole start-up.
        HeadlessSetDisplayModes(c.modes, c.desktopHz);
        ASSERT_EQ(D3DInit(), 1);
        EXPECT_EQ(FullScreenPresentParams.fullScreenRefreshRate, c.want) << c.desktopHz;
    }
}

TEST_F(RuntimeDeviceTest, CooperativeLevelDecidesWhetherToDraw) {
    // A lost device still answers "draw" but stays unchecked, so the next frame tests again. Only
    // DeviceNotReset asks for recovery, and it stops drawing until then. Any other failure stops
    // drawing without asking for recovery.
    struct Case {
        DeviceResult level;
        int draw, checked, pending;
    } cases[] = {
        {DeviceResult::Ok, 1, 1, 0},
        {DeviceResult::DeviceLost, 1, 0, 0},
        {DeviceResult::DeviceNotReset, 0, 0, 1},
        {DeviceResult::Failed, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // CheckDevice changes the first two flags and skips its test when the window is inactive
        // or the device already checked, so all three are set afresh for each case.
        DeviceChecked = 0;
        DeviceRecoveryPending = 0;
        WindowActive = 1;
        DeviceScript(DeviceCall::TestCooperativeLevel, {c.level});
        EXPECT_EQ(CheckDevice(), c.draw) << DeviceResultName(c.level);
        EXPECT_EQ(DeviceChecked, c.checked) << DeviceResultName(c.level);
        EXPECT_EQ(DeviceRecoveryPending.load(), c.pending) << DeviceResultName(c.level);
    }
    // Inactive, or already checked: draw without testing.
    DeviceChecked = 0;
    WindowActive = 0;
    // A scripted failure would turn the answer into 0 if the level were tested, so the two results
    // of 1 below show that no test was made. The script is therefore still waiting afterwards.
    DeviceScript(DeviceCall::TestCooperativeLevel, {DeviceResult::Failed});
    EXPECT_EQ(CheckDevice(), 1);
    WindowActive = 1;
    DeviceChecked = 1;
    EXPECT_EQ(CheckDevice(), 1);
    DeviceResetForTests();  // drops the unused script
    D3DDevice = 0;
    EXPECT_EQ(CheckDevice(), 0);
}

TEST_F(RuntimeDeviceTest, RecoveryOutcomesOfTheReset) {
    // After a reset that reports DeviceLost the window counts as inactive but the device as
    // checked; after any other failure neither flag is set. In every case the request is used up
    // and the hold-off on drawing is lifted, so a failed reset does not leave the draw side
    // blocked.
    struct Case {
        DeviceResult reset;
        int active, checked;
    } cases[] = {
        {DeviceResult::Ok, 1, 1},
        {DeviceResult::DeviceLost, 0, 1},
        {DeviceResult::Failed, 0, 0},
    };
    for (const Case& c : cases) {
        DeviceChecked = 0;
        WindowActive = 1;
        DeviceRecoveryPending = 1;
        DeviceScript(DeviceCall::Reset, {c.reset});
        DeviceRecoverIfLost();
        EXPECT_EQ(WindowActive.load(), c.active) << DeviceResultName(c.reset);
        EXPECT_EQ(DeviceChecked, c.checked) << DeviceResultName(c.reset);
        EXPECT_EQ(DeviceRecoveryPending.load(), 0);
        EXPECT_EQ(DrawHoldOff.load(), 0);  // the exclusion ended
    }
}

// A lost device end to end: frames fail to present, the draw side only
// notices, the main thread releases, resets and restores, and the next
// frame is drawn.
TEST_F(RuntimeDeviceTest, LostDeviceIsRecoveredAndDrawsAgain) {
    CreateTextureSlot(9, 64, 64);  // a slot the restore does not bring back
    SetRectSprite(10, 100, 100, 20, 20, 255, 255, 0, 0);
    DeviceSimulateLoss(1);
    // Marked as checked, so the first frame skips the level test and meets the loss only when it
    // presents.
    DeviceChecked = 1;
    // One full frame without the draw thread: clear the build side, build the sprites into it,
    // swap so that it becomes the side to draw, then render directly. SwapFrame sets FrameReady,
    // which is cleared because this lambda does the drawing itself.
    auto frame = [] {
        ResetBuildSide(WriteIndex);
        DrawAllSprites();
        SwapFrame();
        FrameReady = 0;
        RenderFrame();
    };
    uint64_t presented = PlatformPresentCount();
    frame();  // present fails: the next frame tests the level
    EXPECT_EQ(DeviceChecked, 0);
    frame();  // still lost: drawn, not presented
    EXPECT_EQ(DeviceRecoveryPending.load(), 0);
    frame();  // may be reset now: left to the main thread
    EXPECT_EQ(DeviceRecoveryPending.load(), 1);
    EXPECT_EQ(PlatformPresentCount(), presented);
    DeviceRecoverIfLost();
    EXPECT_EQ(WindowActive.load(), 1);
    // Slots 0 to 6 must come back with both their record and a texture. Slot 9, filled by this
    // test alone, must lose both, so that no record claims a texture that is gone.
    for (int s = 0; s <= 6; ++s) {
        EXPECT_EQ(TextureSlots[s].inUse, 1) << s;
        EXPECT_NE(Textures[s], 0) << s;
    }
    EXPECT_EQ(TextureSlots[0].width, 1024);
    EXPECT_EQ(TextureSlots[5].width, 512);
    EXPECT_EQ(TextureSlots[6].height, 256);
    EXPECT_EQ(TextureSlots[9].inUse, 0);
    EXPECT_EQ(Textures[9], 0);
    EXPECT_NE(FadeTexture, 0);
    EXPECT_EQ(DeviceGetRenderState(RenderState::AlphaBlendEnable), 1u);  // the fixed states again
    frame();
    EXPECT_EQ(PlatformPresentCount(), presented + 1);
    // (110, 110) lies inside the 20 by 20 rectangle at (100, 100). Sprite 10 was not set again
    // after the loss, so the red pixel shows that sprite settings outlast the recovery.
    EXPECT_EQ(BackPixel(110, 110), 0xFF0000u);
}

TEST_F(RuntimeDeviceTest, ModeChangeTogglesAndComesBackToTheSameWindow) {
    ChangeScreenMode();
    EXPECT_EQ(Windowed, 0);
    EXPECT_EQ(WindowActive.load(), 1);
    EXPECT_TRUE(Logged("style fullscreen"));
    // In full screen WindowRect still holds the framed window's place: 806 wide and 628 high at
    // 100, 80. The second change moves the window back to exactly these numbers.
    EXPECT_EQ(WindowRect.left, 100);
    EXPECT_EQ(WindowRect.top, 80);
    EXPECT_EQ(WindowRect.right - WindowRect.left, 806);
    EXPECT_EQ(WindowRect.bottom - WindowRect.top, 628);
    EXPECT_EQ(PresentParams.windowed, 0);
    // Cleared so that the entries checked below can only come from the change back.
    HeadlessClearWindowLog();
    ChangeScreenMode();
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(PresentParams.windowed, 1);
    EXPECT_TRUE(Logged("style framed"));
    EXPECT_TRUE(Logged("move 100 80 806 628"));
    EXPECT_EQ(RenderLimiter.mode.load(), 2);
    EXPECT_EQ(LogicLimiter.mode.load(), 2);
    EXPECT_EQ(DrawHoldOff.load(), 0);
    for (int s = 0; s <= 6; ++s) EXPECT_NE(Textures[s], 0) << s;
}

// The current music comes back after a mode change from its beginning, with
// its loop flag, but only when it was playing; the system sounds come back
// into their slots.
TEST_F(RuntimeDeviceTest, ModeChangeRestartsOnlyMusicThatWasPlaying) {
    ScratchDir dir;
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    SoundSlotClearAll();
    ASSERT_EQ(DSoundInitForSound(), 1);
    // The indexes are global but will point into the local archives built below, so the old values
    // are put back before those archives go out of scope.
    const ArchiveIndex savedBgm = BgmIndex, savedSe = SeIndex;
    auto bgm = MakeArchive("SOUND/BGM/bgm.vrk", {"SOUND/BGM/bgm020.ogg"}, {EncodeOggSeconds(3.0, 44100, 2)});
    auto se = MakeArchive("SOUND/SE/se.vrk", {"SOUND/SE/se088.wav"},
                          {MakeWavImage(1, 22050, 16, ConstantPcm16(200, 1, 1))});
    BgmIndex = {bgm.data(), 1};
    SeIndex = {se.data(), 1};
    std::strcpy(CurrentBgmName, "SOUND/BGM/bgm020.ogg");

    struct Case {
        bool playing;
        int32_t loop;
    } cases[] = {{true, 1}, {true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playing) + " loop " + std::to_string(c.loop));
        // The previous case leaves its music in slot 0, so the slot is emptied before the load;
        // the playing checks below also look at slot 0.
        ReleaseSoundSlot(0);
        ASSERT_NE(LoadBgm(CurrentBgmName), -1);
        if (c.playing) {
            ASSERT_EQ(PlayStreamSound(0, c.loop), 1);
        }
        ChangeScreenMode();
        EXPECT_EQ(IsSoundPlaying(0) != 0, c.playing);
        if (c.playing) {
            EXPECT_EQ(SoundSlotLooping(0), c.loop);
        }
        EXPECT_EQ(SoundSlots[7].loaded, 1);  // se088 is back in its slot
        EXPECT_EQ(SoundSlots[5].loaded, 0);  // the others are not in this set
        // Back to the framed window, so that each case makes the same change, from framed to full
        // screen.
        ChangeScreenMode();
    }
    CurrentBgmName[0] = '\0';
    BgmIndex = savedBgm;
    SeIndex = savedSe;
    ReleaseSoundSystem();
}

TEST_F(RuntimeDeviceTest, EscapeLeavesFullScreen) {
    ChangeScreenMode();
    // Without this the check below would prove nothing, since the fixture starts framed and
    // Windowed would be 1 anyway.
    ASSERT_EQ(Windowed, 0);
    WndProc({EventType::KeyDown, VK_ESCAPE_CODE, 0});
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(EscapeState, 0);
}

TEST_F(RuntimeDeviceTest, FailedResetKeepsTheOldModeAndNamesTheError) {
    struct Case {
        DeviceResult r;
        std::string message;  // empty: none shown
    } cases[] = {
        {DeviceResult::InvalidCall, "D3DERR_INVALIDCALL"},
        {DeviceResult::OutOfMemory, "E_OUTOFMEMORY"},
        {DeviceResult::OutOfVideoMemory, "D3DERR_OUTOFVIDEOMEMORY"},
        {DeviceResult::Failed, ""},
    };
    for (const Case& c : cases) {
        HeadlessClearMessageBoxes();
        HeadlessClearWindowLog();
        // Only one failure is scripted: it meets the reset to the new mode, and the following
        // reset to the old one succeeds.
        DeviceScript(DeviceCall::Reset, {c.r});
        ChangeScreenMode();
        EXPECT_EQ(Windowed, 1) << c.message;
        EXPECT_EQ(PresentParams.windowed, 1);
        // The window style is left alone until the reset has succeeded, so a failed change has no
        // style to undo.
        EXPECT_FALSE(Logged("style fullscreen"));
        EXPECT_EQ(WindowActive.load(), 1);
        EXPECT_EQ(DeviceTestCooperativeLevel(), DeviceResult::Ok);  // the old mode was reset again
        if (c.message.empty()) {
            EXPECT_TRUE(HeadlessMessageBoxes().empty());
        } else {
            ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
            EXPECT_EQ(HeadlessMessageBoxes()[0].text, c.message);
            EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "ChangeScreenMode");
        }
    }
}

TEST_F(RuntimeDeviceTest, RenderFrameOnALostPresentRetestsNextTime) {
    DeviceChecked = 1;
    DeviceScript(DeviceCall::Present, {DeviceResult::DeviceLost});
    // The result is 1 for both failed presents, so it does not tell the caller about the loss.
    // DeviceChecked does: DeviceLost clears it, while a plain failure leaves it set and causes no
    // new test.
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(DeviceChecked, 0);
    DeviceChecked = 1;
    DeviceScript(DeviceCall::Present, {DeviceResult::Failed});
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(DeviceChecked, 1);
}

}  // namespace
