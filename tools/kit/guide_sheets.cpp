/*
 * Builds the guide's part on the interface sheets from two hand-written tables, the sheets and the
 * words for their cells, and from the rectangles that KitSheetCells reports. GuideSheetsBlock
 * writes the markdown and GuideSheetDrawings the SVG files it links to. Both walk the same sheet
 * table and get their rectangles from Rectangles, so a table row and its drawn box carry the same
 * cell numbers. Sheets go by their bare file name in the local tables and by their full member
 * path in the kit's calls; Full turns the first into the second.
 */
#include "tools/kit/guide_sheets.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "screens/sheet_cells.h"
#include "tools/kit/set_check.h"
#include "tools/kit/vrk_write.h"

namespace {

// One sheet of the guide: a row gives one markdown section and one SVG file. The name serves as
// heading, as key into kCellWords and, without its extension, as the stem of the mask's and the
// drawing's names.
struct SheetPage {
    const char* name;  // under "PICTURE/SEET/"
    const char* what;  // the screens that show it
};
// The order here is the order of the sections and of the drawings. A sheet added here gets its
// rectangles from KitSheetCells without further work, but its descriptions have to be added to
// kCellWords under exactly the same name.
const SheetPage kSheets[] = {
    {"game.bmp", "the message window, the choices, the backlog and the system menu"},
    {"general.bmp", "the pointer, the yes/no dialog, digits and the highlights every screen shares"},
    {"popup.bmp", "the popup help's balloon"},
    {"title.bmp", "the title's buttons, lit (the title picture 008001.bmp carries them unlit)"},
    {"save.bmp", "the save and load lists"},
    {"setup.bmp", "the configuration screen's two pages"},
    {"name.bmp", "name entry"},
    {"omake1.bmp", "the extras: the frame, the gallery and the sound room"},
    {"omake2.bmp", "the extras: the portraits, the rate bar, the track markers and the ending list"},
};

// What each cell shows, by sheet and cell.
struct CellWords {
    // The bare file name, spelled as in kSheets. WordsFor compares it whole, so a path in front
    // would keep the row from ever matching.
    const char* sheet;
    // Both ends count: 193 to 198 covers six cells, and a single cell is written with the same
    // number twice.
    int16_t first, last;  // the cells first to last
    // Goes unescaped into a column of a markdown table, so a vertical bar or a line break in it
    // would split the row.
    const char* words;
};
// Within one sheet the ranges should not overlap, because the first row that fits wins and a later
// one would stay hidden. As long as they don't, the order of the rows has no effect. Rows for
// different sheets cannot clash, since the sheet is compared too.
const CellWords kCellWords[] = {
    {"game.bmp", 51, 51, "the name plate"},
    {"game.bmp", 52, 52, "the backlog button, under the pointer"},
    {"game.bmp", 53, 54, "the auto and skip buttons, under the pointer"},
    {"game.bmp", 55, 56, "the auto and skip buttons, running"},
    {"game.bmp", 57, 59, "the system-menu, quick-save and quick-load buttons, under the pointer"},
    {"game.bmp", 60, 62, "a choice's box: left end, right end, middle (repeated)"},
    {"game.bmp", 63, 65, "the same, the choice under the pointer"},
    {"game.bmp", 66, 66, "the click indicator"},
    {"game.bmp", 67, 69, "the message window: left end, middle (four times), right end"},
    {"game.bmp", 70, 71, "the backlog's close button, and under the pointer"},
    {"game.bmp", 72, 73, "the backlog's scroll arrows up and down, lit"},
    {"game.bmp", 74, 75, "the backlog's scroll thumb (shown turned)"},
    {"game.bmp", 76, 77, "a backlog line's voice button, and under the pointer"},
    {"game.bmp", 78, 79, "the backlog's frame: its side, its top and bottom"},
    {"game.bmp", 192, 192, "the system menu's panel"},
    {"game.bmp", 193, 198, "the system menu's six items, lit"},
    {"game.bmp", 199, 199, "the backlog's scroll track"},
    {"game.bmp", 272, 272, "the backlog button"},
    {"game.bmp", 273, 274, "the auto and skip buttons"},
    {"game.bmp", 275, 277, "the system-menu, quick-save and quick-load buttons"},
    {"general.bmp", 181, 181, "the mouse pointer"},
    {"general.bmp", 185, 185, "the pointer over an item"},
    {"general.bmp", 186, 187, "spare pointers"},
    {"general.bmp", kDigitCell, kDigitCell + 9, "the digits 0 to 9 (page numbers, the collection rate)"},
    {"general.bmp", 120, 120, "a thumbnail's place with no picture yet"},
    {"general.bmp", 126, 126, "the mark of the page shown (side menus, tabs)"},
    {"general.bmp", 263, 263, "the highlight of a side-menu entry or a button"},
    {"general.bmp", 247, 247, "the yes/no dialog's panel"},
    {"general.bmp", 175, 175, "yes, lit"},
    {"general.bmp", 190, 190, "no, lit"},
    {"general.bmp", 227, 227, "the question: start with these names?"},
    {"general.bmp", 228, 228, "the question: quit the game?"},
    {"general.bmp", 229, 229, "the question: back to the title?"},
    {"general.bmp", 248, 248, "the question: load this save?"},
    {"general.bmp", 249, 249, "the question: save here?"},
    {"popup.bmp", 395, 395, "the balloon; the help's four lines stand on it"},
    {"title.bmp", 176, 180, "the five buttons lit: new game, continue, settings, extras, quit"},
    {"save.bmp", 146, 146, "the save list's heading"},
    {"save.bmp", 173, 173, "the load lists' heading"},
    {"save.bmp", 271, 271, "the left column: resume, title, quit, the list switch"},
    {"save.bmp", 226, 226, "a cover over resume (opened from the title)"},
    {"save.bmp", 147, 147, "a cover over the list switch (the save and automatic lists)"},
    {"save.bmp", 174, 174, "a cover over the list switch (the automatic list)"},
    {"save.bmp", 168, 168, "the page label"},
    {"save.bmp", 169, 170, "the page arrows, left and right"},
    {"save.bmp", 171, 172, "the same, lit"},
    {"save.bmp", 225, 225, "the label under the page arrows"},
    {"save.bmp", kSlotDigitCell, kSlotDigitCell + 9, "a slot's number, digits 0 to 9"},
    {"save.bmp", kLastSlotDigitCell, kLastSlotDigitCell + 9, "the same, for the slot saved last"},
    {"setup.bmp", 132, 132, "the heading"},
    {"setup.bmp", 133, 133, "the three tabs' words: volume, environment, back"},
    {"setup.bmp", 50, 50, "the row marker (keyboard)"},
    {"setup.bmp", 232, 232, "the flower bed"},
    {"setup.bmp", 233, 237, "the five flowers, shut"},
    {"setup.bmp", 242, 246, "the five flowers, open"},
    {"setup.bmp", 210, 211, "the labels of auto wait and text speed"},
    {"setup.bmp", 212, 212, "the labels of the four option rows"},
    {"setup.bmp", 134, 134, "the scale of text speed and auto wait"},
    {"setup.bmp", 213, 213, "the option words of skip kind and screen mode"},
    {"setup.bmp", 141, 141, "the on/off plate"},
    {"setup.bmp", 12, 13, "skip kind \"read only\": chosen, under the pointer"},
    {"setup.bmp", 14, 15, "skip kind \"all\": chosen, under the pointer"},
    {"setup.bmp", 16, 17, "screen mode \"window\": chosen, under the pointer"},
    {"setup.bmp", 18, 19, "screen mode \"full screen\": chosen, under the pointer"},
    {"setup.bmp", 22, 22, "effects on, chosen"},
    {"setup.bmp", 24, 24, "effects on, under the pointer"},
    {"setup.bmp", 26, 26, "effects off, chosen"},
    {"setup.bmp", 28, 28, "effects off, under the pointer"},
    {"setup.bmp", 30, 33, "the same four faces for popup help and the voices"},
    {"setup.bmp", 217, 217, "the labels of the three volumes"},
    {"setup.bmp", 218, 218, "the heading of the characters' voices"},
    {"setup.bmp", 219, 219, "the eight characters' names"},
    {"setup.bmp", 220, 220, "the three volume scales"},
    {"setup.bmp", 135, 135, "a slider's handle (shown turned)"},
    {"setup.bmp", 241, 241, "the handle being moved"},
    {"name.bmp", 80, 80, "the heading"},
    {"name.bmp", 85, 85, "the panel behind the two name fields"},
    {"name.bmp", 81, 82, "the reset button, and lit"},
    {"name.bmp", 83, 84, "the start button, and lit"},
    {"omake1.bmp", 86, 86, "the heading"},
    {"omake1.bmp", 87, 87, "the side menu's five entries"},
    {"omake1.bmp", 230, 230, "shown over the side menu's fourth entry"},
    {"omake1.bmp", 393, 393, "a gallery tile's highlight"},
    {"omake1.bmp", 89, 89, "the collection rate's caption"},
    {"omake1.bmp", 101, 101, "one segment of the rate bar"},
    {"omake1.bmp", 102, 105, "the page arrows: left, left lit, right, right lit"},
    {"omake1.bmp", 106, 115, "the page digits 0 to 9"},
    {"omake1.bmp", 116, 116, "the page separator"},
    {"omake1.bmp", 117, 117, "the sound room's buttons"},
    {"omake1.bmp", 118, 119, "play and stop, lit"},
    {"omake1.bmp", 121, 121, "the sound room's twenty titles"},
    {"omake1.bmp", 128, 128, "the heading strip of the sound room and the ending list (also shown upside down)"},
    {"omake1.bmp", 204, 209, "the gallery's six tabs"},
    {"omake1.bmp", 265, 270, "the same, lit"},
    {"omake1.bmp", 251, 256, "the six endings' pictures, lit"},
    {"omake1.bmp", 257, 262, "the six endings' pictures"},
    {"omake2.bmp", 620, 624, "the five navigators' portraits"},
    {"omake2.bmp", 90, 90, "the per-cent sign"},
    {"omake2.bmp", 203, 203, "the rate bar's frame"},
    {"omake2.bmp", 122, 122, "a track's marker, under the pointer"},
    {"omake2.bmp", 123, 123, "the track playing"},
    {"omake2.bmp", 250, 250, "the ending list's panel"},
};

// The gallery and the scene list lay their thumbnails into omake2.bmp's
// texture from this row down.
constexpr int32_t kThumbnailRow = 512;

// Takes the bare sheet name, not the result of Full. Cell 54 of "game.bmp", for example, falls in
// the row 53 to 54 and gets the words of the auto and skip buttons.
const char* WordsFor(const std::string& sheet, int16_t cell) {
    for (const CellWords& w : kCellWords)
        if (sheet == w.sheet && cell >= w.first && cell <= w.last) return w.words;
    // A cell that no row covers is no error: its line still appears in the guide, with the last
    // column empty.
    return "";
}

// The path form under which KitSheetCells, KitSheetSlotSide and the required-member table are
// asked about a sheet.
std::string Full(const char* name) { return std::string("PICTURE/SEET/") + name; }

// "game.bmp" becomes "game". From that come the mask's name "gamea.bmp" and the drawing's name
// "game.svg", so the link in the markdown and the file name in GuideSheetDrawings agree only while
// both use this.
std::string Stem(const char* name) {
    std::string n = name;
    // Without a dot, rfind gives npos and substr then keeps the whole name.
    return n.substr(0, n.rfind('.'));
}

// The cells of a sheet, those with one rectangle joined ("22, 30").
struct Rectangle {
    // The first cell found with this rectangle. It supplies the position and size for all the
    // joined cells, and its number alone picks the words in the guide's table.
    PermanentCell cell;
    // The cell numbers as text, in the order KitSheetCells gives them. The drawing also uses the
    // length of this text to choose its font size.
    std::string cells;
};
// Joins cells that cut exactly the same rectangle, so that each area is listed and drawn once. The
// result keeps the order in which the rectangles first turn up, which is why it is a searched
// vector and not a sorted map.
std::vector<Rectangle> Rectangles(const std::string& sheet) {
    std::vector<Rectangle> out;
    for (const PermanentCell& c : KitSheetCells(sheet)) {
        // All four numbers must agree. Cells that merely overlap, or share a corner but differ in
        // size, stay separate entries.
        auto same = std::find_if(out.begin(), out.end(), [&](const Rectangle& r) {
            return r.cell.x == c.x && r.cell.y == c.y && r.cell.w == c.w && r.cell.h == c.h;
        });
        // A repeated rectangle only lengthens the label: if cell 22 came first and cell 30 cuts
        // the same area, the entry reads "22, 30" and keeps cell 22 as its own.
        if (same != out.end()) same->cells += ", " + std::to_string(c.cell);
        else out.push_back({c, std::to_string(c.cell)});
    }
    return out;
}

// Draws a sheet at the scale of one SVG unit to one pixel, since the view box and the size are
// both the slot's side. Cell coordinates can therefore be written as they are. SVG paints in
// document order: background, thumbnail area, then the rectangles with their labels on top.
std::string Drawing(const SheetPage& p) {
    const std::string sheet = Full(p.name);
    const int32_t side = KitSheetSlotSide(sheet);
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(side) + "\" height=\"" +
                    std::to_string(side) + "\" viewBox=\"0 0 " + std::to_string(side) + " " + std::to_string(side) +
                    "\" font-family=\"sans-serif\">\n";
    s += "<title>" + std::string(p.name) + ": the rectangles its screens cut from it</title>\n";
    s += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) +
         "\" fill=\"#f4f4f0\" stroke=\"#888\" stroke-width=\"2\"/>\n";
    // Only this sheet shares its texture with the thumbnails. The band runs from kThumbnailRow to
    // the bottom edge, so the slot's side has to be larger than 512; with a side of 1024 the band
    // is 512 high and its caption stands at y 768.
    if (std::strcmp(p.name, "omake2.bmp") == 0)
        s += "<rect x=\"0\" y=\"" + std::to_string(kThumbnailRow) + "\" width=\"" + std::to_string(side) +
             "\" height=\"" + std::to_string(side - kThumbnailRow) +
             "\" fill=\"#e0e0e0\" stroke=\"#888\" stroke-dasharray=\"8 6\"/>\n<text x=\"" + std::to_string(side / 2) +
             "\" y=\"" + std::to_string((kThumbnailRow + side) / 2) +
             "\" font-size=\"28\" text-anchor=\"middle\" fill=\"#666\">the thumbnails are laid here</text>\n";
    for (const Rectangle& r : Rectangles(sheet)) {
        const PermanentCell& c = r.cell;
        // The largest size that fits, from 8 to 22: limited by the height less 4, and by the
        // width, taking a character as about half as wide as the font size. For "22, 30" (6
        // characters) in a 40 x 20 rectangle the width allows 80 / 7 = 11 and the height 16, so it
        // is 11. In tiny rectangles the floor of 8 wins and the label may stick out.
        const int32_t size = std::max(8, std::min<int32_t>(22, std::min<int32_t>(c.h - 4, c.w * 2 / (static_cast<int32_t>(r.cells.size()) + 1))));
        s += "<rect x=\"" + std::to_string(c.x) + "\" y=\"" + std::to_string(c.y) + "\" width=\"" + std::to_string(c.w) +
             "\" height=\"" + std::to_string(c.h) +
             "\" fill=\"#4a7bd0\" fill-opacity=\"0.18\" stroke=\"#2a4f96\" stroke-width=\"1\"/>\n";
        // SVG places text by its baseline, so a third of the font size is added to the middle to
        // centre the digits by eye: y 100, height 20 and size 11 give 100 + 10 + 3 = 113.
        s += "<text x=\"" + std::to_string(c.x + c.w / 2) + "\" y=\"" + std::to_string(c.y + c.h / 2 + size / 3) +
             "\" font-size=\"" + std::to_string(size) + "\" text-anchor=\"middle\" fill=\"#1a2f66\">" + r.cells +
             "</text>\n";
    }
    return s + "</svg>\n";
}

