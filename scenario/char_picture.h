// The character pictures' file names and loading, shared by the character
// opcodes and whatever re-makes the characters.
#pragma once

#include <cstddef>
#include <cstdint>

// "PICTURE/CHAR/" + name + ".bmp".
void CharPicturePath(const char* name, char* out, size_t size);
// The mask of a picture: the name's first five characters + "a.bmp", with the
// two shared masks of the "ch511" and "ch512" pictures numbered 14 and up.
void CharMaskPath(const char* name, char* out, size_t size);
// Two pictures of the same character: their paths agree in the first 17 bytes.
bool SameCharacter(const char* a, const char* b);
// Loads picture and mask into the half of texture slot 3 that sprite 2 (left)
// or 3 (right) shows; nothing when either is not in the character index.
void LoadCharPicture(int32_t sprite, const char* picture, const char* mask);
