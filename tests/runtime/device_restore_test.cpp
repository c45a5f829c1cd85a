// What the device restore brings back: slots 0 to 6 filled the way the game
// fills them (loose files and archive members, whole pictures, pictures at
// positions, masked pairs, 8- and 24-bit pictures, long lists, a whole picture
// between list loads) must hold the very same texels, records and cells after
// a screen-mode change and after a lost device.
#include "runtime/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/picture_loader.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/video_setup.h"
#include "tools/kit/bmp_write.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kGameSlots = 7;
constexpr int32_t kGameSize[kGameSlots] = {1024, 1024, 1024, 1024, 1024, 512, 256};

// A 24-bit picture whose colours depend on x, y and seed, with a black band
// (24-bit black stays opaque).
Bytes Picture24(int32_t w, int32_t h, uint8_t seed) {
    std::vector<KitRgb> px(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            KitRgb c{static_cast<uint8_t>(x * 7 + seed), static_cast<uint8_t>(y * 5 + 3 * seed),
                     static_cast<uint8_t>((x ^ y) + seed)};
            if (y % 16 == 3) c = {0, 0, 0};
            px[static_cast<size_t>(y) * w + x] = c;
        }
    return MakeBmp24(w, h, px.data());
}

// An 8-bit picture: index 0 is black (transparent when copied unmasked), the
// other indices colours that depend on seed.
Bytes Picture8(int32_t w, int32_t h, uint8_t seed) {
    KitRgb pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = {static_cast<uint8_t>(i + seed), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3 + seed)};
    pal[0] = {0, 0, 0};
    std::vector<uint8_t> idx(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            idx[static_cast<size_t>(y) * w + x] = (x + y) % 9 == 0 ? 0 : static_cast<uint8_t>(x + 2 * y + seed);
    return MakeBmp8(w, h, pal, idx.data());
}

Bytes GreyMask(int32_t w, int32_t h, uint8_t seed) {
    std::vector<uint8_t> lv(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) lv[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x * 3 + y + seed);
    return MakeGreyMask(w, h, lv.data());
}

