/*
 * Checks the members of the game's archives and its loose files: sound formats, script size,
 * picture sizes, masks, and the presence of required members. KitPictureRuleFor turns an archive
 * kind, name and row into a size rule, drawing on the cell tables for interface sheets.
 * CheckSetMembers applies the rules in a first pass over all inputs and pairs pictures with their
 * masks in a second, because a mask may come after its picture. CheckRequiredMembers works on
 * names alone. Both checks stop at the first fault and return 0 with the error set, or 1 when
 * there is none.
 */
#include "tools/kit/set_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "scenario/char_picture.h"
#include "scenario/interpreter.h"
#include "screens/sheet_cells.h"
#include "tools/kit/member_check.h"

// The sheet rows must stay in front and in the order of their positions, because SheetAt uses a
// sheet position as an index into this table. A position of -1 means that the member may stand in
// any row of its archive.
const KitRequiredMember kKitRequiredMembers[] = {
    {"SheetIndex", SheetGameMask, "PICTURE/SEET/gamea.bmp", "the mask of game.bmp"},
    {"SheetIndex", SheetGame, "PICTURE/SEET/game.bmp",
     "the message window, its buttons and name plate, the choices, the backlog and the system menu"},
    {"SheetIndex", SheetBackdrop, "PICTURE/SEET/bac.bmp",
     "the backdrop of the configuration, name entry, save and load lists and the extras"},
    {"SheetIndex", SheetTitleMask, "PICTURE/SEET/titlea.bmp", "the mask of title.bmp"},
    {"SheetIndex", SheetTitle, "PICTURE/SEET/title.bmp", "the title's lit buttons"},
    {"SheetIndex", SheetSetupMask, "PICTURE/SEET/setupa.bmp", "the mask of setup.bmp"},
    {"SheetIndex", SheetSetup, "PICTURE/SEET/setup.bmp", "the configuration screen"},
    {"SheetIndex", SheetSaveMask, "PICTURE/SEET/savea.bmp", "the mask of save.bmp"},
    {"SheetIndex", SheetSave, "PICTURE/SEET/save.bmp", "the save and load lists"},
    {"SheetIndex", SheetPopupMask, "PICTURE/SEET/popupa.bmp", "the mask of popup.bmp"},
    {"SheetIndex", SheetPopup, "PICTURE/SEET/popup.bmp", "the popup help's balloon"},
    {"SheetIndex", SheetOmake2Mask, "PICTURE/SEET/omake2a.bmp", "the mask of omake2.bmp"},
    {"SheetIndex", SheetOmake2, "PICTURE/SEET/omake2.bmp",
     "the extras: the navigators' portraits, the rate bar, the track markers, the ending panel"},
    {"SheetIndex", SheetOmake1Mask, "PICTURE/SEET/omake1a.bmp", "the mask of omake1.bmp"},
    {"SheetIndex", SheetOmake1, "PICTURE/SEET/omake1.bmp",
     "the extras: heading, side menu, tabs, page arrows and digits, the sound room, the ending pictures"},
    {"SheetIndex", SheetNameMask, "PICTURE/SEET/namea.bmp", "the mask of name.bmp"},
    {"SheetIndex", SheetName, "PICTURE/SEET/name.bmp", "name entry: heading, panel, reset and start buttons"},
    {"SheetIndex", SheetGeneralMask, "PICTURE/SEET/generala.bmp", "the mask of general.bmp"},
    {"SheetIndex", SheetGeneral, "PICTURE/SEET/general.bmp",
     "the mouse pointer, the yes/no dialog, digits and the buttons the screens share"},
    {"TitleIndex", TitleLogo, "PICTURE/TITLE/logo.bmp", "the logo screen"},
    {"TitleIndex", TitlePicture, "PICTURE/TITLE/008001.bmp", "the title screen"},
    {"TitleIndex", TitleNameEntry, "PICTURE/TITLE/000001.bmp", "the picture beside name entry"},
    {"TitleIndex", TitleStaffStrips, "PICTURE/TITLE/obi.bmp", "the staff roll's strips"},
    {"SeIndex", -1, "SOUND/SE/se054.wav", "loaded at start-up (never played)"},
    {"SeIndex", -1, "SOUND/SE/se087.wav", "a page turn, a scroll step, a setting changed"},
    {"SeIndex", -1, "SOUND/SE/se088.wav", "decide"},
    {"SeIndex", -1, "SOUND/SE/se089.wav", "the cursor moved to another item"},
    {"SeIndex", -1, "SOUND/SE/se091.wav", "refused"},
    {"SeIndex", -1, "SOUND/SE/se095.wav", "a quick save, yes to a save or a load"},
    {"SeIndex", -1, "SOUND/SE/se096.wav", "the yes/no dialog opens"},
    {"BgmIndex", -1, "SOUND/BGM/bgm020.ogg", "the music of the title and of the extras after a replay"},
    {"ScriptIndex", -1, "SCRIPT/sc1009.bin", "the first script of a new game"},
};
const size_t kKitRequiredMemberCount = sizeof kKitRequiredMembers / sizeof kKitRequiredMembers[0];

