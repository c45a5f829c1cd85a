// The configuration's page tables: every row's sprites are the page's own
// and no two rows share one, so hiding or lighting one row touches no other.
#include "screens/config_page.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ConfigPageTest, EachSpriteOfAPageBelongsToOneRowOfIt) {
    for (const ConfigPageRows* page : {&kVolumePageRows, &kEnvPageRows}) {
        SCOPED_TRACE(page == &kVolumePageRows ? "volume" : "environment");
        std::set<int32_t> seen;
        auto take = [&](int32_t sprite) {
            EXPECT_GE(sprite, kConfigFirstPageSprite);
            EXPECT_LE(sprite, kConfigLastPageSprite);
            EXPECT_TRUE(seen.insert(sprite).second) << "sprite " << sprite << " twice";
        };
        for (int32_t row = 0; row < page->sliderCount; ++row) take(page->handles[static_cast<size_t>(row)]);
        for (int32_t row = page->sliderCount; row < page->rowCount; ++row) {
            const ConfigOptionRow options = page->options(row);
            EXPECT_NE(options.option[0].value, options.option[1].value) << "row " << row;
            for (const ConfigOption& o : options.option) {
                take(o.selected);
                take(o.hover);
                EXPECT_LT(o.x0, o.x1);
            }
        }
        for (int32_t row = 1; row < page->rowCount; ++row)
            EXPECT_LE(page->rowBands[row - 1].hi, page->rowBands[row].lo) << "row " << row;
    }
}

}  // namespace
