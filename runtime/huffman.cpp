// The static Huffman code of packed picture members.  The tree comes from the
// 256 byte counts in the member's header; code bits are taken from the lowest
// bit of each byte upward, with no padding between code words.
//
// HuffmanDecode walks the same tree as the plain bit-by-bit walk, but through
// a 4,096-entry table indexed by the next 12 bits: one lookup resolves every
// code word of 12 bits or less, and longer ones continue down the tree from
// the node the table reached.
#include <cstring>

#include "runtime/archive.h"

namespace {

constexpr int kTableBits = 12;
constexpr uint32_t kTableSize = 1u << kTableBits;
constexpr uint32_t kTableMask = kTableSize - 1;
constexpr uint32_t kInternal = 0x80000000u;  // entry holds a node, not a byte

bool Lighter(uint32_t a, uint32_t b) { return static_cast<int32_t>(a) < static_cast<int32_t>(b); }

struct Header {
    int32_t unpackedSize;
    uint32_t counts[256];
};

// Reads the header of a member; 0 when the member is shorter than it.
int ReadHeader(const uint8_t* src, int32_t srcLength, Header* h) {
    if (!src || srcLength < kHuffmanHeaderSize) return 0;
    h->unpackedSize = static_cast<int32_t>(ReadLe32(src));
    for (int i = 0; i < 256; ++i) h->counts[i] = ReadLe32(src + 8 + 4 * i);
    return 1;
}

// Every refusal of the two decoders is decided here, before a byte is
// written: the header, the size and the room for it.
int32_t CheckedSize(const uint8_t* src, int32_t srcLength, int32_t dstCapacity, Header* h) {
    if (!ReadHeader(src, srcLength, h)) return 0;
    if (h->unpackedSize <= 0 || h->unpackedSize > dstCapacity) return 0;
    return h->unpackedSize;
}

inline uint32_t BitAt(const uint8_t* code, uint64_t pos) { return (code[pos >> 3] >> (pos & 7)) & 1u; }

// Up to 64 code bits from pos; bytes past the end read as zero.
inline uint64_t PeekSafe(const uint8_t* code, uint64_t codeBytes, uint64_t pos) {
    uint64_t byte = pos >> 3;
    uint64_t w = 0;
    if (byte + 8 <= codeBytes) {
        std::memcpy(&w, code + byte, 8);  // little-endian host
    } else {
        for (uint64_t k = 0; k < 8 && byte + k < codeBytes; ++k) w |= static_cast<uint64_t>(code[byte + k]) << (8 * k);
    }
    return w >> (pos & 7);
}

struct DecodeTable {
    uint32_t entry[kTableSize];  // byte or node in the low 16 bits, bits used in 16-23
};

// Fills the table: a leaf at depth d < 12 covers every index whose low d bits
// are its code; a node still at depth 12 stands for all codes through it.
void FillTable(const HuffmanNode* nodes, DecodeTable* t) {
    struct Item {
        int16_t node;
        uint8_t depth;
        uint32_t code;
    };
    Item stack[2 * kTableBits + 2];
    int top = 0;
    stack[top++] = {static_cast<int16_t>(kHuffmanRoot), 0, 0};
    while (top > 0) {
        Item it = stack[--top];
        const HuffmanNode& n = nodes[it.node];
        if (n.child0 == kHuffmanNone) {
            uint32_t value = static_cast<uint32_t>(it.node) | (static_cast<uint32_t>(it.depth) << 16);
            for (uint32_t j = it.code; j < kTableSize; j += 1u << it.depth) t->entry[j] = value;
        } else if (it.depth == kTableBits) {
            t->entry[it.code] = kInternal | static_cast<uint32_t>(it.node) | (static_cast<uint32_t>(kTableBits) << 16);
        } else {
            uint8_t d = static_cast<uint8_t>(it.depth + 1);
            stack[top++] = {n.child1, d, it.code | (1u << it.depth)};
            stack[top++] = {n.child0, d, it.code};
        }
    }
}

// One code word from pos, checked against the end of the code bits.  Returns
// the byte, or -1 when the bits run out.
inline int DecodeOneSafe(const HuffmanNode* nodes, const DecodeTable& t, const uint8_t* code, uint64_t codeBytes,
                         uint64_t* pos) {
    uint64_t totalBits = codeBytes * 8;
    uint32_t e = t.entry[PeekSafe(code, codeBytes, *pos) & kTableMask];
    uint64_t p = *pos + ((e >> 16) & 0xff);
    int node = static_cast<int>(e & 0xffff);
    if (e & kInternal) {
        while (nodes[node].child0 != kHuffmanNone) {
            if (p >= totalBits) return -1;
            node = BitAt(code, p++) ? nodes[node].child1 : nodes[node].child0;
        }
    }
    if (p > totalBits) return -1;
    *pos = p;
    return node;
}

}  // namespace

