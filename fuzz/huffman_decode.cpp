// Packed members built from the input: both decoders must agree and stay
// inside their buffers, for any stated size and any room given.
// Input: 3 bytes of stated size (20 bits, the top bit makes it negative), one
// byte choosing the capacity, 256 one-byte counts, then code bytes.  A count
// byte's top two bits pick its range, so weights that are negative as signed
// and sums that wrap are reached too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/archive.h"
#include "runtime/huffman.h"

namespace {

uint32_t CountOf(uint8_t b) {
    uint32_t m = b & 0x3F;
    switch (b >> 6) {
        case 0: return m;
        case 1: return m << 10;
        case 2: return 0x40000000u + m;  // a few of these sum past 2^32
        default: return 0xFFFFFFC0u | m;  // negative as signed
    }
}

int32_t CapacityOf(int32_t size, uint8_t b) {
    int32_t n = size > 0 ? size : 0;
    switch (b % 6) {
        case 0: return n;            // exactly the size
        case 1: return n - 1;        // one short: refused
        case 2: return n + n / 4;    // just room for the second stream
        case 3: return 2 * n;        // room to spare
        case 4: return n + b / 6;    // a few bytes over
        default: return b / 6;       // small, whatever the size
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 260 || size > (1u << 20)) return 0;
    int32_t stated = static_cast<int32_t>(ReadLe16(data) | (data[2] & 0x0Fu) << 16);
    if (data[2] & 0x80) stated = -stated;
    int32_t capacity = CapacityOf(stated, data[3]);
    std::vector<uint8_t> src(kHuffmanHeaderSize, 0);
    std::memcpy(&src[0], &stated, 4);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = CountOf(data[4 + i]);
        std::memcpy(&src[8 + 4 * i], &c, 4);
    }
    src.insert(src.end(), data + 260, data + size);
    int32_t len = static_cast<int32_t>(src.size());
    // Exactly sized buffers, so ASan sees any write past the capacity (never
    // empty: a null destination asks for the size only).
    size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 1;
    std::vector<uint8_t> walk(room), fast(room);
    int32_t a = HuffmanDecodeTreeWalk(src.data(), len, walk.data(), capacity);
    int32_t b = HuffmanDecode(src.data(), len, fast.data(), capacity);
    if (a != b) std::abort();
    if (a != 0 && (a != stated || a > capacity)) std::abort();
    if (a > 0 && std::memcmp(walk.data(), fast.data(), static_cast<size_t>(a)) != 0) std::abort();
    return 0;
}
