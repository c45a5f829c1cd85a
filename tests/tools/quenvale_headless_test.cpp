// The scripted driver: a timeline runs the game loop on a fake clock and the
// same timeline gives the same output, frames included, twice over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/file_io.h"
#include "tests/support/headless_env.h"

namespace {

namespace fs = std::filesystem;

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

// The pointer of the demo data set's common sheet: K outline, W fill, blank
// clear; its tip (top-left) is the hot spot.
const char* const kPointerArt[] = {
    "K             ", "KK            ", "KWK           ", "KWWK          ", "KWWWK         ", "KWWWWK        ",
    "KWWWWWK       ", "KWWWWWWK      ", "KWWWWWWWK     ", "KWWWWWWWWK    ", "KWWWWWWWWWK   ", "KWWWWWWWWWWK  ",
    "KWWWWWWWWWWWK ", "KWWWWWWKKKKKKK", "KWWWKWWK      ", "KWWKKWWK      ", "KWK  KWWK     ", "KK   KWWK     ",
    "K     KWWK    ", "      KWWK    ", "       KWWK   ", "       KWWK   ", "        KK    ",
};

uint32_t Le32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// One frame of the demo data set, pixel by pixel: the title screen has no
// pictures of its own yet, so it is black but for the pointer at the mouse.
TEST(QuenvaleHeadless, KnownFrameShowsThePointerOnBlack) {
    std::string data = std::string(QV_BINARY_DIR) + "/demo-data";
    ASSERT_TRUE(fs::exists(data + "/PICTURE/SEET/set.vrk")) << "the build made no demo data set at " << data;
    ScratchDir dir;
    fs::copy(data, dir.path, fs::copy_options::recursive);
    // Without the logo's picture the screen behind the pointer stays black
    // once the logo's fade from white is over.
    fs::remove("PICTURE/TITLE/tai.vrk");
    WriteBytes("t.txt", "0 move 100 100\n1800 frame a.bmp\n1900 end\n");
    std::string out = RunDriver("t.txt");
    ASSERT_NE(out.find("status 0"), std::string::npos) << out;
    std::string f = ReadBytes("a.bmp");
    // A 24-bit BMP of 800 x 600, rows bottom-up: 54 + 2,400 x 600 bytes.
    ASSERT_EQ(f.size(), 1440054u);
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(Le32At(f, 2), 1440054u);
    EXPECT_EQ(Le32At(f, 10), 54u);
    EXPECT_EQ(Le32At(f, 18), 800u);
    EXPECT_EQ(Le32At(f, 22), 600u);
    EXPECT_EQ(Le32At(f, 26), 1u | 24u << 16);  // one plane, 24 bits
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint32_t want = 0;
            int ax = x - 100, ay = y - 100;
            if (ay >= 0 && ay < 23 && ax >= 0 && ax < 14) {
                char c = kPointerArt[ay][ax];
                want = c == 'K' ? 0x101018u : c == 'W' ? 0xFFFAEBu : 0u;
            }
            size_t at = 54 + static_cast<size_t>(599 - y) * 2400 + static_cast<size_t>(x) * 3;
            uint32_t got = static_cast<uint32_t>(static_cast<uint8_t>(f[at + 2])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(f[at + 1])) << 8 | static_cast<uint8_t>(f[at]);
            if (got != want && ++wrong <= 5) ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << got;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(QuenvaleHeadless, MalformedTimelineIsRefusedWithItsLine) {
    ScratchDir dir;
    WriteBytes("t.txt", "0 move 1 2\n10 jump\n");
    std::string out = RunDriver("t.txt");
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
}

// Values the game could not hold, unknown names and lines without their
// arguments are refused before the run, with the line and what was wrong.
TEST(QuenvaleHeadless, RefusesTimelineValuesOutOfRangeNamingTheLine) {
    struct Case {
        const char* line;
        const char* words;
    } cases[] = {
        {"100 move 0 2147483647", "move: Y \"2147483647\""},
        {"100 move 32768 0", "move: X \"32768\""},
        {"100 move 0 -32769", "-32768 to 32767"},
        {"100 move 1x 0", "move: X \"1x\""},
        {"100 move 5", "move X Y"},
        {"100 wheel 2147483647", "wheel: N \"2147483647\""},
        {"100 wheel 274", "-273 to 273"},
        {"100 wheel -274", "-273 to 273"},
        {"100 ime-compose a 2147483647", "CURSOR \"2147483647\""},
        {"100 ime-compose \xE3\x81\x82\xE3\x81\x84 3", "0 to 2"},  // two characters
        {"100 ime-compose a -1", "CURSOR \"-1\""},
        {"99999999999 end", "the time \"99999999999\""},
        {"-5 end", "the time \"-5\""},
        {"100 tap foo", "unknown key \"foo\""},
        {"100 keydown 256", "unknown key \"256\""},
        {"100 press middlish", "unknown button \"middlish\""},
        {"100 jump", "unknown command \"jump\""},
    };
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteBytes("t.txt", std::string("0 move 1 2\n") + c.line + "\n300 end\n");
        std::string out = RunDriver("t.txt");
        EXPECT_NE(out.find(std::string("timeline line 2: ")), std::string::npos) << out;
        EXPECT_NE(out.find(c.words), std::string::npos) << out;
        EXPECT_NE(out.find("status 2"), std::string::npos) << out;
        EXPECT_EQ(out.find("exit"), std::string::npos) << "the game ran: " << out;
    }
    // The edges themselves are taken.
    WriteBytes("t.txt",
               "0 move -32768 32767\n10 wheel 273\n20 wheel -273\n30 ime-start\n"
               "40 ime-compose \xE3\x81\x82\xE3\x81\x84 2\n50 keydown 255\n60 end\n");
    std::string out = RunDriver("t.txt");
    EXPECT_NE(out.find("exit 0\nstatus 0"), std::string::npos) << out;
}

TEST(QuenvaleHeadless, AFrameThatCannotBeWrittenFailsTheRun) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    for (const char* path : {"no/such/folder/a.bmp", "/dev/full"}) {
        SCOPED_TRACE(path);
        WriteBytes("t.txt", std::string("0 frame ok.bmp\n100 frame ") + path + "\n200 end\n");
        std::string out = RunDriver("t.txt");
        EXPECT_NE(out.find(std::string("frame ") + path + ": cannot write"), std::string::npos) << out;
        EXPECT_NE(out.find("status 1"), std::string::npos) << out;
        EXPECT_EQ(ReadBytes("ok.bmp").size(), 54u + 800u * 600u * 3u);  // the run went on
    }
}

