// The assembler's source reader: one line into a statement (a mnemonic and
// its name=value operands), and the UTF-8 test of a source line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script_asm {

struct Value {
    bool isText = false;
    int64_t number = 0;
    std::string bytes;  // Shift-JIS or raw bytes
};

struct Statement {
    std::string mnemonic;
    std::vector<std::pair<std::string, Value>> operands;
};

bool EqualsNoCase(std::string_view a, std::string_view b);
// Parses one line into a statement; false with error on a syntax fault.
// An empty line gives an empty mnemonic.
bool ParseLine(std::string_view line, Statement* st, std::string* error);
// The operand of that name (any case), or null.
const Value* FindOperand(const Statement& st, std::string_view name);
// Column (1-based, in bytes) of the first byte that is not UTF-8, or 0.
size_t FirstNonUtf8(std::string_view s);

}  // namespace script_asm
