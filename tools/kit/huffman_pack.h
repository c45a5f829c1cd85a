// The packer of picture members: the exact inverse of HuffmanDecode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Counts every byte value of data.
void HuffmanCountBytes(const uint8_t* data, size_t size, uint32_t counts[256]);
// Packs data with the code of the given counts (every byte of data must have
// a code, which every byte value has): the 1,032-byte header (size, a zero
// reserved field, the counts) and the code bits, lowest bit of each byte
// first; the last byte is padded with zero bits.
std::vector<uint8_t> HuffmanPackWithCounts(const uint8_t* data, size_t size, const uint32_t counts[256]);
// Packs data with the counts of its own bytes.
std::vector<uint8_t> HuffmanPack(const uint8_t* data, size_t size);
inline std::vector<uint8_t> HuffmanPack(const std::vector<uint8_t>& data) { return HuffmanPack(data.data(), data.size()); }
