/*
 * Builds picture and sound archives on disk and points the program's global index tables at the
 * rows they produced. The constructor saves the six tables, Make writes the archives and redirects
 * the tables, and the destructor puts the saved values back. The tables hold bare pointers into
 * the fixture's row vectors, so those vectors must stay unchanged while the program looks members
 * up.
 */
#include "tests/support/extras_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tools/kit/bmp_write.h"

namespace {

std::vector<uint8_t> Solid(int32_t w, int32_t h, uint32_t rgb) {
    KitRgb palette[256] = {};
    // Only palette entry 1 gets the colour, and every pixel below uses index 1; 0x204060 splits
    // into red 0x20, green 0x40 and blue 0x60.
    palette[1] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h, 1);
    return MakeBmp8(w, h, palette, indices.data());
}

std::vector<uint8_t> OpaqueMask(int32_t w, int32_t h) {
    std::vector<uint8_t> levels(static_cast<size_t>(w) * h, 255);
    return MakeGreyMask(w, h, levels.data());
}

// Builds the index rows by hand: places[i] says where the i-th tone landed in the archive, and
// names[i] is joined to it by position. The last tone argument rises with the index (300, 350,
// 400), so members differ from each other.
std::vector<ArchiveIndexEntry> Tones(const char* archive, const std::vector<std::string>& names) {
    std::vector<std::vector<uint8_t>> oggs;
    for (size_t i = 0; i < names.size(); ++i) oggs.push_back(EncodeOggTone(4410, 22050, 1, 300.0f + 50.0f * i));
    std::vector<MemberPlace> places = WriteArchive(archive, oggs);
    std::vector<ArchiveIndexEntry> rows;
    for (size_t i = 0; i < names.size(); ++i) {
        ArchiveIndexEntry row{};
        // A name longer than the field is cut, and the row's name still ends in a zero.
        std::snprintf(row.name, sizeof row.name, "%s", names[i].c_str());
        row.offset = places[i].offset;
        row.size = places[i].size;
        rows.push_back(row);
    }
    return rows;
}

// The rows the program takes by position, in their places.
const char* const kFixedNames[SheetFirstSearched] = {
    "PICTURE/SEET/gamea.bmp",   "PICTURE/SEET/game.bmp",    "PICTURE/SEET/bac.bmp",
    "PICTURE/SEET/titlea.bmp",  "PICTURE/SEET/title.bmp",   "PICTURE/SEET/setupa.bmp",
    "PICTURE/SEET/setup.bmp",   "PICTURE/SEET/savea.bmp",   "PICTURE/SEET/save.bmp",
    "PICTURE/SEET/popupa.bmp",  "PICTURE/SEET/popup.bmp",   "PICTURE/SEET/omake2a.bmp",
    "PICTURE/SEET/omake2.bmp",  "PICTURE/SEET/omake1a.bmp", "PICTURE/SEET/omake1.bmp",
    "PICTURE/SEET/namea.bmp",   "PICTURE/SEET/name.bmp",    "PICTURE/SEET/generala.bmp",
    "PICTURE/SEET/general.bmp",
};

// The constructor and destructor both walk this list by index, so saved[i] belongs to kTables[i];
// a table added here needs the loop bounds and the saved array to grow too.
ArchiveIndex* const kTables[6] = {&SheetIndex, &Event1Index, &Event2Index, &Event3Index, &BgmIndex, &SeIndex};

}  // namespace

uint32_t FixtureColour(const std::string& name) {
    uint32_t h = static_cast<uint32_t>(std::hash<std::string>{}(name));
    // The high bit of each channel is forced on, so each lies between 0x80 and 0xFF: a hash ending
    // in 0x123456 gives 0x92B4D6. The sheet colours each have a channel below 0x80 and so cannot
    // match.
    return (h & 0x7F7F7F) | 0x808080;  // never black, never the sheets' colours
}

ExtrasFixture::ExtrasFixture() {
    for (int i = 0; i < 6; ++i) saved[i] = *kTables[i];
}

ExtrasFixture::~ExtrasFixture() {
    // This runs before the row vectors are destroyed, so the tables do not keep pointing at freed
    // rows.
    for (int i = 0; i < 6; ++i) *kTables[i] = saved[i];
}

void ExtrasFixture::Make(const std::vector<std::string>& thumbs, const std::vector<std::string>& events,
                         const std::vector<std::string>& tracks, const std::vector<std::string>& voices) {
    // mkdir makes one level at a time, so parents come before children; a directory that already
    // exists is left as it is.
    mkdir("PICTURE", 0755);
    mkdir("PICTURE/SEET", 0755);
    mkdir("PICTURE/EVENT", 0755);
    mkdir("SOUND", 0755);
    mkdir("SOUND/BGM", 0755);
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> pictures;
    // The loop index is the row number, so these pictures land in the positions the program
    // expects; the thumbnails follow from row SheetFirstSearched on.
    for (int32_t i = 0; i < SheetFirstSearched; ++i) {
        names.push_back(kFixedNames[i]);
        switch (i) {
            case SheetBackdrop: pictures.push_back(Solid(800, 600, kBackdropColour)); break;
            case SheetOmake1: pictures.push_back(Solid(1024, 1024, kSheet1Colour)); break;
            case SheetOmake1Mask: pictures.push_back(OpaqueMask(1024, 1024)); break;
            case SheetOmake2: pictures.push_back(Solid(1024, 512, kSheet2Colour)); break;
            case SheetOmake2Mask: pictures.push_back(OpaqueMask(1024, 512)); break;
            default: pictures.push_back(Solid(8, 8, 0x808080)); break;
        }
    }
    for (const std::string& t : thumbs) {
        names.push_back(t);
        pictures.push_back(Solid(116, 85, FixtureColour(t)));
    }
    sheetRows = MakeArchive(kSheetArchive, names, pictures);
    SheetIndex = {sheetRows.data(), static_cast<int32_t>(sheetRows.size())};
    std::vector<std::vector<uint8_t>> eventPictures;
    for (const std::string& e : events) eventPictures.push_back(Solid(64, 64, FixtureColour(e)));
    // With no events MakeArchive is skipped, and Event1Index gets a count of zero.
    eventRows = events.empty() ? std::vector<ArchiveIndexEntry>{} : MakeArchive(kEvent1Archive, events, eventPictures);
    Event1Index = {eventRows.data(), static_cast<int32_t>(eventRows.size())};
    Event2Index = {nullptr, 0};
    Event3Index = {nullptr, 0};
    bgmRows = Tones(kBgmArchive, tracks);
    BgmIndex = {bgmRows.data(), static_cast<int32_t>(bgmRows.size())};
    mkdir("SOUND/SE", 0755);
    seRows = Tones(kSeArchive, voices);
    SeIndex = {seRows.data(), static_cast<int32_t>(seRows.size())};
}
