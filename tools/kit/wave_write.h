// RIFF WAVE images for fixtures and demo sounds.
#pragma once

#include <cstdint>
#include <vector>

// A plain RIFF WAVE image: "fmt " of 16 bytes, then "data" with the samples.
std::vector<uint8_t> MakeWavImage(int channels, int rate, int bits, const std::vector<uint8_t>& pcm);
// Little-endian 16-bit samples from floats in -1..1 (clipped, rounded).
std::vector<uint8_t> Pcm16FromFloat(const std::vector<float>& samples);