namespace {

// head + one or more digits (exactly count when count > 0) + tail.
bool DigitsBetween(const std::string& s, const char* head, const char* tail, size_t count) {
    size_t h = std::strlen(head), t = std::strlen(tail);
    // The size test demands at least one character between head and tail, and stops the two from
    // overlapping in a short name.
    if (!s.starts_with(head) || !s.ends_with(tail) || s.size() <= h + t) return false;
    std::string digits = s.substr(h, s.size() - h - t);
    // With count 4, "PICTURE/SEET/ev0012.bmp" passes on "0012" and "ev012.bmp" in the same folder
    // does not; count 0 takes any length.
    if (count && digits.size() != count) return false;
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

bool IsView(const KitArchiveKind* kind, const char* view) { return std::strcmp(kind->view, view) == 0; }
bool IsSheetMaskPosition(int32_t p) {
    // From SheetTitleMask on, masks and sheets alternate, with the masks at odd positions. The
    // mask of game.bmp stands before the backdrop, which has no mask, and is therefore named
    // separately.
    return p == SheetGameMask || (p >= SheetTitleMask && p <= SheetGeneralMask && p % 2 == 1);
}

constexpr char kCutInMask[] = "PICTURE/CHAR/ct0001a.bmp";
// This also matches kCutInMask itself, so a caller that treats the two differently must compare
// with the mask's name first.
bool IsCutIn(const std::string& name) { return name.starts_with("PICTURE/CHAR/ct") && name.ends_with(".bmp"); }

// The character picture's name in a script: the member name without folder and extension.
std::string CharStem(const std::string& name) {
    const size_t head = std::strlen("PICTURE/CHAR/"), tail = std::strlen(".bmp");
    // Only the length is checked, not the folder. It keeps the count passed to substr from
    // wrapping below zero on a short name.
    return name.size() >= head + tail ? name.substr(head, name.size() - head - tail) : std::string();
}
std::string CharMaskOf(const std::string& name) {
    char mask[64];
    CharMaskPath(CharStem(name).c_str(), mask, sizeof mask);
    return mask;
}

// Equal minimum and maximum make the size exact; CheckSetMembers recognises such a rule by that
// and words its message accordingly.
KitPictureRule Rule(const char* what, int32_t w, int32_t h, bool masked) { return {what, w, h, w, h, false, masked}; }
KitPictureRule UpTo(const char* what, int32_t w, int32_t h, bool masked) { return {what, 1, 1, w, h, false, masked}; }
// A mask of a picture of exactly w x h, or (upTo) of any picture that fits it.
KitPictureRule MaskRule(const char* what, int32_t w, int32_t h, bool upTo = false) {
    return {what, upTo ? 1 : w, upTo ? 1 : h, w, h, true, true};
}

// Each sheet's screens and the texture slot its cells are cut from.
struct SheetTable {
    const char* sheet;
    int16_t slot;
    const PermanentCell* cells;
    size_t count;
};
// Takes the array's length from its type and keeps a pointer to its cells, so the array has to
// outlive the table.
template <size_t N>
constexpr SheetTable Table(const char* sheet, int16_t slot, const std::array<PermanentCell, N>& cells) {
    return {sheet, slot, cells.data(), N};
}
// One cell array can serve several sheets, and one slot several screens, so neither identifies a
// sheet alone. PermanentCells covers game, general and popup through slots 4, 5 and 6, and
// kExtrasCells covers omake1 and omake2 through 0 and 1.
constexpr SheetTable kSheetTables[] = {
    Table("PICTURE/SEET/game.bmp", 4, PermanentCells),     Table("PICTURE/SEET/general.bmp", 5, PermanentCells),
    Table("PICTURE/SEET/popup.bmp", 6, PermanentCells),    Table("PICTURE/SEET/title.bmp", 1, kTitleCells),
    Table("PICTURE/SEET/save.bmp", 1, kSaveLoadCells),     Table("PICTURE/SEET/setup.bmp", 1, kConfigCells),
    Table("PICTURE/SEET/name.bmp", 1, kNameEntryCells),    Table("PICTURE/SEET/omake1.bmp", 0, kExtrasCells),
    Table("PICTURE/SEET/omake2.bmp", 1, kExtrasCells),
};

// The sheet whose mask is the member at a sheet position.
const char* SheetAt(int32_t position) {
    // Returns the name in exactly this row; for a mask, the caller adds one to reach its sheet. A
    // position outside the table gives an empty name.
    if (position < 0 || position >= static_cast<int32_t>(kKitRequiredMemberCount)) return "";
    return kKitRequiredMembers[position].name;
}

std::string Where(const KitSetInput& in, size_t i) {
    // Builds a prefix such as "set.txt:12: NAME: ". The origin is left out when empty, and the
    // line number when lines has no entry for the member or a 0.
    std::string s = in.origin.empty() ? "" : in.origin + ":";
    if (i < in.lines.size() && in.lines[i] > 0) s += std::to_string(in.lines[i]) + ":";
    return (s.empty() ? "" : s + " ") + in.members[i].name + ": ";
}

std::string Size(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// The extension a member of the archive must have, with what the archive holds.
const char* ExpectedExtension(const KitArchiveKind* kind, const std::string& name, const char** holds) {
    if (kind->voice != 0 || IsView(kind, "BgmIndex")) {
        *holds = "Ogg Vorbis sound";
        return ".ogg";
    }
    if (IsView(kind, "SeIndex")) {
        *holds = "effects (.wav) and narrator lines (.ogg)";
        // The effects archive takes two formats, so the name decides; anything that is not .ogg is
        // held to .wav and refused if it is not that either.
        return name.ends_with(".ogg") ? ".ogg" : ".wav";
    }
    if (IsView(kind, "ScriptIndex")) {
        *holds = "scripts";
        return ".bin";
    }
    *holds = "BMP pictures";
    return ".bmp";
}

// Carries a picture from the first pass to the second. The input pointer leads into the caller's
// vector, and the index also finds the source line for a message.
struct Picture {
    const KitSetInput* input;
    size_t index;
    KitBmpInfo info;
};

}  // namespace

// A rule without a what means that there is nothing to check, and CheckSetMembers skips the
// picture tests. Loose files are recognised by the address of kKitLooseFiles, so a copy of that
// object would not count as one.
KitPictureRule KitPictureRuleFor(const KitArchiveKind* kind, const std::string& name, int32_t position) {
    if (kind == &kKitLooseFiles) {
        if (DigitsBetween(name, "PICTURE/OPENING/", ".bmp", 0)) return Rule("a slideshow picture", 800, 600, false);
        // Has to precede the cut-in test, which the mask's name passes too; the mask would
        // otherwise be treated as a picture that needs a mask.
        if (name == kCutInMask) return MaskRule("the face cut-ins' mask", 200, 300);
        if (IsCutIn(name)) return Rule("a face cut-in", 200, 300, true);
        return {};
    }
    if (IsView(kind, "SheetIndex")) {
        // The backdrop lies within the range of fixed positions below, but it has an exact size
        // and no mask, so it is taken out first.
        if (position == SheetBackdrop) return Rule("the backdrop sheet", 800, 600, false);
        // In this range the row decides, not the name: a member in a mask's row is judged as a
        // mask whatever it is called.
        if (position >= 0 && position < SheetFirstSearched) {
            // A mask stands before its sheet; both fit the sheet's slot.
            const std::string sheet = SheetAt(IsSheetMaskPosition(position) ? position + 1 : position);
            const int32_t side = KitSheetSlotSide(sheet);
            if (IsSheetMaskPosition(position)) return MaskRule("a sheet's mask", side, side, true);
            KitPictureRule r = UpTo("an interface sheet", side, side, true);
            // The minimum grows until every cell cut from the sheet lies inside it. A cell at x
            // 700 with width 100 asks for at least 800 pixels. Without cells the minimum stays 1 x
            // 1.
            for (const PermanentCell& c : KitSheetCells(sheet)) {
                r.minWidth = std::max<int32_t>(r.minWidth, c.x + c.w);
                r.minHeight = std::max<int32_t>(r.minHeight, c.y + c.h);
            }
            return r;
        }
        if (DigitsBetween(name, "PICTURE/SEET/ev", ".bmp", 4)) return Rule("a thumbnail", 116, 85, false);
        return {};
    }
    if (IsView(kind, "TitleIndex")) {
        if (name == "PICTURE/TITLE/logo.bmp") return Rule("the logo", 800, 600, false);
        if (name == "PICTURE/TITLE/008001.bmp") return Rule("the title picture", 800, 600, false);
        if (name == "PICTURE/TITLE/000001.bmp") return Rule("the name-entry picture", 572, 600, false);
        if (name == "PICTURE/TITLE/obi.bmp") return Rule("the staff-roll strip", 840, 44, false);
        return {};
    }
    if (IsView(kind, "CharIndex")) return Rule("a character picture", 400, 600, true);
    if (IsView(kind, "Bg1Index") || IsView(kind, "Bg2Index")) return Rule("a background", 800, 600, false);
    if (std::string_view(kind->view).starts_with("Event")) {
        // The transition keywords only look a mask's name up; none is ever shown.
        if (name.starts_with("PICTURE/EVENT/trans_")) return {};
        return Rule("an event picture", 800, 600, false);
    }
    return {};
}

// Only cells with the sheet's own slot are taken, since the arrays also hold cells cut from other
// sheets. A sheet without a table, such as the backdrop, gives an empty list.
std::vector<PermanentCell> KitSheetCells(const std::string& sheet) {
    std::vector<PermanentCell> out;
    for (const SheetTable& t : kSheetTables)
        if (sheet == t.sheet)
            for (size_t i = 0; i < t.count; ++i)
                if (t.cells[i].slot == t.slot) out.push_back(t.cells[i]);
    return out;
}

// The side of the square texture slot, used as the upper limit for a sheet and its mask alike.
// Names other than these two get 1024.
int32_t KitSheetSlotSide(const std::string& sheet) {
    if (sheet == "PICTURE/SEET/general.bmp") return 512;
    if (sheet == "PICTURE/SEET/popup.bmp") return 256;
    return 1024;
}

int32_t CheckRequiredMembers(const std::string& origin, const std::vector<KitArchiveNames>& archives,
                             std::string* error) {
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k) {
        const KitRequiredMember& r = kKitRequiredMembers[k];
        // Stays null when no archive has the wanted view. The member then counts as missing, and
        // the message adds that the archive itself is absent.
        const KitArchiveNames* holder = nullptr;
        for (const KitArchiveNames& a : archives)
            if (IsView(a.kind, r.view)) holder = &a;
        // For a row with a position, the right name in the wrong row still counts as missing:
        // title.bmp one row too late fails just as if it were absent.
        bool found = false;
        for (size_t i = 0; holder && i < holder->names.size() && !found; ++i)
            found = holder->names[i] == r.name && (r.position < 0 || static_cast<int32_t>(i) == r.position);
        if (found) continue;
        // The line is that of the archive, as a missing member has none of its own; it is left out
        // when it is 0 or the archive is absent.
        std::string where = origin + (holder && holder->line > 0 ? ":" + std::to_string(holder->line) : "") + ": ";
        std::string place =
            r.position >= 0 ? " as row " + std::to_string(r.position) + " of " + r.view : std::string(" in ") + r.view;
        *error = where + r.name + " is missing" + place + ": " + r.takenBy +
                 (holder ? "" : std::string(" (the set has no \"archive ") + r.view + "\")");
        return 0;
    }
    return 1;
}

// The inputs must stay unchanged during the call, because the pictures kept for the second pass
// point into them.
int32_t CheckSetMembers(const std::vector<KitSetInput>& inputs, std::string* error) {
    std::map<std::string, Picture> masks;                 // by name: the masks the pictures ask for
    std::vector<std::pair<Picture, std::string>> masked;  // a picture and the mask it is shown through
    for (const KitSetInput& in : inputs) {
        bool loose = in.kind == &kKitLooseFiles;
        // Collected before the members are checked, because a mask may be listed ahead of its
        // pictures. Being the mask name of some member is the only thing that tells a character
        // mask from a character picture.
        std::set<std::string> charMasks;
        if (!loose && IsView(in.kind, "CharIndex"))
            for (const KitMember& m : in.members)
                if (m.name.starts_with("PICTURE/CHAR/") && m.name.ends_with(".bmp") && !IsCutIn(m.name))
                    charMasks.insert(CharMaskOf(m.name));
        for (size_t i = 0; i < in.members.size(); ++i) {
            const KitMember& m = in.members[i];
            // Returns 0 so that a check can end the whole function with "return fail(...)"; the
            // message gets the member's place in front.
            auto fail = [&](const std::string& why) {
                *error = Where(in, i) + why;
                return 0;
            };
            std::string why;
            // Loose files belong to no archive, so the tests of extension, sound and script size
            // do not apply to them.
            if (!loose) {
                const char* holds = "";
                const char* ext = ExpectedExtension(in.kind, m.name, &holds);
                if (!m.name.ends_with(ext))
                    return fail(std::string(in.kind->archive) + " holds " + holds + ", named " + ext);
                // ext is compared as a string; comparing the bare pointers would compare the
                // addresses of the literals.
                if (ext == std::string(".ogg") && !KitCheckOggVorbis(m.bytes, &why)) return fail(why);
                if (ext == std::string(".wav") && !KitCheckWaveEffect(m.bytes, &why)) return fail(why);
                // A script of exactly the buffer's size is still accepted.
                if (ext == std::string(".bin") && m.bytes.size() > static_cast<size_t>(kScriptBufferSize))
                    return fail("a script of " + std::to_string(m.bytes.size()) +
                                " bytes, larger than the game's 1 MB script buffer");
                if (IsView(in.kind, "CharIndex") && IsCutIn(m.name))
                    return fail("the game reads a face cut-in as a loose file: list it under \"archive files\"");
            }
            // The member's index serves as its sheet position, so the order of members in the
            // sheet archive changes which rule applies.
            KitPictureRule rule = KitPictureRuleFor(in.kind, m.name, static_cast<int32_t>(i));
            bool charMask = charMasks.count(m.name) != 0;
            // Replaces the rule for a character picture, which has the same size but would send
            // the mask looking for a mask of its own.
            if (charMask) rule = MaskRule("a character mask", 400, 600);
            if (!rule.what) continue;
            Picture p{&in, i, {}};
            // Fills in the width and height that the size tests below rely on, so it must come
            // first.
            if (!KitCheckBmp(m.bytes, &p.info, &why)) return fail(why + " (" + rule.what + ")");
            int32_t w = p.info.width, h = p.info.height;
            // An exact rule gets a message of its own: a 640 x 480 background reads "640 x 480
            // pixels; a background is 800 x 600". The two limit tests would catch it too, but
            // would speak of a maximum or a minimum.
            bool exact = rule.minWidth == rule.maxWidth && rule.minHeight == rule.maxHeight;
            if (exact && (w != rule.maxWidth || h != rule.maxHeight))
                return fail(Size(w, h) + " pixels; " + rule.what + " is " + Size(rule.maxWidth, rule.maxHeight));
            if (w > rule.maxWidth || h > rule.maxHeight)
                return fail(Size(w, h) + " pixels; " + rule.what + " fits " + Size(rule.maxWidth, rule.maxHeight));
            if (w < rule.minWidth || h < rule.minHeight)
                return fail(Size(w, h) + " pixels; " + rule.what + " is at least " +
                            Size(rule.minWidth, rule.minHeight));
            if (rule.mask) {
                if (!KitCheckGreyMask(m.bytes, p.info, &why)) return fail(why);
                // Filed by full name across all inputs, so a picture can find its mask in another
                // input. A mask is finished here and is not paired itself.
                masks[m.name] = p;
                continue;
            }
            if (!rule.shownMasked) {
                if (!KitCheckOpaqueBlack(m.bytes, p.info, &why)) return fail(why);
                continue;
            }
            // Cut-ins share one mask, a sheet uses the member one row before it, and a character
            // derives the name from its own. The step back to i - 1 relies on the first row of the
            // sheet archive being a mask, which does not get this far.
            std::string mask;
            if (loose)
                mask = kCutInMask;
            else if (IsView(in.kind, "SheetIndex"))
                mask = in.members[i - 1].name;
            else
                mask = CharMaskOf(m.name);
            masked.push_back({p, mask});
        }
    }
    // Runs once all inputs are read, so a mask not found now is not in the set at all, or was not
    // accepted as a mask.
    for (const auto& [p, maskName] : masked) {
        const KitSetInput& in = *p.input;
        auto mask = masks.find(maskName);
        if (mask == masks.end()) {
            // The hint about naming is given for characters only, because the other masks have a
            // fixed name or a fixed place.
            bool character = !(in.kind == &kKitLooseFiles) && IsView(in.kind, "CharIndex");
            *error = Where(in, p.index) + "its mask " + maskName + " is missing" +
                     (character ? " (a character's mask is the first five characters of its name + \"a.bmp\")" : "");
            return 0;
        }
        const KitBmpInfo& mi = mask->second.info;
        // Matters for sheets, whose size and mask size are only bounded from above: a 1024 x 512
        // sheet and a 512 x 512 mask can both pass the first pass and fail here. Characters and
        // cut-ins have exact sizes equal to those of their masks.
        if (mi.width != p.info.width || mi.height != p.info.height) {
            *error = Where(in, p.index) + Size(p.info.width, p.info.height) + " pixels, but its mask " + maskName +
                     " is " + Size(mi.width, mi.height);
            return 0;
        }
    }
    return 1;
}