void HuffmanBuildTree(const uint32_t counts[256], HuffmanNode nodes[kHuffmanNodeCount]) {
    for (int i = 0; i < 256; ++i) nodes[i] = {counts[i], kHuffmanNone, kHuffmanNone, kHuffmanNone};
    for (int next = 256; next < kHuffmanNodeCount; ++next) {
        int first = -1, second = -1;
        for (int i = 0; i < next; ++i) {
            if (nodes[i].parent != kHuffmanNone) continue;
            if (first < 0 || Lighter(nodes[i].weight, nodes[first].weight)) {
                second = first;
                first = i;
            } else if (second < 0 || Lighter(nodes[i].weight, nodes[second].weight)) {
                second = i;
            }
        }
        nodes[next] = {nodes[first].weight + nodes[second].weight, kHuffmanNone, static_cast<int16_t>(first),
                       static_cast<int16_t>(second)};
        nodes[first].parent = static_cast<int16_t>(next);
        nodes[second].parent = static_cast<int16_t>(next);
    }
}

int32_t HuffmanDecodeTreeWalk(const uint8_t* src, int32_t srcLength, uint8_t* dst, int32_t dstCapacity) {
    Header h;
    if (!dst) return ReadHeader(src, srcLength, &h) ? h.unpackedSize : 0;
    int32_t n = CheckedSize(src, srcLength, dstCapacity, &h);
    if (n == 0) return 0;
    HuffmanNode nodes[kHuffmanNodeCount];
    HuffmanBuildTree(h.counts, nodes);
    const uint8_t* code = src + kHuffmanHeaderSize;
    uint64_t totalBits = static_cast<uint64_t>(srcLength - kHuffmanHeaderSize) * 8;
    uint64_t pos = 0;
    for (int32_t i = 0; i < n; ++i) {
        int node = kHuffmanRoot;
        while (nodes[node].child0 != kHuffmanNone) {
            if (pos >= totalBits) return 0;
            node = BitAt(code, pos++) ? nodes[node].child1 : nodes[node].child0;
        }
        dst[i] = static_cast<uint8_t>(node);
    }
    return n;
}

int32_t HuffmanDecode(const uint8_t* src, int32_t srcLength, uint8_t* dst, int32_t dstCapacity) {
    Header h;
    if (!dst) return ReadHeader(src, srcLength, &h) ? h.unpackedSize : 0;
    int32_t n = CheckedSize(src, srcLength, dstCapacity, &h);
    if (n == 0) return 0;
    HuffmanNode nodes[kHuffmanNodeCount];
    HuffmanBuildTree(h.counts, nodes);
    DecodeTable table;
    FillTable(nodes, &table);

    const uint8_t* code = src + kHuffmanHeaderSize;
    const uint64_t codeBytes = static_cast<uint64_t>(srcLength - kHuffmanHeaderSize);
    const uint8_t* end = code + codeBytes;
    uint64_t pos = 0;  // code bits used so far
    int32_t i = 0;
    while (i < n) {
        // Fast run: every refill reads 8 whole bytes inside the member, so the
        // bit buffer only ever holds real code bits and cannot overrun.
        const uint8_t* p = code + (pos >> 3);
        if (p + 8 <= end) {
            uint64_t buf = 0;
            std::memcpy(&buf, p, 8);
            buf >>= pos & 7;
            unsigned cnt = 64 - static_cast<unsigned>(pos & 7);
            p += 8;
            bool slow = false;
            while (i < n) {
                if (cnt < 4 * kTableBits) {
                    if (p + 8 > end) break;
                    uint64_t more;
                    std::memcpy(&more, p, 8);
                    buf |= more << cnt;
                    p += (63 - cnt) >> 3;
                    cnt |= 56;
                }
                // cnt >= 48 here: four table lookups need no refill.
                int k = 0;
                for (; k < 4 && i < n; ++k) {
                    uint32_t e = table.entry[buf & kTableMask];
                    if (e & kInternal) {
                        slow = true;
                        break;
                    }
                    unsigned len = (e >> 16) & 0xff;
                    dst[i++] = static_cast<uint8_t>(e);
                    buf >>= len;
                    cnt -= len;
                }
                if (slow) break;
            }
            pos = static_cast<uint64_t>(p - code) * 8 - cnt;
            if (i >= n) break;
        }
        // A long code word, or the last bytes of the member.
        int b = DecodeOneSafe(nodes, table, code, codeBytes, &pos);
        if (b < 0) return 0;
        dst[i++] = static_cast<uint8_t>(b);
    }
    return n;
}
