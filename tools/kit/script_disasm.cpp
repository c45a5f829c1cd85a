/*
 * Turns script bytes back into source lines in one forward walk that starts after the header.
 * Range decodes the instructions between two offsets and hands a conditional to Block, which
 * checks the lengths and calls Range again for each clause body, one level deeper. Both work on
 * the same data, output text and error through one Disassembler. Lines are appended as the walk
 * goes on, so after a failure the text still holds what was decoded before it.
 */
#include <cstdio>
#include <cstring>

#include "platform/sjis.h"
#include "scenario/interpreter.h"
#include "tools/kit/script_asm.h"

namespace {

// Borrows the caller's buffer and strings for the length of one call. Offsets count from the start
// of the file, header included, and so do those in the errors.
struct Disassembler {
    const uint8_t* data;
    size_t size;
    std::string* text;
    std::string* error;

    bool Fail(size_t offset, const std::string& what) {
        *error = "offset " + std::to_string(offset) + ": " + what;
        return false;
    }

    // Gives a field as quoted UTF-8 only when nothing is lost: the bytes after the first NUL must
    // all be zero, and the text must survive the trip to UTF-8 and back. The field 41 00 42 fails
    // the first test and comes out as x"41 00 42".
    static std::string Quote(const uint8_t* p, int width) {
        int n = 0;
        while (n < width && p[n]) ++n;
        bool clean = true;
        for (int i = n; i < width; ++i) clean = clean && p[i] == 0;
        std::string sjis(reinterpret_cast<const char*>(p), n);
        std::string utf8 = SjisToUtf8(sjis);
        clean = clean && Utf8ToSjis(utf8) == sjis;
        if (clean) {
            std::string q = "\"";
            // Going byte by byte is fine for UTF-8: the bytes of a multi-byte character are all
            // 0x80 or more, so none of them matches an escape.
            for (unsigned char c : utf8) {
                if (c == '"' || c == '\\') {
                    q += '\\';
                    q += static_cast<char>(c);
                } else if (c == '\n') {
                    q += "\\n";
                } else if (c == '\r') {
                    q += "\\r";
                } else if (c == '\t') {
                    q += "\\t";
                } else if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\x%02X", c);
                    q += buf;
                } else {
                    q += static_cast<char>(c);
                }
            }
            return q + "\"";
        }
        return Hex(p, width);
    }

    // Raw bytes, trailing zeros left to the field's padding.
    static std::string Hex(const uint8_t* p, int width) {
        int last = width;
        while (last > 0 && p[last - 1] == 0) --last;
        std::string q = "x\"";
        for (int i = 0; i < last; ++i) {
            // Just large enough for a blank, two digits and the NUL.
            char buf[4];
            std::snprintf(buf, sizeof(buf), i ? " %02X" : "%02X", p[i]);
            q += buf;
        }
        return q + "\"";
    }

    // Little-endian and unsigned, for widths up to 4: the bytes 34 12 give 0x1234. Callers that
    // want a signed value cast the result.
    static uint32_t Le(const uint8_t* p, int width) {
        uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }

    void Line(int depth, const std::string& s) {
        text->append(static_cast<size_t>(depth) * 2, ' ');
        *text += s;
        *text += '\n';
    }

