// Resource archives (members laid end to end, located by compiled-in offsets
// and sizes) and the small file and byte readers every loader shares.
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
