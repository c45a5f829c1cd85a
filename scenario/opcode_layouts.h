// The operands of every opcode of the stream, one table for the interpreter
// (how many bytes ScriptStep skips after a handler) and for the script
// assembler and disassembler (the operands' names, kinds and widths).
#pragma once

#include <array>
#include <cstdint>

#include "scenario/interpreter.h"

struct OpcodeLayout {
    const char* mnemonic;  // the assembler's name
    // The operands in stream order, "kind:name" apart by blanks; kinds i16
    // u16 i32 u32 (little-endian), pad (one byte nothing reads), tN (a text
    // field of N bytes).
    const char* fields;
    // Bytes ScriptStep skips after the handler: the operands' width, except
    // the conditional block (its own lengths) and the script load (it moves to
    // the new script), which count 0.
    uint32_t operandBytes;
    bool waits;  // starts a wait handler
};

// Indexed by opcode; entry 0 is empty.
inline constexpr std::array<OpcodeLayout, kOpcodeCount> kOpcodeLayouts = {{
    {"", "", 0, false},
    {"ScriptNo", "i32:number", 4, false},
    {"Halt", "pad:pad", 1, false},
    {"Nop1", "pad:pad", 1, false},
    {"Wait", "i16:ms", 2, true},
    {"Label", "t32:name pad:pad", 33, false},
    {"Goto", "t32:label pad:pad", 33, false},
    {"If", "", 0, false},
    {"LoadScript", "t32:script", 0, false},
    {"Nop2", "pad:pad pad:pad2", 2, false},
    {"Random", "i16:low i16:high", 4, false},
    {"Message", "u32:no t8:voice i16:character t64:line1 t64:line2 t64:line3 t64:line4", 270, true},
    {"Select",
     "u32:id i16:count i16:color1 i16:color2 i16:color3 i16:color4 i16:color5 t64:conditions t64:text1 t64:text2 "
     "t64:text3 t64:text4 t64:text5",
     400, true},
    {"WindowOff", "pad:pad", 1, false},
    {"Name", "t24:name", 24, false},
    {"CharOn", "t8:name t24:position t24:effects i16:ms", 58, true},
    {"CharOff", "t24:position t24:effects i16:ms", 50, true},
    {"CharShakeX", "t24:position i16:distance t24:repeat i16:ms t24:speed", 76, true},
    {"CharShakeY", "t24:position i16:distance t24:repeat i16:ms t24:speed", 76, true},
    {"EventOn", "t8:name t24:effects i16:ms u16:gallery i16:variant", 38, true},
    {"EventOff", "t24:effects i16:ms", 26, true},
    {"BgChange", "t8:name t24:effects i16:ms", 34, true},
    {"FlagExpr", "t24:text", 24, false},
    {"FlagSet", "i16:flag", 2, false},
    {"FlagClear", "i16:flag", 2, false},
    {"FlagToggle", "i16:flag", 2, false},
    {"FlagRangeClear", "i16:first i16:end", 4, false},
    {"VarExpr", "t24:text", 24, false},
    {"FadeOut", "t24:direction i16:color i16:ms", 28, false},
    {"FadeIn", "t24:direction i16:ms", 26, false},
    {"FadeWait", "pad:pad", 1, true},
    {"Flash", "i16:color i16:ms", 4, true},
    {"Quake", "i16:dx i16:dy i16:ms i16:swings", 8, true},
    {"BgmPlay", "t32:name i16:loop", 34, false},
    {"BgmStop", "pad:pad", 1, false},
    {"SePlay", "t32:name", 32, false},
    {"RankVars", "pad:pad", 1, false},
    {"Opening", "pad:pad", 1, false},
    {"StaffRollStart", "", 0, false},
    {"AutoSave", "", 0, false},
    {"CutInOn", "t8:name t24:speed i16:ms", 34, true},
    {"CutInOff", "t24:speed i16:ms", 26, true},
    {"GameEnd", "pad:pad", 1, false},
    {"GoOmake", "pad:pad", 1, false},
    {"StaffRollEnd", "", 0, false},
    {"SystemSave", "", 0, false},
}};

// The bytes of a layout's fields.
constexpr uint32_t LayoutFieldBytes(const char* fields) {
    uint32_t total = 0;
    for (const char* p = fields; *p;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        if (p[0] == 'i' || p[0] == 'u') {
            total += p[1] == '1' ? 2 : 4;
        } else if (p[0] == 't') {
            uint32_t n = 0;
            for (const char* d = p + 1; *d >= '0' && *d <= '9'; ++d) n = n * 10 + static_cast<uint32_t>(*d - '0');
            total += n;
        } else {
            total += 1;  // pad
        }
        while (*p && *p != ' ') ++p;
    }
    return total;
}

// Every opcode that the interpreter steps over by its count has fields of
// exactly that width.
constexpr bool LayoutsMatchTheirCounts() {
    for (int32_t op = 1; op < kOpcodeCount; ++op) {
        if (op == OpIf || op == OpLoadScript) continue;
        if (LayoutFieldBytes(kOpcodeLayouts[op].fields) != kOpcodeLayouts[op].operandBytes) return false;
    }
    return true;
}
static_assert(LayoutsMatchTheirCounts());