// A 24-bit mask (alpha from the mean of its three channels).
Bytes ColourMask(int32_t w, int32_t h, uint8_t seed) {
    std::vector<KitRgb> px(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = {static_cast<uint8_t>(x + seed), static_cast<uint8_t>(y),
                                                  static_cast<uint8_t>(255 - x)};
    return MakeBmp24(w, h, px.data());
}

void Put(const std::string& path, const Bytes& b) { ASSERT_TRUE(KitWriteFile(path, b)) << path; }

struct Member {
    const char* archive;
    uint32_t offset, size;
};

// The archives and loose files every slot's loads read, made in the scratch
// directory under the game's own folder names.
struct Fixture {
    Member logo, title, obi, thumbAt, stripAt, charA, charAMask, charB, charBMask, sheet, sheetMask, other, popup,
        tiny[2];
    void Make() {
        auto add = [](const char* archive, const std::vector<std::string>& names, const std::vector<Bytes>& pics,
                      std::vector<Member*> out) {
            std::vector<ArchiveIndexEntry> rows = MakeArchive(archive, names, pics);
            ASSERT_EQ(rows.size(), out.size());
            for (size_t i = 0; i < rows.size(); ++i) *out[i] = {archive, rows[i].offset, rows[i].size};
        };
        add("PICTURE/TITLE/t.vrk", {"logo.bmp", "008001.bmp", "obi.bmp"},
            {Picture24(800, 600, 1), Picture24(800, 600, 2), Picture8(1024, 40, 3)}, {&logo, &title, &obi});
        add("PICTURE/SEET/s.vrk",
            {"thumb.bmp", "strip.bmp", "general.bmp", "generala.bmp", "t0.bmp", "t1.bmp"},
            {Picture8(300, 200, 4), Picture24(700, 90, 5), Picture8(512, 256, 6), GreyMask(512, 256, 7),
             Picture24(48, 40, 8), Picture8(48, 40, 9)},
            {&thumbAt, &stripAt, &sheet, &sheetMask, &tiny[0], &tiny[1]});
        add("PICTURE/CHAR/ch.vrk", {"a.bmp", "am.bmp", "b.bmp"},
            {Picture24(400, 600, 10), GreyMask(400, 600, 11), Picture8(400, 600, 12)}, {&charA, &charAMask, &charB});
        add("PICTURE/CHAR/mask.vrk", {"x.bin", "bm.bmp"}, {Bytes(33, 1), ColourMask(400, 600, 13)},
            {&other, &charBMask});
        add("PICTURE/SEET/pop.vrk", {"popup.bmp"}, {Picture24(256, 256, 14)}, {&popup});
        Put("OPENING/op001.bmp", Picture8(1024, 768, 15));
        Put("OPENING/cover.bmp", Picture24(300, 300, 16));
        for (int r = 0; r < 6; ++r) Put("SAVE/save" + std::to_string(r) + ".bmp", Picture24(116, 85, 20 + r));
        Put("SAVE/edge.bmp", Picture8(200, 200, 30));
        Put("FACE/face.bmp", Picture8(200, 300, 31));
        Put("FACE/facea.bmp", GreyMask(200, 300, 32));
        Put("FACE/cover24.bmp", Picture24(48, 40, 33));
        Put("BG/back.bmp", Picture24(512, 512, 34));
        Put("BG/frame.bmp", Picture24(100, 60, 35));
        Put("BG/framea.bmp", ColourMask(100, 60, 36));
    }
};

using Step = std::function<int32_t(const Fixture&, int32_t slot)>;

struct SlotPlan {
    const char* what;
    int32_t slot;
    int32_t kindAfter;
    int32_t countAfter;  // restoreCount after the loads
    std::vector<Step> loads;
};

Step ArchiveAt(Member Fixture::*m, int32_t x, int32_t y) {
    return [=](const Fixture& f, int32_t s) {
        return LoadBmpArchiveAt(s, (f.*m).archive, x, y, (f.*m).offset, (f.*m).size);
    };
}
Step ArchiveWhole(Member Fixture::*m) {
    return [=](const Fixture& f, int32_t s) { return LoadBmpArchive(s, (f.*m).archive, (f.*m).offset, (f.*m).size); };
}
Step ArchiveMasked(Member Fixture::*m, Member Fixture::*mask, int32_t x, int32_t y) {
    return [=](const Fixture& f, int32_t s) {
        const Member &p = f.*m, &k = f.*mask;
        return LoadBmpArchiveMasked(s, p.archive, k.archive, x, y, p.offset, p.size, k.offset, k.size);
    };
}
Step FileAt(std::string path, int32_t x, int32_t y) {
    return [=](const Fixture&, int32_t s) { return LoadBmpFileAt(s, path.c_str(), x, y); };
}
Step FileWhole(std::string path) {
    return [=](const Fixture&, int32_t s) { return LoadBmpFile(s, path.c_str()); };
}
Step FileMasked(std::string path, std::string mask, int32_t x, int32_t y) {
    return [=](const Fixture&, int32_t s) { return LoadBmpFileMasked(s, path.c_str(), mask.c_str(), x, y); };
}
Step TinyAt(int k, int32_t x, int32_t y) {
    return [=](const Fixture& f, int32_t s) {
        const Member& e = f.tiny[k];
        return LoadBmpArchiveAt(s, e.archive, x, y, e.offset, e.size);
    };
}

std::vector<SlotPlan> Plans() {
    std::vector<SlotPlan> plans = {
        {"logo at 0,0, the title as a whole picture, then the staff-roll strip: one archive", 0, 1, 2,
         {ArchiveAt(&Fixture::logo, 0, 0), ArchiveWhole(&Fixture::title), ArchiveAt(&Fixture::obi, 0, 700)}},
        {"a loose 8-bit whole picture over an older positioned list", 1, 0, 1,
         {FileAt("OPENING/cover.bmp", 0, 0), FileWhole("OPENING/op001.bmp")}},
        {"several entries: loose thumbnails, archive members over them, one clipped at the corner", 2, 1, 9,
         {FileAt("SAVE/save0.bmp", 0, 0), FileAt("SAVE/save1.bmp", 116, 0), FileAt("SAVE/save2.bmp", 232, 0),
          FileAt("SAVE/save3.bmp", 348, 0), FileAt("SAVE/save4.bmp", 464, 0), FileAt("SAVE/save5.bmp", 580, 0),
          ArchiveAt(&Fixture::thumbAt, 50, 40), ArchiveAt(&Fixture::stripAt, 0, 300),
          FileAt("SAVE/edge.bmp", 900, 900)}},
        {"masked pairs: archive pictures with masks from the same and another archive, a loose cut-in", 3, 3, 3,
         {ArchiveMasked(&Fixture::charA, &Fixture::charAMask, 0, 0),
          ArchiveMasked(&Fixture::charB, &Fixture::charBMask, 400, 0),
          FileMasked("FACE/face.bmp", "FACE/facea.bmp", 800, 0)}},
        {"a list that started over after 99 entries", 4, 1, 0 /* set below */, {}},
        {"a loose whole picture, then a masked sheet and a masked loose frame over it", 5, 3, 3,
         {FileWhole("BG/back.bmp"), ArchiveMasked(&Fixture::sheet, &Fixture::sheetMask, 0, 0),
          FileMasked("BG/frame.bmp", "BG/framea.bmp", 300, 400)}},
        {"entry 0 from one archive, a whole picture from another, a loose picture over it", 6, 1, 2,
         {TinyAt(1, 0, 0), ArchiveWhole(&Fixture::popup), FileAt("FACE/cover24.bmp", 10, 10)}},
    };
    // Slot 4: 103 loads of one size over two places, archive members and
    // loose files; the list starts over at the 100th, and what it drops lies
    // under later pictures.
    for (int k = 0; k < 103; ++k) {
        int32_t x = (k % 2) * 48, y = 0;
        if (k % 3 == 0)
            plans[4].loads.push_back(TinyAt(k % 2, x, y));
        else
            plans[4].loads.push_back(FileAt("FACE/cover24.bmp", x, y));
    }
    plans[4].countAfter = 5;  // 99 entries, then entry 98 and the four newest
    return plans;
}

class DeviceRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoSetUp();
        PlatformCreateWindow("t", WindowStyle::Framed, 100, 80, 806, 628);
        for (int s = 0; s < kGameSlots; ++s) CreateTextureSlot(s, kGameSize[s], kGameSize[s]);
    }
    void TearDown() override {
        PlatformDestroyWindow();
        VideoTearDown();
    }
    ScratchDir dir;
};

