// Packed picture members as the archive loaders read them: the member's place
// and size in the archive (a size past the end, a short one, one larger than
// the buffers), the unpacking and the copy into a slot; whole, placed, and
// with a mask member beside it.
// Input: one byte choosing the loader and the slot, one the member's offset,
// one nudging its size, two the size of a picture whose mask member follows
// it; the rest is the archive file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/harness.h"
#include "runtime/archive.h"
#include "runtime/picture_loader.h"
#include "runtime/texture.h"

namespace {

constexpr char kArchive[] = "a.vrk";

uint32_t SizeOf(uint8_t nudge, uint32_t rest) {
    if (nudge == 0x80) return 0xFFFFFFFFu;
    if (nudge == 0x7F) return static_cast<uint32_t>(kPictureBufferSize) + 1;
    return rest + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(nudge)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInitInScratchDir();
        FuzzVideoInit();
        CreateTextureSlot(0, 1024, 1024);
        CreateTextureSlot(1, 64, 32);
        return true;
    }();
    (void)ready;
    constexpr size_t kHead = 5;
    if (size < kHead) return 0;
    FuzzWriteFile(kArchive, data + kHead, size - kHead);
    const uint32_t archive = static_cast<uint32_t>(size - kHead);
    const uint8_t how = data[0];
    const uint32_t offset = data[1] < 0xF0 ? data[1] : 0xFFFFFF00u + data[1];  // and some far past the end
    const uint32_t rest = offset < archive ? archive - offset : 0;
    const uint32_t memberSize = SizeOf(data[2], rest);
    const int32_t slot = how & 1;
    TextureSlotRecord& t = TextureSlots[slot];
    t.restoreCount = 0;
    switch ((how >> 1) % 3) {
        case 0: LoadBmpArchive(slot, kArchive, offset, memberSize); break;
        case 1: LoadBmpArchiveAt(slot, kArchive, (how >> 3) * 37, (how >> 5) * 11, offset, memberSize); break;
        default: {
            // The mask member follows the picture's, one separator byte on,
            // as in the character archive.
            const uint32_t split = std::min<uint32_t>(ReadLe16(data + 3), rest);
            LoadBmpArchiveMasked(slot, kArchive, kArchive, 0, 0, offset, split, offset + split + 1,
                                 rest > split ? rest - split - 1 : 0);
            break;
        }
    }
    FuzzForgetMessageBoxes();
    return 0;
}
