/*
 * Generates a source file for every row of kKitRequiredMembers and the manifest text that refers
 * to those files. The extension of a member's name picks its content: a flat picture, a short WAV,
 * a short Ogg, or else the fixed script text. Files and rows both get their path from SourceOf,
 * which keeps them in step.
 */
#include "tests/support/kit_set_fixture.h"

#include <vector>

#include "tests/support/sound_fixtures.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/set_check.h"
#include "tools/kit/vrk_write.h"

namespace {

const char kScript[] = "ScriptNo number=1009\nMessage no=0 voice=\"NO\" line1=\"a\"\nGameEnd\n";

std::string SourceOf(const std::string& name) {
    // Only the base name is kept, so members sharing one would share a source. A name without a
    // slash is used whole, because npos + 1 is 0. "SCRIPT/abc.xyz" becomes "req/abc.txt".
    std::string file = name.substr(name.rfind('/') + 1);
    if (name.rfind("SCRIPT/", 0) == 0) file = file.substr(0, file.size() - 4) + ".txt";  // assembled
    return "req/" + file;
}

// One grey level all over: never pure black, and a mask that is grey.
std::vector<uint8_t> Plain(int32_t w, int32_t h, uint8_t level) {
    std::vector<uint8_t> levels(static_cast<size_t>(w) * static_cast<size_t>(h), level);
    return MakeGreyMask(w, h, levels.data());
}

}  // namespace

void WriteRequiredSources(const std::string& folder) {
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k) {
        const KitRequiredMember& r = kKitRequiredMembers[k];
        std::string name = r.name;
        std::vector<uint8_t> bytes;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) {
            // The smallest picture the rule takes; a sheet's mask has its sheet's size.
            const KitArchiveKind* kind = KitKindByView(r.view);
            KitPictureRule rule = KitPictureRuleFor(kind, name, r.position);
            // A mask is sized by the row after it, so in the table a mask must stand directly
            // before its sheet.
            KitPictureRule size =
                rule.mask ? KitPictureRuleFor(kind, kKitRequiredMembers[k + 1].name, r.position + 1) : rule;
            int32_t w = size.minWidth > 8 ? size.minWidth : 8, h = size.minHeight > 8 ? size.minHeight : 8;
            bytes = Plain(w, h, rule.mask ? 255 : 96);
        } else if (name.compare(name.size() - 4, 4, ".wav") == 0) {
            bytes = MakeWavImage(1, 22050, 16, ConstantPcm16(2205, 1, 0));
        } else if (name.compare(name.size() - 4, 4, ".ogg") == 0) {
            bytes = EncodeOggSeconds(0.2, 22050, 2);
        } else {
            // The minus one keeps the literal's closing NUL out of the file.
            bytes.assign(kScript, kScript + sizeof kScript - 1);
        }
        KitWriteFile(folder + "/" + SourceOf(name), bytes);
    }
}

std::string RequiredRows(const std::string& view) {
    std::string rows;
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k) {
        const KitRequiredMember& r = kKitRequiredMembers[k];
        if (view == r.view) rows += std::string(r.name) + " " + SourceOf(r.name) + "\n";
    }
    return rows;
}

std::string RequiredArchives(const std::string& skip) {
    std::string out;
    for (const char* view : {"SheetIndex", "TitleIndex", "SeIndex", "BgmIndex", "ScriptIndex"}) {
        // Blanks around both sides make this a whole-word match: "SeIndex BgmIndex" skips those
        // two views, and an empty skip matches none.
        if ((" " + skip + " ").find(std::string(" ") + view + " ") != std::string::npos) continue;
        out += std::string("archive ") + view + "\n" + RequiredRows(view);
    }
    return out;
}
