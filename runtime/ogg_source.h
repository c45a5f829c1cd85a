// The decoder's data source over one member of an archive file, and the whole
// decode of an Ogg Vorbis member into a static buffer.
#pragma once

#include <cstdint>
#include <cstdio>

// Positions the decoder sees count from the member's first byte; its end lies
// at the member's size, so a read never reaches the next member.
struct OggSource {
    int32_t length;    // the member's size
    int64_t base;      // the member's offset in the archive file
    std::FILE* file;   // the open archive, or null
};

// Opens the archive and stands at the member's first byte.  1 or 0 (closed).
int OggSourceOpen(OggSource* source, const char* archivePath, uint32_t offset, uint32_t size);

// The four callbacks (vorbisfile's shapes, datasource = OggSource*).
size_t OggRead(void* ptr, size_t size, size_t count, void* source);
int OggSeek(void* source, int64_t offset, int whence);
long OggTell(void* source);
int OggClose(void* source);

// Decodes the member whole into a RIFF WAVE image (the 46-byte header, then
// the PCM decoded), a heap block the caller frees with std::free; null when
// the member cannot be opened or decoded.
uint8_t* DecodeOggToWaveImage(const char* archivePath, uint32_t offset, uint32_t size, uint32_t* imageBytes);
// Decodes the member whole into slot's static buffer.  1 or 0.
int DecodeOggArchiveMember(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size);
