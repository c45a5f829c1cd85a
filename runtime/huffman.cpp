// The static Huffman code of packed picture members.  The tree comes from the
// 256 byte counts in the member's header; code bits are taken from the lowest
// bit of each byte upward, with no padding between code words.
//
// HuffmanDecode gives the same bytes as the plain bit-by-bit walk of the tree
// (HuffmanDecodeTreeWalk), faster in two ways:
// - a 4,096-entry table indexed by the next 12 bits resolves every code word
//   of 12 bits or less in one lookup; longer ones continue down the tree from
//   the node the table reached;
// - one lookup waits for the one before it, so a large picture is unpacked
//   as two interleaved streams: the second starts at the middle of the code
//   bits, at no known code word, and writes into the spare room past the
//   picture.  Code words fall back into step after a few symbols, so when the
//   first stream reaches a code-word start the second one also passed, the
//   second stream's bytes from there on are the picture's and are moved into
//   place.  If they never meet, the first stream simply carries on alone.
#include <cstring>

#include "runtime/archive.h"
#include "runtime/huffman.h"

namespace {

constexpr int kTableBits = 12;
constexpr uint32_t kTableSize = 1u << kTableBits;
constexpr uint32_t kTableMask = kTableSize - 1;
constexpr uint32_t kInternal = 0x80000000u;  // entry holds a node, not a byte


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
    // Bits used in the low byte (so a shift can take the entry as it is), the
    // byte or node above it, kInternal for a node.
    uint32_t entry[kTableSize];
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
            uint32_t value = (static_cast<uint32_t>(it.node) << 8) | it.depth;
            for (uint32_t j = it.code; j < kTableSize; j += 1u << it.depth) t->entry[j] = value;
        } else if (it.depth == kTableBits) {
            t->entry[it.code] = kInternal | (static_cast<uint32_t>(it.node) << 8) | kTableBits;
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
    uint64_t p = *pos + (e & 0xff);
    int node = static_cast<int>((e >> 8) & 0xffff);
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

struct Unpacker {
    const HuffmanNode* nodes;
    const DecodeTable* table;
    const uint8_t* code;
    const uint8_t* end;
    uint64_t codeBytes;
};

// A bit buffer over the code bytes; refills read 8 whole bytes inside the
// member, so it only ever holds real code bits.
struct BitStream {
    const uint8_t* p;  // next byte not yet in buf
    uint64_t buf;
    unsigned cnt;  // bits in buf
};

// Needs code + pos / 8 + 8 <= end.
inline void StreamAt(BitStream& s, const uint8_t* code, uint64_t pos) {
    s.p = code + (pos >> 3);
    std::memcpy(&s.buf, s.p, 8);  // little-endian host
    s.buf >>= pos & 7;
    s.cnt = 64 - static_cast<unsigned>(pos & 7);
    s.p += 8;
}

inline uint64_t StreamPos(const BitStream& s, const uint8_t* code) {
    return static_cast<uint64_t>(s.p - code) * 8 - s.cnt;
}

// Makes at least 48 bits available, room for four table lookups; false near
// the end of the member.
inline bool Refill(BitStream& s, const uint8_t* end) {
    if (s.cnt >= 4 * kTableBits) return true;
    if (s.p + 8 > end) return false;
    uint64_t more;
    std::memcpy(&more, s.p, 8);
    s.buf |= more << s.cnt;
    s.p += (63 - s.cnt) >> 3;
    s.cnt |= 56;
    return true;
}

// One table lookup; false (nothing taken) for a code word longer than the
// table.  The shift takes the entry's low byte, its length, as it is.
inline bool Step(BitStream& s, const DecodeTable& t, uint8_t*& out) {
    uint32_t e = t.entry[s.buf & kTableMask];
    if (e & kInternal) return false;
    *out++ = static_cast<uint8_t>(e >> 8);
    s.buf >>= (e & 63);
    s.cnt -= e & 0xff;
    return true;
}

enum RunResult { RunDone, RunAtStop, RunFailed };

// Unpacks from *pos into *out until outEnd, or until the position reaches
// stopBit (checked every few bytes, so it may run a little past it).
RunResult RunSingle(const Unpacker& u, uint64_t* pos, uint8_t** out, uint8_t* outEnd, uint64_t stopBit) {
    uint8_t* o = *out;
    RunResult result = RunDone;
    while (o < outEnd) {
        if (*pos >= stopBit) {
            result = RunAtStop;
            break;
        }
        if (u.code + (*pos >> 3) + 8 <= u.end) {
            BitStream s;
            StreamAt(s, u.code, *pos);
            while (outEnd - o >= 4 && Refill(s, u.end)) {
                if (!Step(s, *u.table, o) || !Step(s, *u.table, o) || !Step(s, *u.table, o) ||
                    !Step(s, *u.table, o))
                    break;
                if (StreamPos(s, u.code) >= stopBit) break;
            }
            *pos = StreamPos(s, u.code);
            if (o == outEnd || *pos >= stopBit) continue;
        }
        // A long code word, the last few bytes of the picture, or the last
        // bytes of the member.
        int b = DecodeOneSafe(u.nodes, *u.table, u.code, u.codeBytes, pos);
        if (b < 0) {
            result = RunFailed;
            break;
        }
        *o++ = static_cast<uint8_t>(b);
    }
    *out = o;
    return result;
}

constexpr int32_t kSplitMinimum = 1 << 15;  // smaller pictures are one stream
constexpr int kMarks = 1024;                // code-word starts of the second stream kept

// The two-stream unpack of the first part of the picture.  On return *pos and
// *out say where the one-stream unpack goes on (the whole picture may already
// be done).  False when the first stream's bits run out.
bool RunSplit(const Unpacker& u, uint8_t* dst, int32_t n, int32_t dstCapacity, uint64_t* pos, uint8_t** out) {
    uint8_t* const outEnd = dst + n;
    uint8_t* outA = dst;
    uint64_t posA = 0;
    const uint64_t half = (u.codeBytes / 2) * 8;

    // The second stream writes past the picture, first keeping where its
    // first code words start.
    uint8_t* const scratch = outEnd;
    uint8_t* const scratchEnd = dst + (dstCapacity - n < n ? dstCapacity : n + n);
    uint8_t* outB = scratch;
    uint64_t posB = half;
    uint64_t marks[kMarks];
    int markCount = 0;
    bool bLive = true;
    while (markCount < kMarks && outB < scratchEnd) {
        marks[markCount++] = posB;
        int b = DecodeOneSafe(u.nodes, *u.table, u.code, u.codeBytes, &posB);
        if (b < 0) {
            bLive = false;
            --markCount;
            break;
        }
        *outB++ = static_cast<uint8_t>(b);
    }

    // Both streams together until the first one reaches the middle.
    while (bLive && posA < half) {
        if (u.code + (posB >> 3) + 8 > u.end) break;
        BitStream a, b;
        StreamAt(a, u.code, posA);
        StreamAt(b, u.code, posB);
        bool aLong = false, bLong = false;
        for (;;) {
            if (!Refill(a, u.end) || !Refill(b, u.end) || outEnd - outA < 4 || scratchEnd - outB < 4) {
                bLive = false;
                break;
            }
            if (StreamPos(a, u.code) >= half) break;
            int k = 0;
            for (; k < 4; ++k) {
                if (!Step(a, *u.table, outA)) {
                    aLong = true;
                    break;
                }
                if (!Step(b, *u.table, outB)) {
                    bLong = true;
                    break;
                }
            }
            if (k < 4) break;
        }
        posA = StreamPos(a, u.code);
        posB = StreamPos(b, u.code);
        if (aLong) {
            int v = DecodeOneSafe(u.nodes, *u.table, u.code, u.codeBytes, &posA);
            if (v < 0) return false;
            *outA++ = static_cast<uint8_t>(v);
        } else if (bLong && outB < scratchEnd) {
            int v = DecodeOneSafe(u.nodes, *u.table, u.code, u.codeBytes, &posB);
            if (v < 0)
                bLive = false;
            else
                *outB++ = static_cast<uint8_t>(v);
        }
    }
    // The first stream alone up to the middle, if the second one stopped.
    if (posA < half && RunSingle(u, &posA, &outA, outEnd, half) == RunFailed) return false;

    // Find a code-word start the two streams share.
    int q = 0;
    while (outA < outEnd) {
        while (q < markCount && marks[q] < posA) ++q;
        if (q == markCount) break;  // never met: carry on alone
        if (marks[q] == posA) {
            size_t have = static_cast<size_t>(outB - (scratch + q));
            size_t need = static_cast<size_t>(outEnd - outA);
            if (have >= need) {
                std::memcpy(outA, scratch + q, need);
                outA = outEnd;
            } else {
                std::memcpy(outA, scratch + q, have);
                outA += have;
                posA = posB;
            }
            break;
        }
        int v = DecodeOneSafe(u.nodes, *u.table, u.code, u.codeBytes, &posA);
        if (v < 0) return false;
        *outA++ = static_cast<uint8_t>(v);
    }
    *pos = posA;
    *out = outA;
    return true;
}

}  // namespace