// Frames as the draw thread runs them until one finds the device ready to be
// reset; then the main thread's turn recovers it.
void FramesThenRecover() {
    for (int i = 0; i < 4 && !DeviceRecoveryPending.load(); ++i) RenderFrame();
    ASSERT_EQ(DeviceRecoveryPending.load(), 1);
    DeviceRecoverIfLost();
}

void LoseAndRecover() {
    DeviceSimulateLoss(2);
    DeviceChecked = 1;
    ASSERT_NO_FATAL_FAILURE(FramesThenRecover());
    ASSERT_EQ(WindowActive.load(), 1);
}

// The first reset finds the device lost again: everything stays released, no
// frame is tested until the window is activated, and then the loss is found
// and recovered as usual.
void StillLostThenActivated() {
    DeviceSimulateLoss(1);
    DeviceChecked = 1;
    DeviceScript(DeviceCall::Reset, {DeviceResult::DeviceLost});
    ASSERT_NO_FATAL_FAILURE(FramesThenRecover());
    ASSERT_EQ(WindowActive.load(), 0);
    ASSERT_EQ(Textures[0], 0);
    WndProc({EventType::Activate, 1, 0});
    ASSERT_NO_FATAL_FAILURE(FramesThenRecover());
    ASSERT_EQ(WindowActive.load(), 1);
}

