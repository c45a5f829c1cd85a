// The Huffman code of packed picture members: the code tree both the unpacker
// and the data kit's packer build from a member's byte counts, and the
// unpacker itself.
#pragma once

#include <cstdint>

// A packed picture member: int32 unpacked size, 4 unused bytes, 256 uint32
// byte counts, then the code bits.
constexpr int32_t kHuffmanHeaderSize = 1032;
constexpr int32_t kHuffmanNodeCount = 511;  // leaves 0-255, joins 256-510
constexpr int32_t kHuffmanRoot = 510;
constexpr int16_t kHuffmanNone = -1;

struct HuffmanNode {
    uint32_t weight;  // sums wrap as unsigned; compared as signed
    int16_t parent;
    int16_t child0;
    int16_t child1;
};

// Builds the code tree of a packed member from its 256 counts: 255 joins,
// each taking the two parentless nodes of least weight (lower index first
// among equals); node 510 is the root.  The packer of the data kit builds its
// codes from this same tree.
void HuffmanBuildTree(const uint32_t counts[256], HuffmanNode nodes[kHuffmanNodeCount]);

// Unpacks a packed member of srcLength bytes into dst.  With dst null it
// returns the member's unpacked size (0 for a member shorter than its
// header).  Otherwise it returns the number of bytes written, which is the
// unpacked size, or 0 when it refuses: a member shorter than its header, an
// unpacked size of 0 or less or over dstCapacity, or code bits that run out
// before the picture is complete.  Nothing is read or written outside the
// two buffers; a large picture may use the destination past its unpacked
// size (within dstCapacity) as working room, so those bytes are not kept.
int32_t HuffmanDecode(const uint8_t* src, int32_t srcLength, uint8_t* dst, int32_t dstCapacity);
// The same unpack by walking the tree bit by bit: slow, kept as the reference
// the fast table decoder is checked against.
int32_t HuffmanDecodeTreeWalk(const uint8_t* src, int32_t srcLength, uint8_t* dst, int32_t dstCapacity);
