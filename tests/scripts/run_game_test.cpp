// scripts/run-game.sh: builds only what the game needs and starts it in the
// player's own folder, whose data folders link to the built set and whose
// SAVE/ stays.  Run on a copy of the script, with stand-ins for cmake and the
// game that record how they were called, and a home of the test's own.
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

class RunGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The data set as the build makes it, with its empty SAVE/.
        for (const char* d : {"tree/scripts", "tree/build/demo-data/PICTURE", "tree/build/demo-data/SOUND",
                              "tree/build/demo-data/SCRIPT", "tree/build/demo-data/SAVE", "bin", "home"})
            fs::create_directories(d);
        fs::copy_file(std::string(QV_SOURCE_DIR) + "/scripts/run-game.sh", "tree/scripts/run-game.sh");
        WriteScript("bin/cmake", "#!/bin/sh\necho \"cmake $*\" >> \"" + dir.path + "/calls.txt\"\n");
        WriteScript("tree/build/quenvale",
                    "#!/bin/sh\necho \"game in $(pwd -P)\" >> \"" + dir.path + "/calls.txt\"\n");
    }
    // Runs the script with HOME (and XDG_DATA_HOME when given) in the scratch folder.
    int Run(const std::string& xdg = "") {
        std::string env = "HOME=\"" + dir.path + "/home\" " +
                          (xdg.empty() ? "env -u XDG_DATA_HOME " : "XDG_DATA_HOME=\"" + xdg + "\" ");
        std::string cmd = env + "PATH=\"" + dir.path + "/bin:$PATH\" bash tree/scripts/run-game.sh > out.txt 2>&1";
        return std::system(cmd.c_str());
    }
    ScratchDir dir;
};

TEST_F(RunGame, BuildsOnlyTheGameAndItsDataSetThenStartsItInThePlayersFolder) {
    ASSERT_EQ(Run(), 0) << ReadBytes("out.txt");
    std::string calls = ReadBytes("calls.txt");
    size_t build = calls.find("cmake --build build ");
    ASSERT_NE(build, std::string::npos) << calls;
    std::string buildLine = calls.substr(build, calls.find('\n', build) - build);
    // Exactly the game and the data set it starts on: no tests, no benchmarks.
    size_t targets = buildLine.find(" --target ");
    ASSERT_NE(targets, std::string::npos) << buildLine;
    std::string names = buildLine.substr(targets + 10);
    EXPECT_TRUE(names == "quenvale demo-data-set" || names == "demo-data-set quenvale") << buildLine;

    const fs::path play = fs::canonical("home") / ".local/share/quenvale";
    EXPECT_NE(calls.find("game in " + play.string() + "\n"), std::string::npos) << calls;
    for (const char* d : {"PICTURE", "SOUND", "SCRIPT"}) {
        EXPECT_TRUE(fs::is_symlink(play / d)) << d;
        EXPECT_EQ(fs::canonical(play / d), fs::canonical(std::string("tree/build/demo-data/") + d)) << d;
    }
    EXPECT_TRUE(fs::is_directory(play / "SAVE"));
    EXPECT_TRUE(fs::is_empty("tree/build/demo-data/SAVE")) << "nothing is saved in the build tree";
    EXPECT_TRUE(fs::is_empty(play / "SAVE"));

    // The saves stay through the next start, and through a build tree made anew.
    WriteBytes((play / "SAVE/save1.sav").string(), "the player's save");
    fs::remove_all("tree/build/demo-data/SCRIPT");
    fs::create_directories("tree/build/demo-data/SCRIPT");
    ASSERT_EQ(Run(), 0) << ReadBytes("out.txt");
    EXPECT_EQ(ReadBytes((play / "SAVE/save1.sav").string()), "the player's save");
    EXPECT_EQ(fs::canonical(play / "SCRIPT"), fs::canonical("tree/build/demo-data/SCRIPT"));
}

TEST_F(RunGame, PlaysUnderXdgDataHomeWhenItIsSet) {
    fs::create_directories("data-home");
    ASSERT_EQ(Run(dir.path + "/data-home"), 0) << ReadBytes("out.txt");
    EXPECT_TRUE(fs::is_directory("data-home/quenvale/SAVE"));
    EXPECT_NE(ReadBytes("calls.txt").find("game in " + fs::canonical("data-home/quenvale").string() + "\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists("home/.local"));
    // A relative value is no base folder: HOME's is used.
    ASSERT_EQ(Run("data-home"), 0) << ReadBytes("out.txt");
    EXPECT_TRUE(fs::is_directory("home/.local/share/quenvale/SAVE"));
}

// Saves made while the game played in the build tree come along once, into a
// save folder that has none yet; a folder of the player's is never replaced.
TEST_F(RunGame, TheBuildTreesSavesComeAlongOnceAndThePlayersFoldersStay) {
    fs::create_directories("tree/build/demo-data/SAVE");
    WriteBytes("tree/build/demo-data/SAVE/sys.dat", "settings");
    WriteBytes("tree/build/demo-data/SAVE/save3.sav", "an old save");
    WriteBytes("tree/build/demo-data/SAVE/notes.txt", "not the game's");
    ASSERT_EQ(Run(), 0) << ReadBytes("out.txt");
    const std::string save = "home/.local/share/quenvale/SAVE/";
    EXPECT_EQ(ReadBytes(save + "sys.dat"), "settings");
    EXPECT_EQ(ReadBytes(save + "save3.sav"), "an old save");
    EXPECT_FALSE(fs::exists(save + "notes.txt"));
    WriteBytes(save + "sys.dat", "newer settings");
    ASSERT_EQ(Run(), 0) << ReadBytes("out.txt");
    EXPECT_EQ(ReadBytes(save + "sys.dat"), "newer settings");

    fs::remove("home/.local/share/quenvale/SOUND");
    fs::create_directories("home/.local/share/quenvale/SOUND");
    EXPECT_NE(Run(), 0);
    EXPECT_NE(ReadBytes("out.txt").find("SOUND is not a link"), std::string::npos) << ReadBytes("out.txt");
    EXPECT_TRUE(fs::is_directory("home/.local/share/quenvale/SOUND"));
}

}  // namespace
