/*
 * Packs bytes into a header with the byte counts, followed by Huffman code bits. The tree is built
 * from the very counts the header stores, because unpacking depends on getting the same tree.
 */
#include "tools/kit/huffman_pack.h"

#include "runtime/huffman.h"

void HuffmanCountBytes(const uint8_t* data, size_t size, uint32_t counts[256]) {
    for (int i = 0; i < 256; ++i) counts[i] = 0;
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
}

std::vector<uint8_t> HuffmanPackWithCounts(const uint8_t* data, size_t size, const uint32_t counts[256]) {
    HuffmanNode nodes[kHuffmanNodeCount];
    HuffmanBuildTree(counts, nodes);

    // Each leaf's code, root first: climb to the root, then reverse.
    std::vector<uint8_t> codes[256];
    for (int leaf = 0; leaf < 256; ++leaf) {
        std::vector<uint8_t>& bits = codes[leaf];
        // Climbing from the leaf yields the last bit first, hence the reversal below; child1
        // stands for 1.
        for (int n = leaf; nodes[n].parent != kHuffmanNone; n = nodes[n].parent)
            bits.push_back(nodes[nodes[n].parent].child1 == n ? 1 : 0);
        std::vector<uint8_t> rootFirst(bits.rbegin(), bits.rend());
        bits.swap(rootFirst);
    }

    std::vector<uint8_t> out(kHuffmanHeaderSize, 0);
    uint32_t n = static_cast<uint32_t>(size);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(n >> (8 * k));
    // The counts start at byte 8, so byte value 65 has its count at 268.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k) out[8 + 4 * i + k] = static_cast<uint8_t>(counts[i] >> (8 * k));

    // Starting full makes the first bit open a byte, and empty input adds none. Bits 1, 0, 1 give
    // the byte 5.
    int used = 8;  // bits used of the last code byte
    for (size_t i = 0; i < size; ++i) {
        for (uint8_t bit : codes[data[i]]) {
            if (used == 8) {
                out.push_back(0);
                used = 0;
            }
            out.back() = static_cast<uint8_t>(out.back() | (bit << used));
            ++used;
        }
    }
    return out;
}

std::vector<uint8_t> HuffmanPack(const uint8_t* data, size_t size) {
    uint32_t counts[256];
    HuffmanCountBytes(data, size, counts);
    return HuffmanPackWithCounts(data, size, counts);
}
