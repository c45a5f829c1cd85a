/*
 * Turns source text or hand-picked fields into script bytes, which LoadCode hands to the
 * interpreter behind a zeroed header. The pieces are plain byte vectors, so Cat can join assembled
 * and hand-built instructions freely.
 */
#include "tests/support/flow_fixture.h"

#include "scenario/opcodes.h"
#include "tools/kit/script_asm.h"

Bytes Code(const std::string& source) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(AssembleScript(source, "", &out, &error)) << error;
    return Bytes(out.begin() + kScriptHeaderSize, out.end());
}

void Put32(Bytes* b, uint32_t v) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes TextOp(int op, const std::string& text, int width, int padBytes) {
    Bytes b{static_cast<uint8_t>(op)};
    // Short text is padded with zeros to width; text of width bytes or more is cut and gets no
    // terminator.
    for (int i = 0; i < width; ++i) b.push_back(i < static_cast<int>(text.size()) ? text[i] : 0);
    b.insert(b.end(), static_cast<size_t>(padBytes), 0);
    return b;
}

Bytes ShortOp(int op, int16_t a) {
    return {static_cast<uint8_t>(op), static_cast<uint8_t>(a & 0xFF), static_cast<uint8_t>((a >> 8) & 0xFF)};
}

// Each length counts its own four bytes. A clause with a 3-byte body stores 7 and takes 32 + 1 + 4
// + 3 = 40 bytes; alone in the block it makes the total 44. The adjustments falsify only the
// stored numbers, not the bytes written.
Bytes IfBlock(const std::vector<Clause>& clauses, int64_t totalAdjust) {
    Bytes inner;
    for (const Clause& c : clauses) {
        for (int i = 0; i < 32; ++i) inner.push_back(i < static_cast<int>(c.condition.size()) ? c.condition[i] : 0);
        inner.push_back(0);
        Put32(&inner, static_cast<uint32_t>(4 + c.body.size() + c.lengthAdjust));
        inner.insert(inner.end(), c.body.begin(), c.body.end());
    }
    Bytes b{OpIf};
    Put32(&b, static_cast<uint32_t>(4 + inner.size() + totalAdjust));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void LoadCode(const Bytes& code) {
    Bytes file(kScriptHeaderSize, 0);
    file.insert(file.end(), code.begin(), code.end());
    SetScriptBytes(file.data(), file.size());
}

const Bytes kSetMarker = ShortOp(OpFlagSet, 200);
