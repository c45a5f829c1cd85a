// The stages of a device reset: released and restored in their fixed order
// whatever order the modules registered in, and every module of the start-up
// registered in its own stage.
#include "runtime/device_loss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/headless.h"
#include "runtime/device.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "tests/support/video_setup.h"

namespace {

constexpr const char* kStageNames[kDeviceLossStageCount] = {"fade", "surfaces", "slots", "sound",
                                                            "text", "game-sounds", "input"};
std::vector<std::string> g_log;

template <int Stage>
void LogRelease() {
    g_log.push_back(std::string("release ") + kStageNames[Stage]);
}
template <int Stage>
void LogRestore() {
    g_log.push_back(std::string("restore ") + kStageNames[Stage]);
}

template <int Stage>
void RegisterLogging() {
    RegisterDeviceLossHandler(static_cast<DeviceLossStage>(Stage), {LogRelease<Stage>, LogRestore<Stage>});
}

class DeviceLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoSetUp();
        saved_ = DeviceLossHandlers;
    }
    void TearDown() override {
        DeviceLossHandlers = saved_;
        VideoTearDown();
    }
    std::array<DeviceLossHandler, kDeviceLossStageCount> saved_{};
};

TEST_F(DeviceLossTest, StagesRunInTheirFixedOrderWhateverOrderTheyRegisteredIn) {
    DeviceLossHandlers = {};
    g_log.clear();
    // Registered last to first, the way no start-up does it; one stage has no
    // release and one registers twice.
    RegisterLogging<6>();
    RegisterLogging<5>();
    RegisterDeviceLossHandler(DeviceLossStage::GameSounds, {nullptr, LogRestore<5>});
    RegisterLogging<4>();
    RegisterLogging<3>();
    RegisterLogging<2>();
    RegisterLogging<1>();
    RegisterLogging<0>();
    RegisterLogging<3>();
    WindowActive = 1;
    ReleaseDeviceResources();
    EXPECT_EQ(WindowActive.load(), 0);
    RestoreDeviceResources();
    const std::vector<std::string> expected = {
        "release fade",  "release surfaces", "release slots",       "release sound",
        "release text",  "release input",    "restore fade",        "restore surfaces",
        "restore slots", "restore sound",    "restore text",        "restore game-sounds",
        "restore input",
    };
    EXPECT_EQ(g_log, expected);
}

// Each start-up routine puts its module on the list (before anything can
// fail, so that what it did make is released too), and only in its own stage.
TEST_F(DeviceLossTest, EachModuleRegistersItsOwnStagesAtItsStartUp) {
    AudioSetBackend(AudioBackend::Null);
    ASSERT_TRUE(PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628));
    PlatformShowWindow(ShowCommand::Show);
    const struct {
        const char* what;
        int (*init)();
        std::vector<DeviceLossStage> stages;
        bool releases;  // every stage it registers has a release
    } cases[] = {
        {"D3DInit", D3DInit, {DeviceLossStage::Surfaces, DeviceLossStage::TextureSlots}, true},
        {"FadeInit", [] { FadeInit(); return 1; }, {DeviceLossStage::Fade}, true},
        {"DSoundInitForSound", DSoundInitForSound, {DeviceLossStage::Sound, DeviceLossStage::GameSounds}, false},
        {"TextFontInit", TextFontInit, {DeviceLossStage::Text}, true},
        {"DInputInit", DInputInit, {DeviceLossStage::Input}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceLossHandlers = {};
        D3DObject = D3DDevice = 0;
        c.init();
        for (int i = 0; i < kDeviceLossStageCount; ++i) {
            const DeviceLossHandler& h = DeviceLossHandlers[static_cast<size_t>(i)];
            bool mine = false;
            for (DeviceLossStage s : c.stages) mine = mine || static_cast<int>(s) == i;
            EXPECT_EQ(h.restore != nullptr, mine) << kStageNames[i];
            if (mine && c.releases) {
                EXPECT_NE(h.release, nullptr) << kStageNames[i];
            }
        }
    }
    EXPECT_NE(DeviceLossHandlers[static_cast<size_t>(DeviceLossStage::Input)].release, nullptr);
    DInputRelease();
    ReleaseTextResources();
    ReleaseSoundSystem();
    PlatformDestroyWindow();
}

// With the real modules on the list, a release leaves nothing of theirs
// behind and a restore brings each back.
TEST_F(DeviceLossTest, TheStartedModulesAreReleasedAndRestored) {
    AudioSetBackend(AudioBackend::Null);
    ASSERT_TRUE(PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628));
    PlatformShowWindow(ShowCommand::Show);
    ASSERT_EQ(DSoundInitForSound(), 1);
    ASSERT_EQ(TextFontInit(), 1);
    ASSERT_EQ(DInputInit(), 1);
    CreateTextureSlot(2, 64, 64);
    ASSERT_NE(FadeTexture, 0);
    ASSERT_NE(BackBufferSurface, 0);
    ReleaseDeviceResources();
    EXPECT_EQ(FadeTexture, 0);
    EXPECT_EQ(BackBufferSurface, 0);
    EXPECT_EQ(Textures[2], 0);
    EXPECT_EQ(TextureSlots[2].inUse, 1);  // kept for the replay
    EXPECT_EQ(AudioDeviceIsOpen(), 0);
    EXPECT_EQ(TextFonts[0], 0);
    RestoreDeviceResources();
    EXPECT_NE(FadeTexture, 0);
    EXPECT_NE(BackBufferSurface, 0);
    for (int s = 0; s <= 6; ++s) EXPECT_NE(Textures[s], 0) << s;
    EXPECT_EQ(TextureSlots[2].width, 1024);
    EXPECT_EQ(AudioDeviceIsOpen(), 1);
    EXPECT_NE(TextFonts[0], 0);
    DInputRelease();
    ReleaseTextResources();
    ReleaseSoundSystem();
    PlatformDestroyWindow();
}

}  // namespace
