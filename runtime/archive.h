// Resource archives (members laid end to end, located by compiled-in offsets
// and sizes), the Huffman unpacker of picture members, and the small file,
// byte and angle helpers every loader shares.
#pragma once

#include <cstdint>

// One row of a compiled-in archive index: 72 bytes, laid out exactly as the
// .idx files the data kit writes (name NUL-padded, numbers little-endian).
struct ArchiveIndexEntry {
    char name[64];
    uint32_t offset;
    uint32_t size;
};
static_assert(sizeof(ArchiveIndexEntry) == 72, "index rows are 72 bytes");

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

// Reads a whole file into dst.  Returns its size (0 when it cannot be opened,
// is not a regular file, or is empty).  With dst null only the size is
// returned.  A file larger than capacity is refused (returns 0, nothing read).
int32_t ReadFileData(const char* path, void* dst, int32_t capacity);
// Reads up to size bytes at offset.  Returns 1 when the file opened (also when
// it ended early), else 0 (also for a FIFO, a device or a folder, which are
// never opened for reading); *bytesRead (if given) says how much was read.
int32_t ReadFileRange(const char* path, void* dst, uint32_t offset, uint32_t size, uint32_t* bytesRead = nullptr);
// Creates or truncates the file and writes size bytes; returns the bytes
// written, 0 when it cannot be opened.
int32_t WriteFileData(const char* path, const void* data, int32_t size);

// Unaligned little-endian reads.
uint16_t ReadLe16(const void* p);
uint32_t ReadLe32(const void* p);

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

// Degrees to radians, wrapped once into [0, 2 pi) (so 720 gives 2 pi).
double DegToRad(double degrees);
// Angle of the vector (x1, y1) -> (x2, y2) with y pointing down the screen.
double AngleOf(double x1, double x2, double y1, double y2);
double CosScale(double length, double angle);
double SinScaleNeg(double length, double angle);
