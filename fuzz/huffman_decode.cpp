// Packed members built from the input (a 2-byte size, 256 one-byte counts,
// then code bytes): both decoders must agree and stay inside their buffers,
// with and without spare room past the picture.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 258 || size > (1u << 20)) return 0;
    int32_t n = static_cast<int32_t>(ReadLe16(data)) * 8 + 1;
    std::vector<uint8_t> src(kHuffmanHeaderSize, 0);
    std::memcpy(&src[0], &n, 4);
    for (int i = 0; i < 256; ++i) {
        uint32_t c = static_cast<uint32_t>(data[2 + i]) * data[2 + i];
        std::memcpy(&src[8 + 4 * i], &c, 4);
    }
    src.insert(src.end(), data + 258, data + size);
    int32_t len = static_cast<int32_t>(src.size());
    std::vector<uint8_t> walk(static_cast<size_t>(n)), exact(static_cast<size_t>(n)), roomy(static_cast<size_t>(n) * 2);
    int32_t a = HuffmanDecodeTreeWalk(src.data(), len, walk.data(), n);
    int32_t b = HuffmanDecode(src.data(), len, exact.data(), n);
    int32_t c = HuffmanDecode(src.data(), len, roomy.data(), 2 * n);
    if (a != b || a != c) std::abort();
    if (a > 0 && (std::memcmp(walk.data(), exact.data(), a) != 0 || std::memcmp(walk.data(), roomy.data(), a) != 0))
        std::abort();
    return 0;
}
