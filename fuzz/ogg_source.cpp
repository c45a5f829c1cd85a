// Ogg Vorbis members as the sound loaders read them, through the decoder's
// data source over one member of an archive file.  First a walk of reads,
// seeks and tells straight on the source, which must stay inside the member
// and give its bytes; then the whole decode of the member, and the opening
// of a stream over it.
// Input: one byte the length of what lies before the member in the archive,
// one byte the number of source steps, two bytes for each step, then the
// member.  Behind the member the archive holds another member's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "runtime/ogg_source.h"
#include "runtime/wave_image.h"

namespace {

constexpr char kArchive[] = "SOUND/a.vrk";
constexpr size_t kNeighbour = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInitInScratchDir({"SOUND"});
        FuzzSoundInit();
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    const size_t before = data[0], steps = data[1] % 16;
    size_t head = 2 + 2 * steps;
    if (head > size) return 0;
    const uint8_t* member = data + head;
    const size_t memberSize = size - head;
    std::vector<uint8_t> archive(before, 0x4F);  // "O": the neighbour looks like a page
    archive.insert(archive.end(), member, member + memberSize);
    archive.insert(archive.end(), kNeighbour, 0x67);
    FuzzWriteFile(kArchive, archive.data(), archive.size());
    const uint32_t offset = static_cast<uint32_t>(before), length = static_cast<uint32_t>(memberSize);

    OggSource source{};
    if (!OggSourceOpen(&source, kArchive, offset, length)) std::abort();
    for (size_t i = 0; i < steps; ++i) {
        const uint8_t op = data[2 + 2 * i], arg = data[3 + 2 * i];
        const long at = OggTell(&source);
        if (at < 0) std::abort();
        switch (op % 4) {
            case 0: {
                uint8_t buffer[1024];
                const size_t unit = 1 + op / 4 % 4;
                const size_t n = OggRead(buffer, unit, (arg * 4u) / unit, &source);
                // Whole units of the member's own bytes, from where the source stood.
                if (n && static_cast<uint64_t>(at) + n * unit > length) std::abort();
                if (n && std::memcmp(buffer, member + at, n * unit) != 0) std::abort();
                if (OggTell(&source) != at + static_cast<long>(n * unit)) std::abort();
                break;
            }
            case 1: OggSeek(&source, static_cast<int8_t>(arg) * 37, SEEK_SET); break;
            case 2: OggSeek(&source, static_cast<int8_t>(arg) * 13, SEEK_CUR); break;
            default: OggSeek(&source, -static_cast<int64_t>(arg), SEEK_END); break;
        }
        if (OggTell(&source) < 0) std::abort();  // never before the member
    }
    OggClose(&source);

    uint32_t imageBytes = 0;
    if (uint8_t* image = DecodeOggToWaveImage(kArchive, offset, length, &imageBytes)) {
        if (imageBytes < kWaveHeaderBytes) std::abort();
        std::free(image);
    }
    constexpr int32_t kSlot = 0;
    LoadOggFileToStreamResource(kSlot, kArchive, offset, length);
    ReleaseSoundSlot(kSlot);
    FuzzForgetMessageBoxes();
    return 0;
}
