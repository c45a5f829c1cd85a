// The authoring guide's generated tables: the guide carries them as the game
// has them, and the update replaces a block's old text.
#include "tools/kit/guide_tables.h"

#include <gtest/gtest.h>

#include "tools/kit/guide_sheets.h"

#include <string>

#include "screens/gallery.h"
#include "screens/replay_list.h"
#include "tests/support/headless_env.h"
#include "tools/kit/set_check.h"

namespace {

// Compares the authoring guide and its sheet drawings on disk with what the generator makes from
// the game's tables, then checks the generated blocks against those tables and the updater against
// small made-up guides. A stale guide shows up as a difference between its text and the updater's
// output. The block checks count row openings and look for known rows, so a changed table can need
// new expected rows here.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(GuideTables, TheGuideCarriesTheGamesTablesAsTheyAre) {
    std::string guide = ReadBytes(std::string(QV_SOURCE_DIR) + "/docs/authoring.md"), updated, error;
    // ASSERT stops the test here, since the comparison below means nothing unless the update
    // filled its output.
    ASSERT_EQ(UpdateGuide(guide, &updated, &error), 1) << error;
    EXPECT_TRUE(updated == guide) << "docs/authoring.md is out of date: run build/guide-tables docs/authoring.md";
    for (const std::string& name : GuideBlockNames())
        EXPECT_EQ(Count(guide, "<!-- generated: " + name + " -->"), 1u) << name;
    for (const auto& [file, text] : GuideSheetDrawings()) {
        EXPECT_TRUE(ReadBytes(std::string(QV_SOURCE_DIR) + "/docs/sheets/" + file) == text)
            << "docs/sheets/" << file << " is out of date: run build/guide-tables docs/authoring.md";
        EXPECT_NE(guide.find("](sheets/" + file + ")"), std::string::npos) << file;
    }
}

TEST(GuideTables, BlocksHoldEveryEntryOfTheirTable) {
    std::string gallery = GuideBlock("gallery");
    size_t codes = 0;
    for (const auto& picture : GalleryThumbNames)
        for (const auto& variant : picture)
            if (variant[0]) {
                std::string name = variant.data();
                // Takes the four characters before the last four: a ten-character name gives
                // characters 2 to 5. A name shorter than eight would wrap the unsigned start and
                // make substr throw.
                EXPECT_NE(gallery.find(" " + name.substr(name.size() - 8, 4)), std::string::npos) << name;
                ++codes;
            }
    EXPECT_EQ(codes, static_cast<size_t>(kGalleryNamed));
    // A row that opens the block has no newline before it, so it is not counted.
    EXPECT_EQ(Count(gallery, "\n| "), static_cast<size_t>(kGalleryPages));
    std::string scenes = GuideBlock("scenes");
    EXPECT_EQ(Count(scenes, "\n| "), static_cast<size_t>(kSceneCount));
    EXPECT_NE(scenes.find("| 7 | 0, 7 | 87 | `sc7110` | `ev0970` |"), std::string::npos) << scenes;
    std::string required = GuideBlock("required");
    // The backticks keep a name from also matching inside a longer one.
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k)
        EXPECT_EQ(Count(required, std::string("`") + kKitRequiredMembers[k].name + "`"), 1u);
    EXPECT_NE(GuideBlock("endings").find("| 0 | top middle | 73 | `sc3680` |"), std::string::npos);
}

TEST(GuideTables, UpdateReplacesOldTextAndRefusesBrokenMarkers) {
    std::string updated, error;
    ASSERT_EQ(
        UpdateGuide("intro\n<!-- generated: endings -->\nstale\n<!-- end generated -->\nafter\n", &updated, &error), 1);
    // Both markers and the text around them stay; only the stale line gives way.
    EXPECT_EQ(updated,
              "intro\n<!-- generated: endings -->\n" + GuideBlock("endings") + "<!-- end generated -->\nafter\n");
    EXPECT_EQ(UpdateGuide("<!-- generated: frob -->\n<!-- end generated -->\n", &updated, &error), 0);
    EXPECT_NE(error.find("frob"), std::string::npos);
    EXPECT_EQ(UpdateGuide("<!-- generated: endings -->\nno end\n", &updated, &error), 0);
}

}  // namespace