// Each join takes the two parentless nodes that come first by weight
// (compared as signed) and then by index.  A heap ordered by exactly that
// key makes the same choices as scanning every node for them, without the
// scan's 100,000 unpredictable comparisons.
void HuffmanBuildTree(const uint32_t counts[256], HuffmanNode nodes[kHuffmanNodeCount]) {
    auto key = [&](int node) {
        return static_cast<int64_t>(static_cast<int32_t>(nodes[node].weight)) * 1024 + node;
    };
    int64_t heap[256];
    int size = 0;
    auto push = [&](int64_t k) {
        int i = size++;
        while (i > 0 && heap[(i - 1) / 2] > k) {
            heap[i] = heap[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        heap[i] = k;
    };
    auto pop = [&]() {
        int64_t top = heap[0];
        int64_t last = heap[--size];
        int i = 0;
        for (;;) {
            int c = 2 * i + 1;
            if (c >= size) break;
            if (c + 1 < size && heap[c + 1] < heap[c]) ++c;
            if (heap[c] >= last) break;
            heap[i] = heap[c];
            i = c;
        }
        heap[i] = last;
        return static_cast<int>(((top % 1024) + 1024) % 1024);
    };
    for (int i = 0; i < 256; ++i) {
        nodes[i] = {counts[i], kHuffmanNone, kHuffmanNone, kHuffmanNone};
        push(key(i));
    }
    for (int next = 256; next < kHuffmanNodeCount; ++next) {
        int first = pop();
        int second = pop();
        nodes[next] = {nodes[first].weight + nodes[second].weight, kHuffmanNone, static_cast<int16_t>(first),
                       static_cast<int16_t>(second)};
        nodes[first].parent = static_cast<int16_t>(next);
        nodes[second].parent = static_cast<int16_t>(next);
        push(key(next));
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
    Unpacker u;
    u.nodes = nodes;
    u.table = &table;
    u.code = src + kHuffmanHeaderSize;
    u.codeBytes = static_cast<uint64_t>(srcLength - kHuffmanHeaderSize);
    u.end = u.code + u.codeBytes;

    uint64_t pos = 0;
    uint8_t* out = dst;
    // Two streams need a big picture, and room past it for the second one.
    if (n >= kSplitMinimum && u.codeBytes >= 4096 && dstCapacity - n >= n / 4) {
        if (!RunSplit(u, dst, n, dstCapacity, &pos, &out)) return 0;
    }
    return RunSingle(u, &pos, &out, dst + n, UINT64_MAX) == RunFailed ? 0 : n;
}
