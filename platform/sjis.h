// Shift-JIS (code page 932) <-> UTF-8, through iconv.
#pragma once

#include <string>
#include <string_view>

// Characters that cannot be converted become '?'.
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
// Converts one Shift-JIS code (lead * 256 + trail, or a single byte) to a
// Unicode code point; 0 when it has none.
char32_t SjisCodeToUnicode(unsigned code);
