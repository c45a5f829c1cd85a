// The platform layer's memory helper (a range zeroed with its whole pages
// given back) and the reset of every part of the headless model.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace {

// Each part of the model left in a state of its own, then one reset: every
// part must be as a fresh start has it, or one test's state leaks into the
// next.
TEST(HeadlessReset, ClearsEveryPartOfTheModel) {
    PlatformInit(PlatformBackend::Headless);
    const std::vector<uint32_t> frame(static_cast<size_t>(kScreenW) * kScreenH, 0x123456u);
    struct Part {
        const char* what;
        std::function<void()> dirty;
        std::function<bool()> fresh;
    } parts[] = {
        {"window", [] { PlatformCreateWindow("t", WindowStyle::FullScreen, 0, 0, 800, 600); },
         [] { return !PlatformWindowExists() && PlatformGetWindowStyle() == WindowStyle::Framed; }},
        {"window log", [] { PlatformSetTopmost(1); }, [] { return HeadlessWindowLog().empty(); }},
        {"event queue", [] { PlatformPostQuit(3); },
         [] {
             PlatformEvent ev;
             return PlatformPeekEvent(&ev) == 0;
         }},
        {"message boxes", [] { ShowMessageBox("a", "b"); }, [] { return HeadlessMessageBoxes().empty(); }},
        {"single instance", [] { HeadlessSetOtherInstance(1); },
         [] {
             const int claimed = PlatformClaimSingleInstance("c", "t");
             PlatformReleaseSingleInstance();
             return claimed == 1;
         }},
        {"input devices", [] { HeadlessSetInputCreateFails(1, 0, 0); },
         [] {
             const int created = PlatformInputCreate();
             return created == 1 && HeadlessAcquireCount() == 0;
         }},
        {"cursor", [] { PlatformShowCursor(0); }, [] { return PlatformShowCursor(1) == 1; }},
        {"input method",
         [] {
             PlatformImeOpen();
             HeadlessImeCompose("\x82\xA0", 1, "\x01");
         },
         [] { return !PlatformImeIsOpen() && PlatformImeGetString(ImeString::Composition, nullptr, 0) == 0; }},
        {"frames",
         [&] {
             HeadlessKeepFrames(1);
             PlatformPresentFrame(frame.data());
         },
         [] { return PlatformLastPresented() == nullptr && HeadlessFrames().empty(); }},
        {"display modes", [] { HeadlessSetDisplayModes({{800, 600, 75}}, 75); },
         [] {
             DisplayMode modes[8];
             return PlatformDisplayModes(modes, 8) == 3 && PlatformDesktopRefreshRate() == 60 &&
                    PlatformDisplayHz() == 60;
         }},
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.what);
        HeadlessReset();
        p.dirty();
        HeadlessReset();
        EXPECT_TRUE(p.fresh());
    }
    PlatformShutdown();
}

TEST(PlatformZeroReleasing, ZeroesTheRangeAndGivesOnlyItsWholePagesBack) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = 16;
    auto* m = static_cast<uint8_t*>(mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(m, MAP_FAILED);
    const struct {
        size_t from, bytes;
    } cases[] = {
        {page + 100, 12 * page},  // ragged at both ends: pages 2 to 12 whole
        {3 * page, 4 * page},     // exactly pages 3 to 6
        {5 * page + 1, page - 2},  // inside one page: written, nothing given back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        std::memset(m, 0xA5, pages * page);
        PlatformZeroReleasing(m + c.from, c.bytes);
        std::vector<unsigned char> in(pages);
        ASSERT_EQ(mincore(m, pages * page, in.data()), 0);
        for (size_t p = 0; p < pages; ++p) {
            bool whole = p * page >= c.from && (p + 1) * page <= c.from + c.bytes;
            EXPECT_EQ(in[p] & 1, whole ? 0 : 1) << "page " << p;
        }
        for (size_t i = 0; i < pages * page; ++i) {
            bool inside = i >= c.from && i < c.from + c.bytes;
            ASSERT_EQ(m[i], inside ? 0 : 0xA5) << "byte " << i;
        }
    }
    munmap(m, pages * page);
}

}  // namespace
