// The assembler's checks of the texts the interpreter parses at run time:
// conditions, flag and variable texts, script operands.  Each gives an empty
// result when the interpreter reads the text as meant, else what is wrong.
#pragma once

#include <string>
#include <string_view>

namespace script_asm {

bool AllDigits(std::string_view s);  // one digit at least, nothing else
std::string CheckCondition(std::string_view text);
std::string CheckFlagText(std::string_view text);
std::string CheckVarText(std::string_view text);
std::string CheckScriptOperand(std::string_view text);

}  // namespace script_asm
