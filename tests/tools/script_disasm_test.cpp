// The disassembler on malformed script files: each fault named at its offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/interpreter.h"
#include "tools/kit/script_asm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The offset counts from the start of the file, header included, and names the instruction or
// field at fault, not where the bytes ran out: a Message cut short after a 3-byte FlagSet is
// reported at 32 + 3 = 35.
struct Malformed {
    const char* what;
    Bytes stream;  // after the header
    size_t offset;
};

TEST(ScriptAsm, DisassemblerReportsTheOffsetOfAFault) {
    // In the last case the header, opcode, block length and 33-byte text put the clause length at
    // 70; its value 2 is less than the four bytes it takes up itself.
    const Malformed cases[] = {
        {"operands cut off", {OpFlagSet, 1, 0, OpMessage, 1, 2}, 35},
        {"script load cut off", {OpLoadScript, '1'}, 32},
        {"block length past the end", {OpIf, 200, 0, 0, 0}, 32},
        {"block cut before its length", {OpIf, 1}, 32},
        {"clause length below 4",
         {OpIf, 41, 0, 0, 0, 'E', 'l', 's', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
         32 + 5 + 33},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file(32, 0);
        file.insert(file.end(), c.stream.begin(), c.stream.end());
        std::string text, error;
        EXPECT_FALSE(DisassembleScript(file.data(), file.size(), &text, &error));
        EXPECT_EQ(error.rfind("offset " + std::to_string(c.offset) + ":", 0), 0u) << error;
    }
    std::string text, error;
    Bytes tiny(10, 0);
    EXPECT_FALSE(DisassembleScript(tiny.data(), tiny.size(), &text, &error));
    EXPECT_NE(error.find("header"), std::string::npos);
}

}  // namespace
