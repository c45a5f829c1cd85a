// The kit's work on several threads: every job runs once, archives and
// painted labels come out the same as when made one at a time.
#include "tools/kit/kit_parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/support/picture_fixture.h"
#include "tools/kit/canvas.h"
#include "tools/kit/kit_text.h"
#include "tools/kit/vrk_write.h"

namespace {

TEST(KitParallel, EveryJobRunsOnce) {
    std::vector<std::atomic<int>> runs(1000);
    KitParallelFor(1000, [&runs](int i) { runs[static_cast<size_t>(i)]++; });
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    KitParallelFor(0, [](int) { FAIL() << "no job to run"; });
}

// Pictures are packed on threads: the archive is the same bytes every time
// and its rows follow the members' order.
TEST(KitParallel, PackedArchivesDoNotDependOnTheThreads) {
    std::vector<KitMember> members;
    for (int k = 0; k < 24; ++k)
        members.push_back({"PICTURE/BG/p" + std::to_string(k) + ".bmp", PatternBmp24(40 + k, 30, k)});
    members.push_back({"PICTURE/BG/s.bin", std::vector<uint8_t>(50, 7)});
    std::vector<uint8_t> first, second;
    std::vector<ArchiveIndexEntry> rows1, rows2;
    std::string error;
    ASSERT_TRUE(BuildArchive("x.vrk", members, &first, &rows1, &error)) << error;
    ASSERT_TRUE(BuildArchive("x.vrk", members, &second, &rows2, &error)) << error;
    EXPECT_EQ(first, second);
    ASSERT_EQ(rows1.size(), members.size());
    uint32_t next = 0;
    for (size_t i = 0; i < rows1.size(); ++i) {
        EXPECT_EQ(std::string(rows1[i].name), members[i].name);
        EXPECT_EQ(rows1[i].offset, next);
        next = rows1[i].offset + rows1[i].size + 1;
    }
}

// Labels drawn on several threads at once match the same labels drawn one
// after another.
TEST(KitParallel, TextFromSeveralThreadsMatchesTextDrawnAlone) {
    const char* const texts[] = {"はじめから", "つづきから", "設定", "おまけ", "終了", "セーブ", "ロード", "音量"};
    std::vector<KitCanvas> alone, together(8);
    for (const char* t : texts) {
        KitCanvas c = MakeCanvas(200, 40, KitRgb{0, 0, 0}, 0);
        CanvasJText(c, 4, 4, 14 + static_cast<int32_t>(alone.size()) % 4, t, KitRgb{255, 255, 255});
        alone.push_back(std::move(c));
    }
    KitParallelFor(8, [&](int i) {
        KitCanvas c = MakeCanvas(200, 40, KitRgb{0, 0, 0}, 0);
        CanvasJText(c, 4, 4, 14 + i % 4, texts[i], KitRgb{255, 255, 255});
        together[static_cast<size_t>(i)] = std::move(c);
    });
    for (size_t i = 0; i < alone.size(); ++i) {
        int32_t inked = 0;
        for (uint8_t m : alone[i].mask) inked += m > 0;
        EXPECT_GT(inked, 20) << texts[i] << " drew nothing (no Gothic face installed?)";
        EXPECT_TRUE(alone[i].mask == together[i].mask) << texts[i];
        EXPECT_TRUE(alone[i].pixels.size() == together[i].pixels.size()) << texts[i];
    }
}

}  // namespace
