// The game booted on the demo data set the build made: quenvale-headless,
// driven by a timeline, draws the cursor art where the mouse is (over the
// logo, once its fade from white is over).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/headless_env.h"

namespace {

namespace fs = std::filesystem;

// Pixel (x, y) of a written 800 x 600 frame as 0xRRGGBB (rows stored bottom-up).
uint32_t FramePixel(const std::string& frame, int x, int y) {
    size_t at = 54 + static_cast<size_t>(599 - y) * 800 * 3 + static_cast<size_t>(x) * 3;
    if (frame.size() != 54 + 800u * 600u * 3u || at + 2 >= frame.size()) return 0xFFFFFFFFu;
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(frame[i])); };
    return byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
}

constexpr uint32_t kPointerFill = 0xFFFAEB;  // the arrow's fill on the common sheet

TEST(DemoBoot, CursorFollowsTheMouse) {
    std::string data = std::string(QV_BINARY_DIR) + "/demo-data";
    ASSERT_TRUE(fs::exists(data + "/PICTURE/SEET/set.vrk")) << "the build made no demo data set at " << data;
    ScratchDir dir;  // a copy, so the run's saves stay out of the build's set
    fs::copy(data, dir.path, fs::copy_options::recursive);
    WriteBytes("t.txt",
               "0 move 200 150\n"
               "1600 frame a.bmp\n"
               "1700 move 520 410\n"
               "2200 frame b.bmp\n"
               "2300 end\n");
    std::string out = RunHeadlessDriver("t.txt");
    ASSERT_NE(out.find("exit 0"), std::string::npos) << out;
    std::string a = ReadBytes("a.bmp"), b = ReadBytes("b.bmp");
    // The pointer's hot spot is its tip: the fill lies just below and right of it.
    EXPECT_EQ(FramePixel(a, 202, 156), kPointerFill) << out;
    EXPECT_EQ(FramePixel(b, 522, 416), kPointerFill) << out;
    // It moved: the old place shows no pointer any more, the new one none before.
    EXPECT_NE(FramePixel(b, 202, 156), kPointerFill);
    EXPECT_NE(FramePixel(a, 522, 416), kPointerFill);
    // Around the arrow the sheet is clear: what lies behind shows through.
    EXPECT_EQ(FramePixel(a, 200 + 28, 150 + 4), FramePixel(a, 700, 50));
}

// Runs the driver under a time limit, so a start-up that blocks ends the test
// instead of hanging it; returns what it printed and its status (124: killed).
std::string RunDriverBounded(const std::string& timeline, int* status) {
    std::string cmd = "timeout -k 5 30 " + std::string(QV_BINARY_DIR) + "/quenvale-headless " + timeline + " 2>&1";
    std::string out;
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// FIFOs nobody writes in place of the effects archive and of the picture
// archive the start-up reads: the game does not wait on them, it runs on
// without their members.
TEST(DemoBoot, FifosInPlaceOfArchivesDoNotStopTheStartUp) {
    std::string data = std::string(QV_BINARY_DIR) + "/demo-data";
    ASSERT_TRUE(fs::exists(data + "/SOUND/SE/se.vrk")) << "the build made no demo data set at " << data;
    ScratchDir dir;
    fs::copy(data, dir.path, fs::copy_options::recursive);
    for (const char* archive : {"SOUND/SE/se.vrk", "PICTURE/SEET/set.vrk", "PICTURE/TITLE/tai.vrk"}) {
        fs::remove(archive);
        ASSERT_EQ(::mkfifo(archive, 0600), 0) << archive;
    }
    WriteBytes("t.txt", "0 move 200 150\n300 frame a.bmp\n2000 frame b.bmp\n2100 end\n");
    int status = -1;
    std::string out = RunDriverBounded("t.txt", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    EXPECT_EQ(ReadBytes("b.bmp").size(), 54u + 800u * 600u * 3u) << out;
}

}  // namespace
