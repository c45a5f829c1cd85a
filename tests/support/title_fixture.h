// The data and the frame loop the title, dialog and name-entry tests run on:
// small archives of the screens' pictures, the system sounds, every
// narrator line (each of its own length, so a test can tell which one a slot
// holds) and the title music, on the headless device and a fake clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "tests/support/headless_env.h"

class TitleFixture {
public:
    // Game set-up, archives in a scratch directory (with "SAVE/"), the boot's
    // sheets, cells and sounds, DrawFps 50.
    void SetUpScreens();
    void TearDownScreens();

    // One turn of the loop as the message loop runs it, then 20 ms of game
    // time.  Keys and the left button given are pressed in that frame only;
    // with draw the frame is also queued and rendered (BackPixel reads it).
    void Frame(std::initializer_list<uint8_t> keys = {}, bool click = false, bool draw = false);
    // Frames until the screen fade is over (at most 200).
    void FramesUntilFadeEnds();
    // Stops the sound slots 0-12 so that a play in the next frame shows.
    void ArmSounds();
    bool Playing(int32_t slot) const;
    // The narrator line the slot holds (by its length), or "".
    std::string LineIn(int32_t slot) const;

    ScratchDir dir;
    std::vector<ArchiveIndexEntry> sheetRows, titleRows, seRows, bgmRows;
    std::vector<std::pair<std::string, uint32_t>> lineBytes;  // name, decoded bytes
    ArchiveIndex savedSheet{}, savedTitle{}, savedSe{}, savedBgm{};
};

// Seeds of the pattern pictures: pixel (x, y) of each is
// (x * 16 + 1, y * 16 + 2, seed).
inline constexpr uint8_t kLogoSeed = 11, kTitleSeed = 22, kNamePictureSeed = 33, kTitleSheetSeed = 44,
                         kNameSheetSeed = 55, kBackdropSeed = 66;