std::string Size(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

// Every section opens with an empty line, which also parts the first heading from the marker line
// that UpdateGuide leaves above the block.
std::string GuideSheetsBlock() {
    std::string s;
    for (const SheetPage& p : kSheets) {
        const std::string sheet = Full(p.name);
        // Stays -1 when the sheet is not among the required members. The rule is looked up by
        // archive kind, name and position together, so the position must come from the same table
        // the kit uses.
        int32_t position = -1;
        for (size_t k = 0; k < kKitRequiredMemberCount; ++k)
            if (sheet == kKitRequiredMembers[k].name) position = kKitRequiredMembers[k].position;
        KitPictureRule rule = KitPictureRuleFor(KitKindByView("SheetIndex"), sheet, position);
        s += "\n### `" + std::string(p.name) + "`: " + p.what + "\n\n";
        s += "At least " + Size(rule.minWidth, rule.minHeight) + " (where its rectangles reach), at most " +
             Size(rule.maxWidth, rule.maxHeight) + "; its mask is `" + Stem(p.name) + "a.bmp`.\n\n";
        // The path is relative to the guide and must match the names from GuideSheetDrawings,
        // which leave out the "sheets/" folder.
        s += "![" + std::string(p.name) + "](sheets/" + Stem(p.name) + ".svg)\n\n";
        s += "| cell | x, y | w x h | shows |\n|---|---|---|---|\n";
        // WordsFor gets the bare name and the first of the joined cells. When cells with different
        // descriptions share a rectangle, only the first one's words are shown.
        for (const Rectangle& r : Rectangles(sheet))
            s += "| " + r.cells + " | " + std::to_string(r.cell.x) + ", " + std::to_string(r.cell.y) + " | " +
                 Size(r.cell.w, r.cell.h) + " | " + WordsFor(p.name, r.cell.cell) + " |\n";
    }
    return s;
}

// Returns the texts and writes no file; storing them under "sheets/" is left to the caller.
std::vector<std::pair<std::string, std::string>> GuideSheetDrawings() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const SheetPage& p : kSheets) out.push_back({Stem(p.name) + ".svg", Drawing(p)});
    return out;
}
