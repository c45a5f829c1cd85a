// The scripted driver: a timeline runs the game loop on a fake clock and the
// same timeline gives the same output, frames included, twice over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/headless_env.h"

namespace {

std::string RunDriver(const std::string& args) {
    int status = 0;
    std::string out = RunHeadlessDriver(args, &status);
    return out + "status " + std::to_string(status) + "\n";
}

TEST(QuenvaleHeadless, SameTimelineSameOutput) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    WriteBytes("t.txt",
               "# a short walk\n"
               "0 move 100 100\n"
               "40 click left\n"
               "100 frame a.bmp\n"
               "150 tap return\n"
               "200 deactivate\n"
               "500 activate\n"
               "600 frame b.bmp\n"
               "700 close\n");
    std::string first = RunDriver("t.txt");
    std::string frameA = ReadBytes("a.bmp");
    std::string frameB = ReadBytes("b.bmp");
    std::string second = RunDriver("t.txt");
    EXPECT_EQ(first, second);
    EXPECT_EQ(frameA, ReadBytes("a.bmp"));
    EXPECT_EQ(frameB, ReadBytes("b.bmp"));
    EXPECT_EQ(frameA.size(), 54u + 800u * 600u * 3u);
    EXPECT_NE(first.find("frame a.bmp"), std::string::npos) << first;
    EXPECT_NE(first.find("exit 0"), std::string::npos) << first;
    // Closing the window wrote the settings.
    EXPECT_EQ(ReadBytes("SAVE/sys.dat").size(), 7552u);
}

TEST(QuenvaleHeadless, MalformedTimelineIsRefusedWithItsLine) {
    ScratchDir dir;
    WriteBytes("t.txt", "0 move 1 2\n10 jump\n");
    std::string out = RunDriver("t.txt");
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
}

}  // namespace
