// Streamed Ogg Vorbis: the two-second buffer, its halves and the refill
// thread.  The fill and the thread's decisions are plain functions over a
// decoder record, so they can be driven without a thread or a real decoder.
#pragma once

#include <cstdint>

// What a fill needs of the decoder (vorbisfile's calls on one open stream).
struct StreamDecoder {
    void* ctx;
    int (*isOpen)(void* ctx);
    int64_t (*pcmTell)(void* ctx);
    int64_t (*pcmTotal)(void* ctx);
    int (*pcmSeek)(void* ctx, int64_t sample);
    long (*read)(void* ctx, char* dst, int bytes);  // 16-bit signed little-endian
    void (*clear)(void* ctx);                       // closes the stream
};

// Fills bytes bytes of area from the decoder.  Returns 1 when the data ended
// during this fill: then the decoder stands at its first sample again and the
// rest of the area is silence.  A read error closes the decoder and the rest
// is silence; a closed decoder gives silence and counts as the end.
int FillStreamArea(uint8_t* area, uint32_t bytes, const StreamDecoder& decoder);

// The refill thread's decision at a notification.
enum class StreamStep : uint8_t {
    Fill,     // decode into *half; store the result of the fill in ended
    Silence,  // write silence into *half (the tail plays in the other half)
    Stop,     // the tail has been heard: stop the buffer
};
struct StreamProgress {
    int32_t ended;     // the last fill met the end of the data
    int32_t tailHeld;  // play once: the half after the tail holds silence
};
// event 0: the cursor passed the buffer's start (half 1 was just heard);
// event 1: it passed the middle (half 0 was just heard).
StreamStep StreamOnNotify(StreamProgress* progress, int32_t event, int32_t loop, int32_t* half);

// Fills half 0 or 1 of the slot's stream buffer; 1 when the data ended.
int BlockDataCopy(int32_t slot, int32_t half);
// Opens the member as the slot's stream and makes its buffer.  1 or 0.
int OpenOggArchiveStream(int32_t slot, const char* archivePath, uint32_t offset, uint32_t size);
// Makes the slot's stream buffer, events and notifications from a 46-byte
// header.  1 or 0 (after its message box).
int CreateStreamSecondryBuffer(int32_t slot, const uint8_t* header);
