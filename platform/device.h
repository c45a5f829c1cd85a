// Our small video device: textures in ordinary memory, the fixed-function
// drawing the engine uses, rendered in software into an 800 x 600 frame.
#pragma once

#include <cstdint>

// 0 is "no texture".
using TextureHandle = int32_t;

enum class TextureFormat : uint8_t {
    A8R8G8B8,  // bytes B, G, R, A per texel
    A4R4G4B4,  // text layers: 16 bits per texel, 4 bits a channel
};

struct TextureRect {
    int32_t left, top, right, bottom;
};

// Creates a texture of the given size and format, every texel zero
// (transparent black).  Returns 0 on failure.
TextureHandle DeviceCreateTexture(int32_t width, int32_t height, TextureFormat format);
void DeviceReleaseTexture(TextureHandle texture);
int DeviceTextureSize(TextureHandle texture, int32_t* width, int32_t* height);
// Locks a rectangle (null: the whole texture); returns a pointer to its first
// texel and the row pitch in bytes, or null on failure.
uint8_t* DeviceLockTexture(TextureHandle texture, const TextureRect* rect, int32_t* pitch);
void DeviceUnlockTexture(TextureHandle texture);