// A mode change whose reset is refused keeps the old mode and restores all
// the same.
void RefusedModeChange() {
    HeadlessClearMessageBoxes();
    DeviceScript(DeviceCall::Reset, {DeviceResult::InvalidCall});
    ChangeScreenMode();
    ASSERT_EQ(Windowed, 1);
    ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
    EXPECT_EQ(HeadlessMessageBoxes()[0].text, "D3DERR_INVALIDCALL");
}

// Runs the plans' loads, then every mode change and device loss, and
// compares each planned slot with what it held, texel for texel.
void LoadAndRestore(const std::vector<SlotPlan>& plans) {
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.Make());
    for (const SlotPlan& p : plans) {
        SCOPED_TRACE(p.what);
        for (const Step& load : p.loads) ASSERT_EQ(load(f, p.slot), 1);
        EXPECT_EQ(TextureSlots[p.slot].kind, p.kindAfter);
        EXPECT_EQ(TextureSlots[p.slot].restoreCount, p.countAfter);
    }
    // Cells cut from every slot, some with pivots.
    for (int c = 0; c < 40; ++c) SetCellPivot(50 + c, c % kGameSlots, 16 * c, 8 * c, 100 + c, 60 + c, c, -c);
    SetCell(3, 0, 0, 0, 800, 600);

    std::vector<std::vector<uint32_t>> texels;
    auto records = std::make_unique<TextureSlotRecord[]>(kGameSlots);
    for (int s = 0; s < kGameSlots; ++s) {
        texels.push_back(SlotSnapshot(s));
        records[s] = TextureSlots[s];
    }
    auto cells = std::make_unique<CellRecord[]>(kCellCount);
    std::memcpy(cells.get(), Cells, sizeof Cells);
    // The pictures really are there: not a slot left blank.
    for (const SlotPlan& p : plans)
        EXPECT_NE(texels[p.slot], std::vector<uint32_t>(texels[p.slot].size(), 0)) << "slot " << p.slot;

    struct Event {
        const char* what;
        std::function<void()> run;
    } events[] = {
        {"to full screen", [] { ChangeScreenMode(); }},
        {"back to the window", [] { ChangeScreenMode(); }},
        {"a refused mode change", [] { RefusedModeChange(); }},
        {"a lost device", [] { LoseAndRecover(); }},
        {"a reset that finds the device still lost", [] { StillLostThenActivated(); }},
        {"a second lost device", [] { LoseAndRecover(); }},
    };
    for (const Event& e : events) {
        SCOPED_TRACE(e.what);
        ASSERT_NO_FATAL_FAILURE(e.run());
        for (const SlotPlan& p : plans) {
            SCOPED_TRACE(p.what);
            const int s = p.slot;
            ASSERT_NE(Textures[s], 0);
            int32_t w = 0, h = 0;
            ASSERT_EQ(DeviceTextureSize(Textures[s], &w, &h), 1);
            EXPECT_EQ(w, kGameSize[s]);
            EXPECT_EQ(h, kGameSize[s]);
            EXPECT_EQ(TextureSlots[s].inUse, 1);
            std::vector<uint32_t> now = SlotSnapshot(s);
            ASSERT_EQ(now.size(), texels[s].size());
            size_t differ = 0, first = now.size();
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != texels[s][i]) {
                    if (!differ) first = i;
                    ++differ;
                }
            EXPECT_EQ(differ, 0u) << "first at " << first % kGameSize[s] << "," << first / kGameSize[s];
            EXPECT_EQ(std::memcmp(&records[s], &TextureSlots[s], sizeof(TextureSlotRecord)), 0)
                << "the record changed: kind " << TextureSlots[s].kind << ", count " << TextureSlots[s].restoreCount;
        }
        EXPECT_EQ(std::memcmp(cells.get(), Cells, sizeof Cells), 0);
    }
    EXPECT_EQ(Windowed, 1);
}

TEST_F(DeviceRestoreTest, EverySlotComesBackTexelForTexel) { LoadAndRestore(Plans()); }

