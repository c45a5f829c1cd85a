// Resource archives (members laid end to end, located by compiled-in offsets
// and sizes) and the small file helpers every loader shares.
#pragma once

#include <cstdint>

// Reads a whole file into dst.  Returns its size (0 when it cannot be opened
// or is empty).  With dst null only the size is returned.  A file larger than
// capacity is refused (returns 0, nothing read).
int32_t ReadFileData(const char* path, void* dst, int32_t capacity);
// Reads up to size bytes at offset.  Returns 1 when the file opened (also when
// it ended early), else 0; *bytesRead (if given) says how much was read.
int32_t ReadFileRange(const char* path, void* dst, uint32_t offset, uint32_t size, uint32_t* bytesRead = nullptr);
// Creates or truncates the file and writes size bytes; returns the bytes
// written, 0 when it cannot be opened.
int32_t WriteFileData(const char* path, const void* data, int32_t size);
