// A writer killed at random instants never leaves a broken file: after every
// kill sys.dat and the quick save hold one whole write, the old or the new,
// and a manual save's thumbnail is of its record's save or, killed between
// the two renames, of the next one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/file_io.h"
#include "runtime/capture.h"
#include "runtime/settings.h"
#include "scenario/interpreter.h"
#include "screens/name_entry.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"

namespace {

constexpr const char kScript[] = "SCRIPT/sc1009.bin";

// Generation g of the data: every read-flag word and every variable holds g,
// and the thumbnail is "BM" and g.
void Stamp(uint32_t g) {
    for (uint32_t& w : SettingsBlock.readFlags) w = g;
    for (int32_t& v : ScenarioState.vars) v = static_cast<int32_t>(g);
    ThumbnailBuffer[0] = 'B';
    ThumbnailBuffer[1] = 'M';
    std::memcpy(ThumbnailBuffer + 2, &g, 4);
    ThumbnailSize = 6;
}

[[noreturn]] void WriteForever() {
    for (uint32_t g = 1;; ++g) {
        Stamp(g);
        SaveSystemData();
        SaveGameData(0, SaveKindQuick, 0, nullptr);
        SaveGameData(1, SaveKindManual, 9, nullptr);
    }
}

// The generation a whole file holds, or -1 when the file is not one write.
int64_t SysDatGeneration() {
    std::string b = ReadBytes(kSystemDataPath);
    if (b.size() != sizeof(SettingsBlockRecord)) return -1;
    SettingsBlockRecord s;
    std::memcpy(&s, b.data(), sizeof s);
    for (uint32_t w : s.readFlags)
        if (w != s.readFlags[0]) return -1;
    if (s.navigator != 3) return -1;
    return s.readFlags[0];
}

int64_t SaveGeneration(int32_t kind = SaveKindQuick, int32_t slot = 0) {
    SaveRecord r{};
    if (LoadGameData(kind, slot, &r) != 2) return -1;
    for (int32_t v : r.vars)
        if (v != r.vars[0]) return -1;
    return r.vars[0];
}

int64_t ThumbnailGeneration() {
    std::string b = ReadBytes("SAVE/save9.bmp");
    if (b.size() != 6 || b.compare(0, 2, "BM") != 0) return -1;
    uint32_t g;
    std::memcpy(&g, b.data() + 2, 4);
    return g;
}

TEST(SaveKill, EveryKillLeavesTheOldOrTheNewFile) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    std::filesystem::create_directory("SCRIPT");
    std::vector<uint8_t> script(500, 1);
    std::vector<ArchiveIndexEntry> rows = MakeArchive(kScriptArchive, {kScript}, {script});
    const ArchiveIndex saved = ScriptIndex;
    ScriptIndex = {rows.data(), static_cast<int32_t>(rows.size())};
    LoadSystemData();
    SetDefaultSettings();
    SettingsBlock.navigator = 3;
    std::memset(&ScenarioState, 0, sizeof ScenarioState);
    std::strcpy(ScenarioState.scriptName, kScript);
    ScenarioState.opPc = 100;
    ScenarioState.waitActive = 1;
    Stamp(0);
    ASSERT_EQ(SaveSystemData(), 7552);
    ASSERT_EQ(SaveGameData(0, SaveKindQuick, 0, nullptr), 1);
    ASSERT_EQ(SaveGameData(1, SaveKindManual, 9, nullptr), 1);

    std::mt19937 random(12);
    int64_t lastSys = 0, lastSave = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteForever();
        usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        int64_t sys = SysDatGeneration();
        int64_t save = SaveGeneration();
        ASSERT_GE(sys, 0) << "round " << round;
        ASSERT_GE(save, 0) << "round " << round;
        int64_t manual = SaveGeneration(SaveKindManual, 9), picture = ThumbnailGeneration();
        ASSERT_GE(manual, 0) << "round " << round;
        EXPECT_TRUE(picture == manual || picture == manual + 1)
            << "round " << round << ": the record of save " << manual << " under the picture of " << picture;
        lastSys = sys;
        lastSave = save;
    }
    // The next start-up clears what the cut-off writes left beside the
    // files, and the files stay whole.
    auto temporaries = [] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator("SAVE"))
            n += e.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    };
    const int left = temporaries();
    ASSERT_EQ(PlatformLockFolder(kSaveFolder), FolderLock::Held);
    LoadSystemData();
    PlatformUnlockFolder();
    EXPECT_EQ(temporaries(), 0) << left << " before the start-up";
    EXPECT_EQ(SysDatGeneration(), lastSys);
    EXPECT_EQ(SaveGeneration(), lastSave);
    ScriptIndex = saved;
    // The writer ran between the kills (else the test proves nothing).
    EXPECT_GT(lastSys + lastSave, 0);
}

}  // namespace
