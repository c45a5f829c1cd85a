// The script assembler and disassembler.
//
// Source text is UTF-8 (a byte-order mark in front is skipped; other
// encodings are refused), one statement a line:
//
//   ; a comment (also after "#", to the end of the line)
//   ScriptNo number=1009
//   Label name="start"
//   Message no=12 voice="NO" character=0 line1="..."
//   If cond="$V5==3"
//     FlagSet flag=7
//   ElseIf cond="_SEL=0=2"
//     Goto label="start"
//   Else
//     VarExpr text="V3+=2"
//   EndIf
//
// Operands are name=value pairs in any order; a missing one is 0 or empty.
// Values are integers (decimal, or 0x hex), texts in double quotes (escapes
// \" \\ \n \r \t and \xNN for a raw byte) or raw bytes as x"41 42 43".  Texts
// are written in Shift-JIS and NUL-padded to their field.  Raw stream bytes:
// "Byte value=N" (a no-op byte: 0 or 46 to 255), "Zeros count=N", and
// "Header bytes=x"..."" for the 32-byte header.
//
// A conditional block runs whole within one frame, so inside it a waiting
// opcode (Wait, Message, Select, CharOn, ...) must be the last instruction
// that runs in that frame: only no-ops, a Goto or a LoadScript may follow it,
// in its body or in the bodies around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/opcode_layouts.h"  // kOpcodeLayouts: the mnemonics and operands

enum class OperandKind { I16, U16, I32, U32, Text, Pad };

struct OperandField {
    std::string name;
    OperandKind kind;
    int width;  // bytes in the stream
};

// The fields of an opcode, parsed from its layout.
std::vector<OperandField> OpcodeFields(int opcode);
// Bytes that follow the opcode byte in the stream: the table count, except
// the script load (its 32-byte text) and the conditional block (-1, its own).
int OpcodeStreamBytes(int opcode);

// Assembles source into a script file.  fileName is the output's name: when it
// is "sc<N>.bin", every ScriptNo must give N.  On failure, error holds
// "line N: what".
bool AssembleScript(std::string_view source, std::string_view fileName, std::vector<uint8_t>* out,
                    std::string* error);

// Disassembles a script file into source text.  On a truncated or malformed
// file, error holds "offset N: what".
bool DisassembleScript(const uint8_t* data, size_t size, std::string* text, std::string* error);
