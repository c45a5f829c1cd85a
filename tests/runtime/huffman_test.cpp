// The unpacker of packed picture members: golden code bytes, the tree rules,
// round trips through the kit's packer, and every refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "runtime/archive.h"
#include "runtime/huffman.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/huffman_pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Member(int32_t unpackedSize, const uint32_t counts[256], const Bytes& code) {
    Bytes m(kHuffmanHeaderSize, 0);
    std::memcpy(&m[0], &unpackedSize, 4);
    for (int i = 0; i < 256; ++i) std::memcpy(&m[8 + 4 * i], &counts[i], 4);
    m.insert(m.end(), code.begin(), code.end());
    return m;
}

Bytes CodeOf(const Bytes& member) { return Bytes(member.begin() + kHuffmanHeaderSize, member.end()); }

using Decoder = int32_t (*)(const uint8_t*, int32_t, uint8_t*, int32_t);
const Decoder kDecoders[] = {HuffmanDecode, HuffmanDecodeTreeWalk};

// Unpacks with the tree walk and with the fast decoder, both into a buffer of
// exactly the unpacked size (so ASan sees any write past the end) and, for
// the fast one, also with room to spare (which large pictures use for a
// second stream); all must agree.
Bytes Unpack(const Bytes& member) {
    int32_t n = HuffmanDecode(member.data(), static_cast<int32_t>(member.size()), nullptr, 0);
    EXPECT_GT(n, 0);
    if (n <= 0) return {};
    Bytes results[3];
    for (int d = 0; d < 3; ++d) {
        int32_t capacity = d == 2 ? 2 * n + 100 : n;
        results[d].assign(static_cast<size_t>(capacity), 0xEE);
        Decoder decode = d == 1 ? HuffmanDecodeTreeWalk : HuffmanDecode;
        EXPECT_EQ(decode(member.data(), static_cast<int32_t>(member.size()), results[d].data(), capacity), n);
        results[d].resize(static_cast<size_t>(n));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[2], results[1]);
    return results[1];
}

TEST(Huffman, EqualCountsGiveBitReversedBytes) {
    uint32_t counts[256];
    for (uint32_t& c : counts) c = 7;
    Bytes member = Member(3, counts, {0x80, 0x01, 0xF0});
    EXPECT_EQ(Unpack(member), (Bytes{0x01, 0x80, 0x0F}));
    EXPECT_EQ(CodeOf(HuffmanPackWithCounts(Bytes{0x01, 0x80, 0x0F}.data(), 3, counts)), (Bytes{0x80, 0x01, 0xF0}));

    // The joins pair the leaves 0-1, 2-3, ... and then the new nodes likewise.
    HuffmanNode nodes[kHuffmanNodeCount];
    HuffmanBuildTree(counts, nodes);
    EXPECT_EQ(nodes[256].child0, 0);
    EXPECT_EQ(nodes[256].child1, 1);
    EXPECT_EQ(nodes[383].child0, 254);
    EXPECT_EQ(nodes[384].child0, 256);
    EXPECT_EQ(nodes[384].child1, 257);
    EXPECT_EQ(nodes[kHuffmanRoot].parent, kHuffmanNone);
}

TEST(Huffman, UnequalCountsGoldenCode) {
    uint32_t counts[256];
    for (uint32_t& c : counts) c = 1000;
    counts[0] = 2;
    counts[1] = 1;
    Bytes data = {1, 0, 0, 1, 2};
    Bytes member = HuffmanPackWithCounts(data.data(), data.size(), counts);
    EXPECT_EQ(CodeOf(member), (Bytes{0x40, 0x80, 0x02, 0x05, 0x02, 0x0c}));
    EXPECT_EQ(ReadLe32(&member[0]), 5u);
    EXPECT_EQ(ReadLe32(&member[4]), 0u);  // the reserved field
    EXPECT_EQ(ReadLe32(&member[8]), 2u);
    EXPECT_EQ(Unpack(member), data);
}

TEST(Huffman, WeightsCompareSignedAndSumWithWrap) {
    uint32_t counts[256];
    for (uint32_t& c : counts) c = 1;
    counts[5] = 0xFFFFFFFFu;  // -1 as signed: the lightest node, joined first
    HuffmanNode nodes[kHuffmanNodeCount];
    HuffmanBuildTree(counts, nodes);
    EXPECT_EQ(nodes[256].child0, 5);
    EXPECT_EQ(nodes[256].child1, 0);
    EXPECT_EQ(nodes[256].weight, 0u);  // 0xFFFFFFFF + 1 wraps
    // The zero-weight join is now the lightest parentless node.
    EXPECT_EQ(nodes[257].child0, 256);
    EXPECT_EQ(nodes[257].child1, 1);
}

