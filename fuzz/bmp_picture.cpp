// Loose BMP files as the picture loaders read them: a whole picture, one
// placed in a slot (as the save list places its thumbnails), a picture with
// its mask, and the replay of the slot's list that a lost device runs.
// Input: one byte choosing the loader, the slot and a replay; one the place;
// two bytes the length of the picture; the picture, then the mask.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/harness.h"
#include "runtime/archive.h"
#include "runtime/picture_loader.h"
#include "runtime/texture.h"

namespace {

// A slot the size of a background's, of the save list's thumbnails, and a small one.
constexpr int32_t kSlotSizes[3][2] = {{1024, 1024}, {1024, 128}, {64, 32}};
// Places inside, at the edges of and outside the slots; never negative in
// the game, but a position from a script is outside input too.
constexpr int32_t kPlaces[8] = {0, 1, 116, 348, 580, 1000, 1023, -1};

// The slot with its texture, its list forgotten.
void FreshList(int32_t slot) {
    TextureSlotRecord& t = TextureSlots[slot];
    const int32_t w = t.width, h = t.height;
    std::memset(&t, 0, sizeof t);
    t.inUse = 1;
    t.width = w;
    t.height = h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInitInScratchDir();
        FuzzVideoInit();
        for (int32_t slot = 0; slot < 3; ++slot) CreateTextureSlot(slot, kSlotSizes[slot][0], kSlotSizes[slot][1]);
        return true;
    }();
    (void)ready;
    if (size < 4) return 0;
    const uint8_t how = data[0], place = data[1];
    size_t pictureBytes = ReadLe16(data + 2);
    if (pictureBytes > size - 4) pictureBytes = size - 4;
    FuzzWriteFile("p.bmp", data + 4, pictureBytes);
    FuzzWriteFile("m.bmp", data + 4 + pictureBytes, size - 4 - pictureBytes);
    const int32_t slot = (how >> 2) % 3;
    const int32_t x = kPlaces[place & 7], y = kPlaces[(place >> 3) & 7];
    FreshList(slot);
    switch (how % 3) {
        case 0: LoadBmpFile(slot, "p.bmp"); break;
        case 1: LoadBmpFileAt(slot, "p.bmp", x, y); break;
        default: LoadBmpFileMasked(slot, "p.bmp", "m.bmp", x, y); break;
    }
    if (how & 0x80) ReplayTextureSlot(slot);
    FuzzForgetMessageBoxes();
    return 0;
}
