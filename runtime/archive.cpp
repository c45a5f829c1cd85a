/*
 * Reads and writes whole files or byte ranges through C stdio, and puts little-endian integers
 * together from single bytes. Each file call opens and closes its own handle, so nothing is kept
 * between calls and they can come in any order.
 */
#include "runtime/archive.h"

#include <cstdint>
#include <cstdio>

#include "platform/file_io.h"

int32_t ReadFileData(const char* path, void* dst, int32_t capacity) {
    std::FILE* f = PlatformOpenRegularFile(path);
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // A null dst skips the capacity test, so a caller can ask for the size first and then read
    // into a buffer of that size.
    if (size < 0 || size > INT32_MAX || (dst && size > capacity)) {
        std::fclose(f);
        return 0;
    }
    // A short read lowers the result to the bytes that really arrived.
    if (dst) size = static_cast<long>(std::fread(dst, 1, static_cast<size_t>(size), f));
    std::fclose(f);
    return static_cast<int32_t>(size);
}

int32_t ReadFileRange(const char* path, void* dst, uint32_t offset, uint32_t size, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    std::FILE* f = PlatformOpenRegularFile(path);
    if (!f) return 0;
    size_t n = 0;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0) n = std::fread(dst, 1, size, f);
    std::fclose(f);
    if (bytesRead) *bytesRead = static_cast<uint32_t>(n);
    return 1;
}

int32_t WriteFileData(const char* path, const void* data, int32_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    size_t n = size > 0 ? std::fwrite(data, 1, static_cast<size_t>(size), f) : 0;
    std::fclose(f);
    return static_cast<int32_t>(n);
}

uint16_t ReadLe16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// Bytes 78 56 34 12 give 0x12345678 on any host. Each byte is widened to unsigned before its
// shift, because a top byte of 128 or more would not fit a signed int.
uint32_t ReadLe32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