// A whole picture smaller than its slot leaves what lies beside it on
// screen: when a picture is then placed on the slot, the entries beside the
// whole picture stay in the list, before it, and only those it covers go.
// One slot of each size.
TEST_F(DeviceRestoreTest, WholePictureSmallerThanItsSlotKeepsWhatLiesBesideIt) {
    std::vector<SlotPlan> plans = {
        {"1024: a thumbnail beside the 800 x 600 title and a strip below it, the logo under it, the staff strip after",
         0, 1, 4,
         {ArchiveAt(&Fixture::thumbAt, 820, 0), ArchiveAt(&Fixture::stripAt, 0, 700), ArchiveAt(&Fixture::logo, 0, 0),
          ArchiveWhole(&Fixture::title), ArchiveAt(&Fixture::obi, 0, 650)}},
        {"512: a loose thumbnail beside a 300 x 300 whole picture, a small picture under it, a masked frame after",
         5, 3, 3,
         {FileAt("SAVE/save0.bmp", 400, 400), TinyAt(0, 0, 0), FileWhole("OPENING/cover.bmp"),
          FileMasked("BG/frame.bmp", "BG/framea.bmp", 100, 100)}},
        {"256: a small picture beside a 116 x 85 whole picture, another under it, one placed after", 6, 1, 3,
         {TinyAt(0, 200, 200), TinyAt(1, 0, 0), FileWhole("SAVE/save1.bmp"), TinyAt(1, 120, 0)}},
    };
    LoadAndRestore(plans);
    const TextureSlotRecord& t = TextureSlots[0];
    EXPECT_EQ(t.restoreX[0], 820);          // the thumbnail, still first
    EXPECT_EQ(t.restoreLoader[2], RestoreArchive);  // then the title
}

// The same with nothing placed after the whole picture: the slot keeps kind
// 0, and what shows beside the picture (the staff-roll strip below a
// background, for one) comes back with it.
TEST_F(DeviceRestoreTest, WholePictureSmallerThanItsSlotAloneKeepsWhatLiesBesideIt) {
    std::vector<SlotPlan> plans = {
        {"1024: the staff strip below and a thumbnail beside the 800 x 600 title, the logo under it", 0, 0, 3,
         {ArchiveAt(&Fixture::obi, 0, 700), ArchiveAt(&Fixture::thumbAt, 820, 0), ArchiveAt(&Fixture::logo, 0, 0),
          ArchiveWhole(&Fixture::title)}},
        {"512: a masked frame and a loose thumbnail beside a 300 x 300 whole picture", 5, 0, 2,
         {FileMasked("BG/frame.bmp", "BG/framea.bmp", 350, 0), FileAt("SAVE/save0.bmp", 0, 400),
          FileWhole("OPENING/cover.bmp")}},
        {"256: a small picture beside a 116 x 85 whole picture", 6, 0, 1,
         {TinyAt(0, 200, 200), FileWhole("SAVE/save1.bmp")}},
    };
    LoadAndRestore(plans);
}

// A list that fills up while its pictures cycle over three places (the two
// characters and the face cut-in of slot 3) keeps the newest picture of
// every place, so that a mode change brings all three back.
TEST_F(DeviceRestoreTest, AFullListCyclingOverThreePlacesComesBackWhole) {
    SlotPlan plan{"300 masked loads over three places", 3, 3, 0, {}};
    for (int k = 0; k < 300; ++k) {
        if (k % 3 == 0) plan.loads.push_back(ArchiveMasked(&Fixture::charA, &Fixture::charAMask, 0, 0));
        if (k % 3 == 1) plan.loads.push_back(ArchiveMasked(&Fixture::charB, &Fixture::charBMask, 400, 0));
        if (k % 3 == 2) plan.loads.push_back(FileMasked("FACE/face.bmp", "FACE/facea.bmp", 800, 0));
    }
    // 99 entries after the 99th load; the 100th, the 197th and the 294th find
    // the list full and keep the newest of the two other places, so three
    // entries, then six more loads.
    plan.countAfter = 9;
    LoadAndRestore({plan});
}

}  // namespace
