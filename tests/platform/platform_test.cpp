// The platform layer's memory helper: a range zeroed with its whole pages
// given back.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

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
