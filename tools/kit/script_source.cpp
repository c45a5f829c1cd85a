/*
 * Reads a source line with a cursor that only moves forward: a mnemonic, then name=value pairs
 * until the line ends or a comment starts. The first characters of a value select the byte, text
 * or integer reader, and finished pairs join the Statement in source order. Texts are converted to
 * Shift-JIS on the way, so Value::bytes holds bytes ready for the stream. Mnemonics and operand
 * names are not checked against the opcodes here.
 */
#include "tools/kit/script_source.h"

#include <cctype>

#include "platform/sjis.h"

namespace script_asm {

namespace {

bool AppendUtf8(std::string* out, const std::string& utf8, std::string* error) {
    if (utf8.empty()) return true;
    std::string sjis = Utf8ToSjis(utf8);
    // A '?' more in the result than in the source is taken as the mark of a character that was
    // replaced. Counting bytes works because 0x3F does not occur as the second byte of a Shift-JIS
    // character.
    size_t marksIn = 0, marksOut = 0;
    for (char c : utf8) marksIn += c == '?';
    for (char c : sjis) marksOut += c == '?';
    if (marksOut != marksIn) {
        *error = "text has characters that Shift-JIS cannot hold";
        return false;
    }
    *out += sjis;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 character at s[i] (1 to 4), or 0.
size_t Utf8CharLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    // C0, C1 and F5 to FF cannot start a well-formed character and give 0, as does a stray
    // continuation byte.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // n is at least 2 here and the size was checked, so the second byte exists. The limits on it
    // depend on the lead byte.
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xF0 && d < 0x90)) return 0;  // overlong
    if ((c == 0xED && d >= 0xA0) || (c == 0xF4 && d >= 0x90)) return 0;  // surrogate, past U+10FFFF
    return n;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Expects an empty st: operands are appended, and a blank or comment line leaves it untouched.
// After an error it may hold the mnemonic and the operands read so far.
bool ParseLine(std::string_view line, Statement* st, std::string* error) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    // Asked only between tokens, so a ';' or '#' inside a quoted text stays part of the text.
    auto atEnd = [&] { return i >= line.size() || line[i] == ';' || line[i] == '#'; };
    auto word = [&] {
        size_t start = i;
        while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
        return std::string(line.substr(start, i - start));
    };
    skipBlanks();
    if (atEnd()) return true;
    st->mnemonic = word();
    if (st->mnemonic.empty()) {
        *error = "expected an opcode name";
        return false;
    }
    for (;;) {
        skipBlanks();
        if (atEnd()) return true;
        std::string name = word();
        // No blanks are allowed before the '='; "no =12" stops here.
        if (name.empty() || i >= line.size() || line[i] != '=') {
            *error = "expected name=value";
            return false;
        }
        ++i;
        Value v;
        // An x without a quote behind it falls through to the integer reader, which refuses it.
        if (i + 1 < line.size() && (line[i] == 'x' || line[i] == 'X') && line[i + 1] == '"') {
            i += 2;
            v.isText = true;
            // Blanks between bytes are optional, but the two digits of a byte must touch: x"4142"
            // equals x"41 42", while x"4 1" is refused.
            for (;;) {
                while (i < line.size() && line[i] == ' ') ++i;
                if (i >= line.size()) {
                    *error = "unterminated byte text";
                    return false;
                }
                if (line[i] == '"') {
                    ++i;
                    break;
                }
                int hi = HexDigit(line[i]);
                int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    *error = "bad byte in byte text";
                    return false;
                }
                v.bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
            }
        } else if (i < line.size() && line[i] == '"') {
            ++i;
            v.isText = true;
            // Collects UTF-8 until the text ends or a raw byte interrupts it, so that whole
            // characters reach the converter.
            std::string pending;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i];
                if (c == '"') {
                    ++i;
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    pending += c;
                    ++i;
                    continue;
                }
                // A backslash at the very end of the line leaves closed false and is reported as
                // an unterminated text.
                if (i + 1 >= line.size()) break;
                char e = line[i + 1];
                i += 2;
                if (e == 'x') {
                    int hi = i < line.size() ? HexDigit(line[i]) : -1;
                    int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        *error = "\\x needs two hex digits";
                        return false;
                    }
                    i += 2;
                    // What came before is converted first, which keeps the order and keeps the raw
                    // byte out of the conversion: "A\x81B" gives 41 81 42.
                    if (!AppendUtf8(&v.bytes, pending, error)) return false;
                    pending.clear();
                    v.bytes += static_cast<char>(hi * 16 + lo);
                } else if (e == 'n') {
                    pending += '\n';
                } else if (e == 'r') {
                    pending += '\r';
                } else if (e == 't') {
                    pending += '\t';
                } else if (e == '"' || e == '\\') {
                    pending += e;
                } else {
                    *error = std::string("unknown escape \\") + e;
                    return false;
                }
            }
            if (!closed) {
                *error = "unterminated text";
                return false;
            }
            if (!AppendUtf8(&v.bytes, pending, error)) return false;
        } else {
            size_t start = i;
            if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
            int base = 10;
            if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            size_t digitsStart = i;
            int64_t n = 0;
            while (i < line.size()) {
                int d = HexDigit(line[i]);
                if (d < 0 || d >= base) break;
                // Once n reaches 2^40 further digits are read but not added. That rules out
                // overflow, and the value stays too large for 32 bits, so a range test can still
                // tell.
                if (n < (INT64_C(1) << 40)) n = n * base + d;
                ++i;
            }
            // Refuses a value without digits, such as "0x" or a bare sign, and one with something
            // stuck to it: "12a" stops at the 'a'.
            if (i == digitsStart || (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
                                     line[i] != ';' && line[i] != '#')) {
                *error = "bad value for " + name;
                return false;
            }
            // At least one digit was read, so line[start] exists; a sign before 0x counts too.
            v.number = line[start] == '-' ? -n : n;
        }
        st->operands.emplace_back(name, v);
    }
}

// With a name given twice, the first one wins. The pointer leads into st.operands and holds only
// while that vector is unchanged.
const Value* FindOperand(const Statement& st, std::string_view name) {
    for (const auto& [n, v] : st.operands)
        if (EqualsNoCase(n, name)) return &v;
    return nullptr;
}

size_t FirstNonUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8CharLength(s, i);
        // One-based, so that 0 stays free to mean that the whole line is well formed.
        if (n == 0) return i + 1;
        i += n;
    }
    return 0;
}

}  // namespace script_asm