// A copy of the game holding the folder's SAVE: the driver says so in one
// line and fails before the run, writing nothing there.
TEST(QuenvaleHeadless, ASaveFolderAnotherCopyHoldsFailsTheRun) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    WriteBytes("t.txt", "100 close\n");  // a close writes sys.dat
    ASSERT_EQ(PlatformLockFolder("SAVE"), FolderLock::Held);
    EXPECT_EQ(RunDriver("t.txt"), "quenvale-headless: SAVE is in use by another copy of the game\nstatus 1\n");
    EXPECT_FALSE(fs::exists("SAVE/sys.dat"));
    PlatformUnlockFolder();
    std::string out = RunDriver("t.txt");
    EXPECT_NE(out.find("exit 0\nstatus 0"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists("SAVE/sys.dat"));
}

TEST(QuenvaleHeadless, HelpPrintsTheUsage) {
    for (const char* flag : {"-h", "--help"}) {
        SCOPED_TRACE(flag);
        std::string out = RunDriver(flag);
        EXPECT_EQ(out.rfind("usage: quenvale-headless [--count-opcodes] TIMELINE\n", 0), 0u) << out;
        EXPECT_NE(out.find("status 0"), std::string::npos) << out;
    }
    EXPECT_NE(RunDriver("").find("status 2"), std::string::npos);
    EXPECT_NE(RunDriver("--count-opcodes").find("status 2"), std::string::npos);
    EXPECT_NE(RunDriver("--count t.txt").find("status 2"), std::string::npos);
}

