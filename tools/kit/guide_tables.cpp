/*
 * Generates the guide's tables as markdown and puts them into the guide's text. UpdateGuide looks
 * for the begin markers, takes the block's name from each and asks GuideBlock for the text, which
 * hands the name on to one table function. Those functions read the game's and the kit's tables
 * afresh on each call and share no state. An empty text is the signal for an unknown name, so a
 * real block must never come out empty.
 */
#include "tools/kit/guide_tables.h"

#include <cstring>

#include "screens/gallery.h"
#include "screens/replay_list.h"
#include "tools/kit/guide_sheets.h"
#include "tools/kit/set_check.h"
#include "tools/kit/vrk_write.h"

namespace {

// Ends with the space before the name: UpdateGuide takes the name from right behind this text up
// to the next " -->".
constexpr char kBegin[] = "<!-- generated: ";
constexpr char kEnd[] = "<!-- end generated -->";

// The four digits of "PICTURE/SEET/ev0010.bmp" and the like.
std::string Code(const char* name) {
    std::string n = name;
    size_t dot = n.rfind('.');
    // For "PICTURE/SEET/ev0010.bmp" this gives "0010". A name without a dot, or with fewer than
    // four characters before it, is returned whole.
    return dot != std::string::npos && dot >= 4 ? n.substr(dot - 4, 4) : n;
}

// Drops the folders and the extension. A path without a slash works too: npos + 1 wraps to 0, so
// the cut starts at the first character.
std::string Stem(const char* path) {
    std::string n = path;
    n = n.substr(n.rfind('/') + 1);
    return n.substr(0, n.rfind('.'));
}

std::string Size(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

std::string RequiredTable() {
    std::string s = "| archive | row | member | what takes it |\n|---|---|---|---|\n";
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k) {
        const KitRequiredMember& r = kKitRequiredMembers[k];
        // A negative position means that the member has no fixed row and is looked up by its name.
        s += std::string("| ") + r.view + " | " + (r.position >= 0 ? std::to_string(r.position) : "by name") + " | `" +
             r.name + "` | " + r.takenBy + " |\n";
    }
    return s;
}

// Asks the kit's own rule function about one sample member for each kind of picture, so the sizes
// are not repeated here. Only the samples' member column is hand-written. Name and position both
// go into the question, so a sample must carry a row that is valid for its kind, such as 19 for
// the "ev" sheets.
std::string PictureTable() {
    struct Sample {
        const char* members;
        const char* view;  // "" for a loose file
        const char* name;
        int32_t position;
    } samples[] = {
        {"`PICTURE/CHAR/` + name + `.bmp` (CharIndex)", "CharIndex", "PICTURE/CHAR/ch11001.bmp", 3},
        {"`PICTURE/BG/*.bmp` (Bg1Index, Bg2Index)", "Bg1Index", "PICTURE/BG/bg001a.bmp", 0},
        {"`PICTURE/EVENT/*.bmp` (Event1Index - Event3Index)", "Event1Index", "PICTURE/EVENT/ev0010.bmp", 0},
        {"`PICTURE/SEET/ev` + 4 digits + `.bmp` (SheetIndex, from row 19)", "SheetIndex", "PICTURE/SEET/ev0010.bmp",
         19},
        {"`PICTURE/SEET/bac.bmp`", "SheetIndex", "PICTURE/SEET/bac.bmp", 2},
        {"`PICTURE/SEET/general.bmp`", "SheetIndex", "PICTURE/SEET/general.bmp", 18},
        {"`PICTURE/SEET/popup.bmp`", "SheetIndex", "PICTURE/SEET/popup.bmp", 10},
        {"the other interface sheets", "SheetIndex", "PICTURE/SEET/game.bmp", 1},
        {"`PICTURE/TITLE/logo.bmp`", "TitleIndex", "PICTURE/TITLE/logo.bmp", 0},
        {"`PICTURE/TITLE/008001.bmp`", "TitleIndex", "PICTURE/TITLE/008001.bmp", 1},
        {"`PICTURE/TITLE/000001.bmp`", "TitleIndex", "PICTURE/TITLE/000001.bmp", 2},
        {"`PICTURE/TITLE/obi.bmp`", "TitleIndex", "PICTURE/TITLE/obi.bmp", 3},
        {"`PICTURE/OPENING/1.bmp`, `2.bmp`, ... (loose files)", "", "PICTURE/OPENING/1.bmp", 0},
        {"`PICTURE/CHAR/ct` + name + `.bmp` (loose files)", "", "PICTURE/CHAR/ct0001.bmp", 0},
        {"`PICTURE/CHAR/ct0001a.bmp` (a loose file)", "", "PICTURE/CHAR/ct0001a.bmp", 0},
    };
    std::string s = "| picture | members | size | shown |\n|---|---|---|---|\n";
    for (const Sample& p : samples) {
        // An empty view stands for files outside the archives, which have a kind of their own.
        const KitArchiveKind* kind = *p.view ? KitKindByView(p.view) : &kKitLooseFiles;
        KitPictureRule r = KitPictureRuleFor(kind, p.name, p.position);
        // A sample for which the rule has no description is left out of the table.
        if (!r.what) continue;
        // Equal limits both ways mean one fixed size; otherwise the table gives only the upper
        // limit.
        bool exact = r.minWidth == r.maxWidth && r.minHeight == r.maxHeight;
        std::string size = exact ? Size(r.maxWidth, r.maxHeight) : "up to " + Size(r.maxWidth, r.maxHeight);
        // The mask test comes first, so a picture that is itself a mask is never described as
        // shown through one.
        std::string shown = r.mask ? "the mask of the cut-ins" : r.shownMasked ? "through its mask" : "as it is";
        s += std::string("| ") + r.what + " | " + p.members + " | " + size + " | " + shown + " |\n";
    }
    return s;
}

std::string GalleryTable() {
    std::string s = "| page (tab) | tile: the codes of variants 0, 1, ... |\n|---|---|\n";
    for (int32_t page = 0; page < kGalleryPages; ++page) {
        std::string tiles;
        for (int32_t t = 0; t < 16; ++t) {
            // The names lie flat, 16 tiles to a page: page 2, tile 3 is entry 35.
            const auto& names = GalleryThumbNames[static_cast<size_t>(page * 16 + t)];
            // An empty first variant marks an unused tile. It is skipped, but the tiles after it
            // keep their numbers because t is printed, not a running count.
            if (names[0][0] == '\0') continue;
            tiles += (tiles.empty() ? "" : "; ") + std::to_string(t) + ":";
            for (const auto& n : names)
                if (n[0]) tiles += " " + Code(n.data());
        }
        // Pages 0 to 9 go two to a tab, so page 7 is on tab 3; every page from 10 on belongs to
        // tab 5.
        int32_t tab = page < 10 ? page / 2 : 5;
        s += "| " + std::to_string(page) + " (" + std::to_string(tab) + ") | " + tiles + " |\n";
    }
    return s;
}

// Place and flag follow from the scene's number alone: scene 17 is page 1, tile 1, with flag 80 +
// 17 = 97.
std::string SceneTable() {
    std::string s = "| scene | page, tile | flag | script | thumbnail |\n|---|---|---|---|---|\n";
    for (int32_t i = 0; i < kSceneCount; ++i)
        s += "| " + std::to_string(i) + " | " + std::to_string(i / 16) + ", " + std::to_string(i % 16) + " | " +
             std::to_string(80 + i) + " | `" + Stem(SceneScripts[static_cast<size_t>(i)].data()) + "` | `" +
             Stem(SceneThumbNames[static_cast<size_t>(i)].data()) + "` |\n";
    return s;
}

std::string EndingTable() {
    // Where each ending's picture stands on the list, from the list's own hit test.
    const char* rows[] = {"top", "bottom"};
    const char* columns[] = {"left", "middle", "right"};
    // One probe point for each of the six places. If the list's layout moves, each point must
    // still fall inside its picture, or that ending's place comes out empty.
    const int32_t ys[] = {189, 410}, xs[] = {333, 502, 663};
    // Indexed by ending and written by hand, not in rising order. A change to the endings' flags
    // has to be made here too.
    const int32_t flags[kEndingCount] = {73, 70, 71, 72, 74, 76};
    std::string s = "| ending | place on the list | flag | script |\n|---|---|---|---|\n";
    for (int32_t e = 0; e < kEndingCount; ++e) {
        std::string place;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                if (EndingAt(xs[c], ys[r]) == e) place = std::string(rows[r]) + " " + columns[c];
        s += "| " + std::to_string(e) + " | " + place + " | " + std::to_string(flags[e]) + " | `" +
             Stem(EndingScripts[static_cast<size_t>(e)].data()) + "` |\n";
    }
    return s;
}

}  // namespace

