// The starter set of "vrkset --new": written afresh it is the set the build
// made the starter's driver over, and that driver plays it from the logo and
// the title through its messages and its choice to its ending.
#include "tools/kit/starter_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/headless_env.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/demo_art.h"

namespace {

namespace fs = std::filesystem;

int RunShell(const std::string& command) {
    int rc = std::system((command + " > run.txt 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(StarterSet, NewWritesTheSetTheStartersDriverIsBuiltOver) {
    ScratchDir dir;
    const std::string vrkset = QV_VRKSET;
    ASSERT_EQ(RunShell(vrkset + " --new s"), 0) << ReadBytes("run.txt");
    for (const char* file : {"set.manifest", "scripts/sc1009.txt", "sheets/general.bmp", "title/logo.bmp",
                             "sounds/se088.wav", "music/bgm020.ogg", "voices/101.wav", "chars/ch110a.bmp"})
        EXPECT_TRUE(fs::is_regular_file(std::string("s/") + file)) << file;
    // A folder that holds anything is left alone.
    WriteBytes("s/scripts/sc1009.txt", "mine");
    EXPECT_EQ(RunShell(vrkset + " --new s"), 1);
    EXPECT_NE(ReadBytes("run.txt").find("not an empty folder"), std::string::npos) << ReadBytes("run.txt");
    EXPECT_EQ(ReadBytes("s/scripts/sc1009.txt"), "mine");
    ASSERT_EQ(RunShell(vrkset + " --new t"), 0) << ReadBytes("run.txt");
    ASSERT_EQ(RunShell(vrkset + " t/set.manifest out tables.cpp"), 0) << ReadBytes("run.txt");
    EXPECT_TRUE(ReadBytes("tables.cpp") == ReadBytes(QV_STARTER_TABLES))
        << "the starter's driver was built over another set";
}

// The starter's pictures are the demo's painted with words of no story: the
// ones that carry the story's words differ from the demo's, the rest are the same.
TEST(StarterSet, PicturesCarryNoneOfTheDemosStoryWords) {
    ScratchDir dir;
    ASSERT_EQ(RunShell(std::string(QV_VRKSET) + " --new s"), 0) << ReadBytes("run.txt");
    // (omake1's mask follows the letters of its track titles, so it differs too.)
    const std::string worded[] = {"PICTURE/TITLE/logo.bmp",  "PICTURE/TITLE/000001.bmp", "PICTURE/TITLE/obi.bmp",
                                  "PICTURE/SEET/omake1a.bmp", "PICTURE/SEET/omake1.bmp",  "PICTURE/SEET/omake2.bmp"};
    std::vector<KitMember> demo = DemoSheetMembers();
    for (KitMember& m : DemoTitleMembers()) demo.push_back(std::move(m));
    int compared = 0;
    for (const KitMember& m : demo) {
        std::string file = m.name.substr(m.name.rfind('/') + 1);
        std::string path = std::string(m.name.rfind("PICTURE/TITLE/", 0) == 0 ? "s/title/" : "s/sheets/") + file;
        if (!fs::exists(path)) continue;  // a slideshow spare the starter leaves out
        SCOPED_TRACE(m.name);
        bool words = false;
        for (const std::string& w : worded) words = words || m.name == w;
        EXPECT_EQ(ReadBytes(path) != std::string(m.bytes.begin(), m.bytes.end()), words);
        ++compared;
    }
    EXPECT_EQ(compared, 23);  // the nineteen sheets and the four title pictures
}

// The share of an area's pixels brighter than a level, in a frame the driver wrote.
double BrightShare(const std::string& frame, int x0, int y0, int x1, int y1, int level) {
    if (frame.size() != 54u + 800u * 600u * 3u) return -1;
    int bright = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(frame.data()) + 54 + (599 - y) * 2400 + 3 * x;
            bright += p[0] + p[1] + p[2] > 3 * level;
        }
    return static_cast<double>(bright) / ((x1 - x0) * (y1 - y0));
}

TEST(StarterSet, PlaysFromTheTitleThroughItsMessagesAndChoiceToItsEnding) {
    ASSERT_TRUE(fs::exists(std::string(QV_STARTER_DATA) + "/SCRIPT/scr.vrk")) << "the build made no starter set";
    ScratchDir dir;
    fs::copy(QV_STARTER_DATA, ".", fs::copy_options::recursive);
    // The title, a new game with the names as they stand, two clicks a
    // message (the first finishes its typing), the first option, the rest.
    std::string t =
        "0 move 790 590\n6500 frame title.bmp\n7100 move 616 254\n7200 click left\n"
        "9600 move 400 490\n9700 click left\n10300 move 325 520\n10400 click left\n13700 frame message.bmp\n";
    int ms = 13100;
    for (int i = 0; i < 9; ++i, ms += 700) t += std::to_string(ms) + " click left\n";
    t += std::to_string(ms) + " frame choice.bmp\n" + std::to_string(ms + 100) + " move 400 167\n" +
         std::to_string(ms + 200) + " click left\n";
    ms += 1700;
    for (int i = 0; i < 6; ++i, ms += 700) t += std::to_string(ms) + " click left\n";
    t += std::to_string(ms + 2000) + " frame logo.bmp\n" + std::to_string(ms + 2300) + " end\n";
    WriteBytes("t.txt", t);
    ASSERT_EQ(RunShell(std::string(QV_STARTER_DRIVER) + " --count-opcodes t.txt"), 0) << ReadBytes("run.txt");
    std::string out = ReadBytes("run.txt");
    EXPECT_EQ(out.find("messagebox"), std::string::npos) << out;
    EXPECT_NE(out.find(" exit 0\n"), std::string::npos) << out;
    // It chose, and it reached its GameEnd, not the end of the timeline.
    EXPECT_NE(out.find(" 12:1 "), std::string::npos) << out;
    EXPECT_NE(out.find(" 42:1 "), std::string::npos) << out;
    // The title is drawn; the message window holds bright text; the choice's
    // boxes stand over the scene; the logo is back after the ending.
    EXPECT_GT(BrightShare(ReadBytes("title.bmp"), 0, 0, 800, 600, 40), 0.5);
    EXPECT_GT(BrightShare(ReadBytes("message.bmp"), 30, 420, 630, 520, 180), 0.01);
    EXPECT_GT(BrightShare(ReadBytes("message.bmp"), 0, 0, 800, 400, 40), 0.5);  // the background behind it
    EXPECT_GT(BrightShare(ReadBytes("choice.bmp"), 310, 150, 490, 185, 180), 0.02);
    EXPECT_GT(BrightShare(ReadBytes("logo.bmp"), 0, 0, 800, 600, 12), 0.02);
}

}  // namespace
