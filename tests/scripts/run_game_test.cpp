// scripts/run-game.sh: builds only what the game needs and starts it in the
// demo data set.  Run on a copy of the script, with stand-ins for cmake and
// the game that record how they were called.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/headless_env.h"

namespace {

namespace fs = std::filesystem;

void WriteScript(const std::string& path, const std::string& text) {
    WriteBytes(path, text);
    ::chmod(path.c_str(), 0755);
}

TEST(RunGame, BuildsOnlyTheGameAndItsDataSetThenStartsIt) {
    ScratchDir dir;
    fs::create_directories("tree/scripts");
    fs::create_directories("tree/build/demo-data");
    fs::create_directories("bin");
    fs::copy_file(std::string(QV_SOURCE_DIR) + "/scripts/run-game.sh", "tree/scripts/run-game.sh");
    WriteScript("bin/cmake", "#!/bin/sh\necho \"cmake $*\" >> \"" + dir.path + "/calls.txt\"\n");
    WriteScript("tree/build/quenvale", "#!/bin/sh\necho \"game in $(pwd)\" >> \"" + dir.path + "/calls.txt\"\n");
    std::string cmd = "PATH=\"" + dir.path + "/bin:$PATH\" bash tree/scripts/run-game.sh > out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadBytes("out.txt");
    std::string calls = ReadBytes("calls.txt");
    std::string tree = fs::canonical("tree").string();
    size_t build = calls.find("cmake --build build ");
    ASSERT_NE(build, std::string::npos) << calls;
    std::string buildLine = calls.substr(build, calls.find('\n', build) - build);
    // Exactly the game and the data set it starts on: no tests, no benchmarks.
    size_t targets = buildLine.find(" --target ");
    ASSERT_NE(targets, std::string::npos) << buildLine;
    std::string names = buildLine.substr(targets + 10);
    EXPECT_TRUE(names == "quenvale demo-data-set" || names == "demo-data-set quenvale") << buildLine;
    EXPECT_NE(calls.find("game in " + tree + "/build/demo-data\n"), std::string::npos) << calls;
    EXPECT_TRUE(fs::is_directory("tree/build/demo-data/SAVE"));
}

}  // namespace