// The join rule written out plainly: scan every node, skip those with a
// parent, keep a first and a second choice.
void ReferenceTree(const uint32_t counts[256], HuffmanNode nodes[kHuffmanNodeCount]) {
    for (int i = 0; i < 256; ++i) nodes[i] = {counts[i], kHuffmanNone, kHuffmanNone, kHuffmanNone};
    for (int next = 256; next < kHuffmanNodeCount; ++next) {
        int first = -1, second = -1;
        for (int i = 0; i < next; ++i) {
            if (nodes[i].parent != kHuffmanNone) continue;
            int32_t w = static_cast<int32_t>(nodes[i].weight);
            if (first < 0 || w < static_cast<int32_t>(nodes[first].weight)) {
                second = first;
                first = i;
            } else if (second < 0 || w < static_cast<int32_t>(nodes[second].weight)) {
                second = i;
            }
        }
        nodes[next] = {nodes[first].weight + nodes[second].weight, kHuffmanNone, static_cast<int16_t>(first),
                       static_cast<int16_t>(second)};
        nodes[first].parent = nodes[second].parent = static_cast<int16_t>(next);
    }
}

TEST(Huffman, TreeFollowsTheJoinRuleForAnyCounts) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        uint32_t counts[256];
        int shape = round % 5;
        for (uint32_t& c : counts) {
            switch (shape) {
                case 0: c = rng() % 4; break;                       // many ties and zeros
                case 1: c = rng(); break;                           // half of them negative as signed
                case 2: c = 0x40000000u + rng() % 3; break;         // sums that wrap
                case 3: c = rng() % 2 ? 0 : rng() % 100000; break;  // sparse
                default: c = 1u << (rng() % 32); break;
            }
        }
        HuffmanNode got[kHuffmanNodeCount], want[kHuffmanNodeCount];
        HuffmanBuildTree(counts, got);
        ReferenceTree(counts, want);
        for (int i = 0; i < kHuffmanNodeCount; ++i) {
            ASSERT_EQ(got[i].child0, want[i].child0) << "round " << round << " node " << i;
            ASSERT_EQ(got[i].child1, want[i].child1) << "round " << round << " node " << i;
            ASSERT_EQ(got[i].parent, want[i].parent) << "round " << round << " node " << i;
            ASSERT_EQ(got[i].weight, want[i].weight) << "round " << round << " node " << i;
        }
    }
}

// A picture-like 24-bit BMP: gradients with some noise.
Bytes GradientBmp(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<KitRgb> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = {static_cast<uint8_t>(x * 255 / w + rng() % 9),
                                                  static_cast<uint8_t>(y * 255 / h), static_cast<uint8_t>(rng() % 64)};
    return MakeBmp24(w, h, px.data());
}

Bytes PalettedBmp(int w, int h) {
    KitRgb pal[256] = {};
    for (int i = 0; i < 256; ++i) pal[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 0};
    Bytes idx(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>((i * 7) % 13);
    return MakeBmp8(w, h, pal, idx.data());
}

TEST(Huffman, RoundTrips) {
    std::mt19937 rng(11);
    Bytes random(50000);
    for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
    Bytes skewed(100001);  // mostly one value: 1-bit codes, many per byte
    for (uint8_t& b : skewed) b = rng() % 50 ? 0x33 : static_cast<uint8_t>(rng());
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"24-bit picture", GradientBmp(37, 23, 1)},
        {"large 24-bit picture", GradientBmp(400, 300, 2)},
        {"8-bit picture", PalettedBmp(21, 9)},
        {"one byte", {0x42}},
        {"one value repeated", Bytes(1000, 0xAB)},
        {"every value", [] {
             Bytes b(256);
             for (int i = 0; i < 256; ++i) b[i] = static_cast<uint8_t>(i);
             return b;
         }()},
        {"random", random},
        {"skewed", skewed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes member = HuffmanPack(c.data);
        EXPECT_EQ(Unpack(member), c.data);
    }
}

TEST(Huffman, ZeroWeightAndVeryLongCodes) {
    // Fibonacci counts make a chain: the rarest values get code words far
    // longer than the 12-bit decode table; values with a count of 0 still have
    // codes and may appear.
    uint32_t counts[256] = {};
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 45; ++i) {
        counts[200 + i] = a;
        uint32_t next = a + b;
        a = b;
        b = next;
    }
    HuffmanNode nodes[kHuffmanNodeCount];
    HuffmanBuildTree(counts, nodes);
    int deepest = 0;
    for (int leaf = 0; leaf < 256; ++leaf) {
        int depth = 0;
        for (int n = leaf; nodes[n].parent != kHuffmanNone; n = nodes[n].parent) ++depth;
        deepest = depth > deepest ? depth : deepest;
    }
    EXPECT_GT(deepest, 48);
    std::mt19937 rng(5);
    Bytes data(4000);
    for (uint8_t& v : data) v = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 200 : 200 + rng() % 45);
    Bytes member = HuffmanPackWithCounts(data.data(), data.size(), counts);
    EXPECT_EQ(Unpack(member), data);
}

