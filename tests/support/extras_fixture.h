// The extras' pictures and music made at test time: the sheet archive with
// the three sheets of the extras in solid colours and thumbnails behind them,
// an event archive, a music archive; the index tables pointed at their rows
// for the fixture's life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/index_tables.h"

inline constexpr uint32_t kBackdropColour = 0x204060;  // "bac", slot 2
inline constexpr uint32_t kSheet1Colour = 0xC08020;    // "omake1", slot 0
inline constexpr uint32_t kSheet2Colour = 0x30A050;    // "omake2", slot 1

// A colour for each picture made from a name (distinct for the names used).
uint32_t FixtureColour(const std::string& name);

struct ExtrasFixture {
    ExtrasFixture();
    ~ExtrasFixture();
    ExtrasFixture(const ExtrasFixture&) = delete;
    ExtrasFixture& operator=(const ExtrasFixture&) = delete;
    // Writes the archives into the current directory.  thumbs: sheet
    // members (116 x 85) after the fixed rows; events: 64 x 64 pictures;
    // tracks: music members, voices: sound-effect members (short tones).
    void Make(const std::vector<std::string>& thumbs, const std::vector<std::string>& events,
              const std::vector<std::string>& tracks, const std::vector<std::string>& voices = {});
    std::vector<ArchiveIndexEntry> sheetRows, eventRows, bgmRows, seRows;
    ArchiveIndex saved[6];
};
