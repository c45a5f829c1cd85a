// The forms of one member the game's loaders read as their author meant: a
// BMP picture's header, depth and rows, a grey mask, a RIFF WAVE effect, an
// Ogg Vorbis stream.  Each check returns 1, or 0 with *why saying what is
// wrong and what the game takes instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KitBmpInfo {
    int32_t width = 0, height = 0;  // height > 0: rows stored bottom-up
    int32_t depth = 0;              // 8 or 24
    uint32_t pixelOffset = 0;
    int32_t stride = 0;
};

// A BMP the picture loaders copy whole: "BM", a Windows information header,
// 8 bits with a palette or 24 bits, uncompressed, bottom-up rows, 1 to 1024
// pixels each way, every row inside the file, the file within the loaders'
// 5 MB buffers.  An 8-bit picture's palette must follow a 40-byte header,
// where the loaders read it.
int32_t KitCheckBmp(const std::vector<uint8_t>& bmp, KitBmpInfo* info, std::string* why);

// An 8-bit picture shown without a mask turns a palette entry of pure black
// transparent: refused when a pixel uses one.
int32_t KitCheckOpaqueBlack(const std::vector<uint8_t>& bmp, const KitBmpInfo& info, std::string* why);

// A mask gives each pixel the alpha of its grey level, so every pixel must be
// grey (red = green = blue).
int32_t KitCheckGreyMask(const std::vector<uint8_t>& bmp, const KitBmpInfo& info, std::string* why);

// A sound effect the game plays from memory: RIFF WAVE, PCM of 8 or 16 bits,
// mono or stereo, 100 to 192,000 samples a second, its byte rate and block
// size those of its format, within the 5 MB buffer it is read into.
int32_t KitCheckWaveEffect(const std::vector<uint8_t>& wav, std::string* why);

// An Ogg Vorbis stream that decodes to its end, mono or stereo, 100 to
// 192,000 samples a second, within the 5 MB buffer it is read into.
int32_t KitCheckOggVorbis(const std::vector<uint8_t>& ogg, std::string* why);
