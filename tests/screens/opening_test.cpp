// The slideshow as a player sees it: whole frames from the headless device,
// one picture a colour, on a fake clock that moves 16 ms a frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "game/game_main.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/screen_helpers.h"
#include "screens/opening.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/video_setup.h"
#include "tools/kit/bmp_write.h"

namespace {

constexpr uint32_t kFrameMs = 16;

uint32_t Colour(int file) {  // file 1-8, all distinct and not black
    static const uint32_t k[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFFFFFF};
    return k[file - 1];
}

void WritePicture(int file) {
    constexpr int kSide = 32;
    uint32_t c = Colour(file);
    KitRgb px{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    std::vector<KitRgb> pixels(kSide * kSide, px);
    ASSERT_EQ(KitWriteFile("PICTURE/OPENING/" + std::to_string(file) + ".bmp", MakeBmp24(kSide, kSide, pixels.data())),
              1);
}

// A stretch of frames that all showed one fully drawn colour.
struct Shown {
    int file;  // 0 black
    uint32_t firstMs, lastMs;
    int fadeFramesBefore;  // blended frames between the previous run and this one
};

class OpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        for (int s = 0; s < 5; ++s) CreateTextureSlot(s, 1024, 1024);
        mkdir("PICTURE", 0755);
        mkdir("PICTURE/OPENING", 0755);
        OpeningNextPicture = 0;
    }
    void TearDown() override {
        RemoveFakeClock();
        GameTearDown();
    }

    // Runs the slideshow from its set-up for `frames` frames and cuts what was
    // on screen into runs of one colour.
    std::vector<Shown> Watch(int files, int frames) {
        std::vector<Shown> runs;
        int blended = 0;
        GameState = StateOpeningInit;
        OpeningInit();
        EXPECT_EQ(GameState, StateOpening);
        for (int f = 0; f < frames; ++f) {
            if (f > 0) {
                FakeAdvance(kFrameMs);
                OpeningMain();
            }
            DrawAllSprites();
            VideoRenderBuilt();
            uint32_t p = BackPixel(10, 10);
            int file = -1;
            if (p == 0) file = 0;
            for (int i = 1; i <= files; ++i)
                if (p == Colour(i)) file = i;
            if (file < 0) {
                ++blended;
                continue;
            }
            if (!runs.empty() && runs.back().file == file && blended == 0) {
                runs.back().lastMs = FakeNow();
                continue;
            }
            runs.push_back({file, FakeNow(), FakeNow(), blended});
            blended = 0;
        }
        return runs;
    }

    ScratchDir dir;
};

// The two-second stand of each picture, measured between its first and last
// fully drawn frame, and the 60-frame fade into every picture (59 blended
// frames; the black step cuts in at once).
void ExpectPacing(const std::vector<Shown>& runs) {
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_GE(runs[i].lastMs - runs[i].firstMs, 2000u);
        EXPECT_EQ(runs[i + 1].fadeFramesBefore, runs[i + 1].file == 0 ? 0 : 59);
    }
}

std::vector<int> Files(const std::vector<Shown>& runs) {
    std::vector<int> v;
    for (const Shown& r : runs) v.push_back(r.file);
    return v;
}

TEST_F(OpeningTest, EightFilesShowTheFirstFourBackwardsThenTheNextFourForever) {
    for (int i = 1; i <= 8; ++i) WritePicture(i);
    // 15 steps of about 3 s each (2 s standing, 1 s fading in).
    std::vector<Shown> runs = Watch(8, 15 * 3000 / kFrameMs);
    std::vector<int> expected = {4, 3, 2, 1, 0, 5, 6, 7, 8, 0, 5, 6, 7, 8, 0};
    std::vector<int> seen = Files(runs);
    ASSERT_GE(seen.size(), expected.size());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
    ExpectPacing(runs);
}

TEST_F(OpeningTest, FourFilesRepeatWithABlackPauseBetweenCycles) {
    for (int i = 1; i <= 4; ++i) WritePicture(i);
    std::vector<Shown> runs = Watch(4, 15 * 3000 / kFrameMs);
    std::vector<int> expected = {4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4, 3, 2, 1, 0};
    std::vector<int> seen = Files(runs);
    ASSERT_GE(seen.size(), expected.size());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
    ExpectPacing(runs);
}

TEST_F(OpeningTest, TheSetUpDoesNotWaitForARunningScreenFadeAndNothingLeaves) {
    for (int i = 1; i <= 4; ++i) WritePicture(i);
    GameState = StateOpeningInit;
    FadeOutBlack(60, 0, 0);
    ASSERT_EQ(FadeState.busy, 1);
    GameMain();
    EXPECT_EQ(GameState, StateOpening);
    EXPECT_EQ(OpeningNextPicture, 5);
    for (int f = 0; f < 2000; ++f) {
        FakeAdvance(kFrameMs);
        GameMain();
        DrawAllSprites();
        ASSERT_EQ(GameState, StateOpening);
    }
}

}  // namespace
