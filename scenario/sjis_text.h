// Small Shift-JIS-aware text helpers for picking script operands apart.
//
// A byte from 0x80 to 0x9F starts a two-byte character, so a search never
// matches its trail byte; a lead byte followed by the terminator is one byte.
// Separators are tab, CR, LF, blank and comma.
#pragma once

#include <cstddef>
#include <cstdint>

inline bool IsSjisLead(unsigned char c) { return c >= 0x80 && c <= 0x9F; }
inline bool IsSeparator(unsigned char c) { return c == '\t' || c == '\r' || c == '\n' || c == ' ' || c == ','; }

// The first c outside two-byte characters, or the terminating NUL.
const char* FindCharSjis(const char* text, char c);
// The same, but no match gives nullptr.
const char* StrChrSjis(const char* text, char c);
// The first byte that is not a separator (or the NUL).
const char* SkipSeparators(const char* text);
// The same without the comma.
const char* SkipWhitespace(const char* text);
// Copies the bytes up to the first separator or NUL into destination (at most
// destinationSize - 1 of them, always terminated) and returns the position of
// that separator or NUL in the source.
const char* CopyToken(const char* source, char* destination, size_t destinationSize);
// First-token comparison: equal when both sides reach a separator or NUL at the
// same position, the bytes before it equal.
bool TokenEquals(const char* a, const char* b);

// A decimal number as the C runtime's atoi reads it (leading blanks, a sign,
// digits), saturating instead of overflowing.  end, if given, receives the
// position after the last digit (text itself when there was no digit).
int32_t ParseDecimal(const char* text, const char** end = nullptr);