    // Disassembles [pos, end) at the given block depth.
    bool Range(size_t pos, size_t end, int depth) {
        while (pos < end) {
            uint8_t b = data[pos];
            // Bytes from 128 up turn negative here, so the test for op < 0 or op > 45 catches all
            // of 46 to 255 as no-op bytes.
            int op = static_cast<int8_t>(b);
            if (b == 0) {
                // The run stops at end, so zeros that close a clause body are not joined with
                // bytes of the next clause.
                size_t run = pos;
                while (run < end && data[run] == 0) ++run;
                Line(depth, "Zeros count=" + std::to_string(run - pos));
                pos = run;
                continue;
            }
            if (op < 0 || op > 45) {
                Line(depth, "Byte value=" + std::to_string(b));
                pos += 1;
                continue;
            }
            if (op == OpIf) {
                if (!Block(pos, end, depth)) return false;
                continue;
            }
            // The -1 that stands for a conditional block cannot reach this cast, because OpIf has
            // been handled above.
            size_t need = static_cast<size_t>(OpcodeStreamBytes(op));
            // Measured against end, not the file size: an instruction in a clause may not take its
            // operands from the clause behind it.
            if (pos + 1 + need > end)
                return Fail(pos, std::string(kOpcodeLayouts[op].mnemonic) + " needs " + std::to_string(need) +
                                     " operand bytes, " + std::to_string(end - pos - 1) + " left");
            std::string s = kOpcodeLayouts[op].mnemonic;
            const uint8_t* p = data + pos + 1;
            for (const auto& f : OpcodeFields(op)) {
                switch (f.kind) {
                    case OperandKind::Pad:
                        // A zero pad is left out, since a missing operand assembles to 0 anyway.
                        if (*p) s += " " + f.name + "=" + std::to_string(*p);
                        break;
                    case OperandKind::I16:
                        s += " " + f.name + "=" + std::to_string(static_cast<int16_t>(Le(p, 2)));
                        break;
                    case OperandKind::U16:
                        s += " " + f.name + "=" + std::to_string(Le(p, 2));
                        break;
                    case OperandKind::I32:
                        s += " " + f.name + "=" + std::to_string(static_cast<int32_t>(Le(p, 4)));
                        break;
                    case OperandKind::U32:
                        s += " " + f.name + "=" + std::to_string(Le(p, 4));
                        break;
                    case OperandKind::Text:
                        // A leading ':' marks a jump to a label. It is dropped from the printed
                        // name, so the text that remains is one byte narrower than the field.
                        if (op == OpGoto && p[0] == ':') {
                            s += " label=" + Quote(p + 1, f.width - 1);
                        } else {
                            s += " " + std::string(op == OpGoto ? "target" : f.name) + "=" + Quote(p, f.width);
                        }
                        break;
                }
                p += f.width;
            }
            Line(depth, s);
            pos += 1 + need;
        }
        return true;
    }

    // Layout: the opcode, a 4-byte length that counts itself and the clauses, then per clause a
    // 32-byte condition, a pad byte and a 4-byte length that counts itself and the body. One
    // clause with an empty body has clause length 4 and block length 4 + 37 = 41. On success pos
    // moves to the block's end; on failure it stays.
    bool Block(size_t& pos, size_t end, int depth) {
        if (depth >= kMaxIfDepth) return Fail(pos, "conditional blocks nested too deep");
        if (pos + 5 > end) return Fail(pos, "conditional block cut off before its length");
        size_t blockEnd = pos + 1 + Le(data + pos + 1, 4);
        if (blockEnd > end || blockEnd < pos + 5) return Fail(pos, "conditional block length runs past its end");
        size_t clause = pos + 5;
        int k = 0;
        while (clause < blockEnd) {
            if (k == 8) return Fail(clause, "more than eight clauses");
            // Must come before the length is read, which lies at bytes 33 to 36 of the clause.
            if (clause + 37 > blockEnd) return Fail(clause, "clause cut off before its length");
            uint32_t length = Le(data + clause + 33, 4);
            size_t bodyEnd = clause + 33 + length;
            // A length below 4 would not even cover itself; the minimum also makes the loop
            // advance by at least 37 bytes a clause.
            if (length < 4 || bodyEnd > blockEnd) return Fail(clause + 33, "clause length out of its block");
            std::string cond = Quote(data + clause, 32);
            uint8_t pad = data[clause + 32];
            std::string s;
            // The position decides the keyword: a first clause is written as If even when its
            // condition is "Else", so that the block still opens with an If.
            if (k == 0) {
                s = "If cond=" + cond;
            } else if (cond == "\"Else\"") {
                s = "Else";
            } else {
                s = "ElseIf cond=" + cond;
            }
            if (pad) s += " pad=" + std::to_string(pad);
            Line(depth, s);
            if (!Range(clause + 37, bodyEnd, depth + 1)) return false;
            clause = bodyEnd;
            ++k;
        }
        if (k == 0) return Fail(pos, "conditional block without a clause");
        Line(depth, "EndIf");
        pos = blockEnd;
        return true;
    }
};

}  // namespace

bool DisassembleScript(const uint8_t* data, size_t size, std::string* text, std::string* error) {
    text->clear();
    Disassembler d{data, size, text, error};
    if (size < static_cast<size_t>(kScriptHeaderSize))
        return d.Fail(size, "shorter than the 32-byte header");
    bool headerZero = true;
    for (int i = 0; i < kScriptHeaderSize; ++i) headerZero = headerZero && data[i] == 0;
    // A header of zeros prints nothing; any other is kept as raw bytes.
    if (!headerZero) d.Line(0, "Header bytes=" + Disassembler::Hex(data, kScriptHeaderSize));
    return d.Range(kScriptHeaderSize, size, 0);
}
