/*
 * Walks over NUL-terminated operand text one character or token at a time. The searches step over
 * whole two-byte characters; the skipping, copying and comparing functions work byte by byte and
 * stop at separators, so a caller can go on from the position one of them returns.
 */
#include "scenario/sjis_text.h"

#include <cstdint>

const char* FindCharSjis(const char* text, char c) {
    const char* p = text;
    while (*p != '\0') {
        if (*p == c) return p;
        // Bytes 0x83 0x5C form one character, so a search for a backslash (0x5C) passes over both.
        if (IsSjisLead(static_cast<unsigned char>(*p)) && p[1] != '\0') {
            p += 2;
        } else {
            p += 1;
        }
    }
    return p;
}

const char* StrChrSjis(const char* text, char c) {
    const char* p = FindCharSjis(text, c);
    return *p == '\0' ? nullptr : p;
}

const char* SkipSeparators(const char* text) {
    while (*text != '\0' && IsSeparator(static_cast<unsigned char>(*text))) ++text;
    return text;
}

const char* SkipWhitespace(const char* text) {
    while (*text != '\0' && *text != ',' && IsSeparator(static_cast<unsigned char>(*text))) ++text;
    return text;
}

const char* CopyToken(const char* source, char* destination, size_t destinationSize) {
    size_t n = 0;
    const char* p = source;
    while (*p != '\0' && !IsSeparator(static_cast<unsigned char>(*p))) {
        // Bytes that do not fit are passed over but not stored: size 4 turns abcdef into abc, and
        // the returned position is still after the f.
        if (n + 1 < destinationSize) destination[n++] = *p;
        ++p;
    }
    if (destinationSize > 0) destination[n] = '\0';
    return p;
}

bool TokenEquals(const char* a, const char* b) {
    for (;;) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        bool endA = ca == '\0' || IsSeparator(ca);
        bool endB = cb == '\0' || IsSeparator(cb);
        if (endA || endB) return endA && endB;
        if (ca != cb) return false;
        ++a;
        ++b;
    }
}

int32_t ParseDecimal(const char* text, const char** end) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        if (end) *end = text;
        return 0;
    }
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Above 2^32 further digits are read but not added; one more step from there still fits in
        // 64 bits.
        if (value <= INT64_C(0x100000000)) value = value * 10 + (*p - '0');
        ++p;
    }
    if (end) *end = p;
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}