std::vector<std::string> GuideBlockNames() { return {"required", "pictures", "sheets", "gallery", "scenes", "endings"}; }

// Each name in GuideBlockNames needs its branch here, since the two lists are not tied together.
std::string GuideBlock(const std::string& name) {
    if (name == "required") return RequiredTable();
    if (name == "pictures") return PictureTable();
    if (name == "sheets") return GuideSheetsBlock();
    if (name == "gallery") return GalleryTable();
    if (name == "scenes") return SceneTable();
    if (name == "endings") return EndingTable();
    return "";
}

// Builds the new guide in out and assigns *updated only at the end, so a failure leaves it as it
// was. Running it on its own result changes nothing while the tables stay the same.
int32_t UpdateGuide(const std::string& guide, std::string* updated, std::string* error) {
    std::string out;
    size_t at = 0;
    for (size_t begin; (begin = guide.find(kBegin, at)) != std::string::npos;) {
        size_t nameEnd = guide.find(" -->", begin);
        size_t lineEnd = guide.find('\n', begin);
        size_t end = guide.find(kEnd, begin);
        if (nameEnd == std::string::npos || lineEnd == std::string::npos || end == std::string::npos) {
            *error = "a generated block without its end marker";
            return 0;
        }
        std::string name = guide.substr(begin + std::strlen(kBegin), nameEnd - begin - std::strlen(kBegin));
        std::string text = GuideBlock(name);
        if (text.empty()) {
            *error = "unknown generated block \"" + name + "\"";
            return 0;
        }
        // Copies what lies before the block together with the whole marker line, then the fresh
        // text. The old text between the markers is never copied.
        out += guide.substr(at, lineEnd + 1 - at) + text;
        // Resumes at the end marker itself, so the next copy, or the last one after the loop,
        // carries it over.
        at = end;
    }
    *updated = out + guide.substr(at);
    return 1;
}
