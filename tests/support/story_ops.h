// Story opcodes built byte by byte (the assembler refuses some of the bytes
// the tests need), and a script of them put into the interpreter's buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using OpBytes = std::vector<uint8_t>;

OpBytes MessageOp(uint32_t number, const std::string& voice, int16_t character,
                  const std::vector<std::string>& lines);
OpBytes NameOp(const std::string& name);
OpBytes WindowOffOp();
struct SelectOperand {
    uint32_t id = 0;
    int16_t count = 2;
    std::vector<int16_t> colours;
    std::string conditions;
    std::vector<std::string> texts;
};
OpBytes SelectOp(const SelectOperand& s);
OpBytes HaltOp();

// The header and the opcodes into ScriptBuffer, as a script load leaves them.
void LoadOps(const std::vector<OpBytes>& ops);