TEST(Huffman, TableDecoderMatchesTreeWalkOnManyShapes) {
    std::mt19937 rng(99);
    for (int round = 0; round < 60; ++round) {
        size_t n = 1 + rng() % (round % 2 ? 20000 : 200000);
        int spread = 1 + static_cast<int>(rng() % 256);
        Bytes data(n);
        for (uint8_t& v : data) v = static_cast<uint8_t>((rng() % spread) * (rng() % 3 ? 1 : rng() % 7));
        uint32_t counts[256];
        HuffmanCountBytes(data.data(), data.size(), counts);
        if (round % 3 == 0)
            for (uint32_t& c : counts) c = c ? c : static_cast<uint32_t>(rng() % 3);
        SCOPED_TRACE(round);
        Bytes member = HuffmanPackWithCounts(data.data(), data.size(), counts);
        ASSERT_EQ(Unpack(member), data);
    }
}

// A member whose code holds more words than its stated size: only the stated
// number of bytes is written, whatever the size is mod 4 (the fast loop takes
// four at a time).  With equal counts every byte is an 8-bit code word, its
// bits reversed, so 64 code bytes hold 64 known bytes.
TEST(Huffman, StatedSizeBelowTheCodeWritesOnlyThatMany) {
    uint32_t counts[256];
    for (uint32_t& c : counts) c = 7;
    Bytes data(64), code(64);
    for (int i = 0; i < 64; ++i) {
        data[i] = static_cast<uint8_t>(0x11 * (i % 15) + i / 15);
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b) r = static_cast<uint8_t>(r | (((data[i] >> b) & 1) << (7 - b)));
        code[i] = r;
    }
    for (int32_t size : {1, 2, 3, 4, 5, 6, 7, 8, 13, 30, 31, 57, 58, 59, 60}) {
        SCOPED_TRACE(size);
        Bytes member = Member(size, counts, code);
        Bytes want(data.begin(), data.begin() + size);
        for (Decoder d : kDecoders) {
            // Exactly sized, so ASan sees a write past the end ...
            std::unique_ptr<uint8_t[]> exact(new uint8_t[static_cast<size_t>(size)]);
            ASSERT_EQ(d(member.data(), static_cast<int32_t>(member.size()), exact.get(), size), size);
            EXPECT_EQ(Bytes(exact.get(), exact.get() + size), want);
            // ... and guard bytes past the capacity, so a plain build sees it too.
            Bytes guarded(static_cast<size_t>(size) + 8, 0xEE);
            ASSERT_EQ(d(member.data(), static_cast<int32_t>(member.size()), guarded.data(), size), size);
            EXPECT_EQ(Bytes(guarded.begin(), guarded.begin() + size), want);
            EXPECT_EQ(Bytes(guarded.begin() + size, guarded.end()), Bytes(8, 0xEE));
        }
    }
}

TEST(Huffman, NullDestinationGivesTheSizeOnly) {
    uint32_t counts[256] = {};
    Bytes member = Member(-7, counts, {});
    EXPECT_EQ(HuffmanDecode(member.data(), static_cast<int32_t>(member.size()), nullptr, 0), -7);
    Bytes big = Member(123456, counts, {});
    EXPECT_EQ(HuffmanDecode(big.data(), static_cast<int32_t>(big.size()), nullptr, 0), 123456);
}

TEST(Huffman, Refusals) {
    Bytes data = PalettedBmp(13, 5);
    Bytes good = HuffmanPack(data);
    int32_t n = static_cast<int32_t>(data.size());
    auto withSize = [&](int32_t size) {
        Bytes m = good;
        std::memcpy(&m[0], &size, 4);
        return m;
    };
    struct Case {
        const char* what;
        Bytes member;
        int32_t capacity;
    } cases[] = {
        {"shorter than its header", Bytes(good.begin(), good.begin() + kHuffmanHeaderSize - 1), n},
        {"header only", Bytes(good.begin(), good.begin() + kHuffmanHeaderSize), n},
        {"code cut by one byte", Bytes(good.begin(), good.end() - 1), n},
        {"size zero", withSize(0), n},
        {"size negative", withSize(-5), n},
        {"size over the capacity", good, n - 1},
        {"size larger than the code", withSize(n + 4000), n + 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Decoder d : kDecoders) {
            // Exactly sized copies: any read or write outside trips ASan.
            std::vector<uint8_t> src(c.member);
            std::vector<uint8_t> dst(static_cast<size_t>(c.capacity > 0 ? c.capacity : 1), 0);
            EXPECT_EQ(d(src.data(), static_cast<int32_t>(src.size()), dst.data(), c.capacity), 0);
        }
    }
    for (Decoder d : kDecoders) EXPECT_EQ(d(nullptr, 0, data.data(), n), 0);
}

}  // namespace