// The help is the timeline's reference: every command the driver takes is
// listed at the start of a line of it, and each listed one runs.
TEST(QuenvaleHeadless, HelpListsEveryTimelineCommandItTakes) {
    std::string help = RunDriver("--help");
    struct Command {
        const char* name;
        const char* args;
    } commands[] = {
        {"move", "10 20"}, {"press", "left"}, {"release", "left"}, {"click", "right"}, {"keydown", "z"},
        {"keyup", "z"}, {"tap", "pagedown"}, {"wheel", "-2"}, {"activate", ""}, {"deactivate", ""},
        {"click-activate", ""}, {"minimize", ""}, {"close", ""}, {"escape", ""}, {"ime-start", ""},
        {"ime-compose", "\xE3\x81\x82 1"}, {"ime-result", "\xE3\x81\x82"}, {"frame", "f.bmp"}, {"end", ""},
    };
    // The words that open the statement lines: "  NAME ARGS", "  a|b ARGS", "  a | b   what".
    std::set<std::string> listed;
    for (size_t at = help.find("\n  "); at != std::string::npos; at = help.find("\n  ", at + 1)) {
        std::string line = help.substr(at + 3, help.find('\n', at + 1) - at - 3);
        std::string head = line.substr(0, line.find("  "));
        for (size_t w = 0; w < head.size();) {
            size_t end = head.find_first_of(" |", w);
            if (end == std::string::npos) end = head.size();
            if (end > w) listed.insert(head.substr(w, end - w));
            w = end + 1;
        }
    }
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        EXPECT_TRUE(listed.count(name)) << help;
        WriteBytes("t.txt", "0 " + name + " " + c.args + "\n100 end\n");
        EXPECT_NE(RunDriver("t.txt").find("status 0"), std::string::npos);
    }
    // The key names it lists are the ones it takes.
    size_t keys = help.find("Key names:");
    ASSERT_NE(keys, std::string::npos) << help;
    std::string line = help.substr(keys + 10, help.find('\n', keys) - keys - 10);
    size_t count = 0;
    for (size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos; ++count) {
        size_t end = line.find(' ', at);
        std::string key = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end;
        WriteBytes("t.txt", "0 tap " + key + "\n100 end\n");
        EXPECT_NE(RunDriver("t.txt").find("status 0"), std::string::npos) << key;
    }
    EXPECT_GE(count, 20u) << line;
}

// The count is of opcodes run: a new game on the demo set has loaded one
// script and shown messages by the time its first line is typed, and has
// met no choice yet; a run that never leaves the title counts nothing.
TEST(QuenvaleHeadless, CountsTheOpcodesTheScriptsRan) {
    ScratchDir dir;
    fs::copy(std::string(QV_BINARY_DIR) + "/demo-data", ".", fs::copy_options::recursive);
    WriteBytes("t.txt", "0 close\n");
    std::string idle = RunDriver("--count-opcodes t.txt");
    EXPECT_NE(idle.find(" opcodes 1:0 2:0 "), std::string::npos) << idle;
    EXPECT_NE(idle.find(" opcodes-missing 1 2 3 "), std::string::npos) << idle;
    EXPECT_EQ(RunDriver("t.txt").find("opcodes"), std::string::npos);
    WriteBytes("t.txt",
               "0 move 790 590\n7100 move 616 254\n7200 click left\n9600 move 400 490\n9700 click left\n"
               "10300 move 325 520\n10400 click left\n11000 move 300 200\n20000 end\n");
    std::string play = RunDriver("--count-opcodes t.txt");
    EXPECT_NE(play.find(" opcodes 1:1 "), std::string::npos) << play;
    EXPECT_NE(play.find(" 12:0 "), std::string::npos) << play;
    EXPECT_EQ(play.find(" 11:0 "), std::string::npos) << play;
    size_t missing = play.find(" opcodes-missing ");
    ASSERT_NE(missing, std::string::npos) << play;
    EXPECT_LT(missing, play.find(" exit 0"));
}

}  // namespace
