/*
 * Assembles the text form of a game script into its bytes, one source line at a time. Each line is
 * parsed into a statement, which either shapes a conditional block or looks up an opcode and
 * writes its operands in the order of the layout table. Lengths of blocks and clauses are written
 * as zeros and patched when the clause or block closes. Labels and gotos are collected on the way
 * and matched after the last line, so a goto may point forward. The first problem stops the work
 * with an error text, and the output then holds only a partial script.
 */
#include "tools/kit/script_asm.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "scenario/interpreter.h"
#include "tools/kit/script_checks.h"
#include "tools/kit/script_source.h"

// Splits the layout string of an opcode, a row of kind:name words parted by spaces, into fields. A
// kind such as t32 is a text of 32 bytes; a kind not named below stays a pad of one byte. Every
// word must hold a colon, since the search for its end starts there.
std::vector<OperandField> OpcodeFields(int opcode) {
    std::vector<OperandField> fields;
    if (opcode < 1 || opcode > 45) return fields;
    const char* p = kOpcodeLayouts[opcode].fields;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char* colon = std::strchr(p, ':');
        const char* end = colon;
        while (*end && *end != ' ') ++end;
        std::string kind(p, colon);
        OperandField f{std::string(colon + 1, end), OperandKind::Pad, 1};
        if (kind == "i16") {
            f.kind = OperandKind::I16, f.width = 2;
        } else if (kind == "u16") {
            f.kind = OperandKind::U16, f.width = 2;
        } else if (kind == "i32") {
            f.kind = OperandKind::I32, f.width = 4;
        } else if (kind == "u32") {
            f.kind = OperandKind::U32, f.width = 4;
        } else if (kind[0] == 't') {
            f.kind = OperandKind::Text, f.width = std::atoi(kind.c_str() + 1);
        }
        fields.push_back(f);
        p = end;
    }
    return fields;
}

// If has no fixed size, as its clauses and bodies vary, so it gives -1. An opcode outside 1 to 45
// has no operands and gives 0.
int OpcodeStreamBytes(int opcode) {
    if (opcode == OpIf) return -1;
    if (opcode == OpLoadScript) return 32;
    if (opcode < 1 || opcode > 45) return 0;
    return static_cast<int>(kOpcodeLayouts[opcode].operandBytes);
}

namespace {

using script_asm::AllDigits;
using script_asm::CheckCondition;
using script_asm::CheckFlagText;
using script_asm::CheckScriptOperand;
using script_asm::CheckVarText;
using script_asm::EqualsNoCase;
using script_asm::FindOperand;
using script_asm::FirstNonUtf8;
using script_asm::ParseLine;
using script_asm::Statement;
using script_asm::Value;

// Writes the low byte first and drops what lies above width. A negative number arrives in two's
// complement, so -2 at width 2 becomes FE FF.
void PutLe(std::vector<uint8_t>* out, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes already written by PutLe as a placeholder; at + 4 must not pass the end of
// the output.
void PatchLe32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// What has run so far in the frame a conditional body runs in.  The whole
// block runs within one frame, so a waiting instruction only takes over once
// nothing else runs after it in that frame.
struct FramePath {
    int waitLine = 0;      // line of a wait started on this path (0: none)
    std::string waitName;  // its opcode
    bool left = false;     // a goto or script load left the block: nothing after it runs
};

// One conditional block that is still open. The positions are offsets and not pointers, because
// the output vector may move its storage as it grows.
struct Block {
    size_t totalAt;      // position of the total-length field
    size_t lengthAt;     // position of the open clause's length field
    int clauses;
    bool sawElse;
    int line;
    FramePath entry;                // the path as the block starts
    FramePath path;                 // the open clause's path so far
    std::vector<FramePath> endings;  // the paths of the closed clauses
};

// The state kept from line to line. AssembleScript must set out and error before the first
// statement, and the blocks form a stack with the innermost at the back.
struct Assembler {
    std::vector<uint8_t>* out = nullptr;
    std::string* error = nullptr;
    int line = 0;
    std::vector<Block> blocks;
    std::map<std::string, int> labels;  // name -> line
    // Names are kept without their colon, as in labels, each with the line to blame if no label
    // turns up.
    std::vector<std::pair<std::string, int>> gotos;
    int scriptNo = -1;  // from the file name

    // Returns false every time, so a check can report and stop in one return statement.
    bool Fail(const std::string& what) {
        *error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Checks that only the listed operand names appear.
    bool CheckNames(const Statement& st, const std::vector<std::string>& allowed) {
        for (const auto& [n, v] : st.operands) {
            bool ok = false;
            for (const auto& a : allowed) ok = ok || EqualsNoCase(n, a);
            if (!ok) return Fail(st.mnemonic + " has no operand \"" + n + "\"");
            int count = 0;
            for (const auto& [m, w] : st.operands) count += EqualsNoCase(m, n);
            if (count > 1) return Fail("operand \"" + n + "\" given twice");
        }
        return true;
    }

    // A missing operand counts as an empty text and succeeds; a caller that must tell missing from
    // empty asks FindOperand.
    bool Text(const Statement& st, const char* name, std::string* text) {
        const Value* v = FindOperand(st, name);
        text->clear();
        if (!v) return true;
        if (!v->isText) return Fail(std::string("operand ") + name + " is a text");
        *text = v->bytes;
        return true;
    }

    // A missing operand gives 0 and succeeds without the range test, so operands can be left out;
    // only a number that is written down is held to lo and hi.
    bool Number(const Statement& st, const char* name, int64_t lo, int64_t hi, int64_t* value) {
        const Value* v = FindOperand(st, name);
        *value = 0;
        if (!v) return true;
        if (v->isText) return Fail(std::string("operand ") + name + " is a number");
        if (v->number < lo || v->number > hi)
            return Fail(std::string("operand ") + name + " must be " + std::to_string(lo) + " to " +
                        std::to_string(hi));
        *value = v->number;
        return true;
    }

    // A shorter text is filled up with zeros, so the field takes exactly width bytes. A text of
    // the full width is accepted and gets no closing NUL.
    bool PutText(const std::string& bytes, int width, const char* name) {
        if (static_cast<int>(bytes.size()) > width)
            return Fail(std::string("text ") + name + " is " + std::to_string(bytes.size()) +
                        " bytes, longer than its " + std::to_string(width) + "-byte field");
        for (int i = 0; i < width; ++i)
            out->push_back(i < static_cast<int>(bytes.size()) ? static_cast<uint8_t>(bytes[i]) : 0);
        return true;
    }

    // A conditional clause: condition text, its unread byte, the length field.
    bool OpenClause(const Statement& st, const std::string& condition) {
        // The caller must have pushed the block and closed any earlier clause, because the length
        // position below replaces the one of the clause before.
        if (!CheckNames(st, {"cond", "pad"})) return false;
        std::string problem = CheckCondition(condition);
        if (!problem.empty()) return Fail(problem);
        int64_t pad;
        if (!Number(st, "pad", 0, 255, &pad)) return false;
        if (!PutText(condition, 32, "cond")) return false;
        out->push_back(static_cast<uint8_t>(pad));
        blocks.back().lengthAt = out->size();
        PutLe(out, 0, 4);
        blocks.back().clauses += 1;
        // The count includes this clause, and an Else counts like the others: the eighth passes
        // and the ninth is refused.
        if (blocks.back().clauses > 8) return Fail("a conditional block holds at most eight clauses");
        return true;
    }

    // The length is counted from its own field, so its four bytes are included: an empty body
    // gives 4, a body of 10 bytes gives 14. The path then goes back to the block's entry, because
    // the next clause runs only when this one did not.
    void CloseClause() {
        Block& b = blocks.back();
        PatchLe32(out, b.lengthAt, static_cast<uint32_t>(out->size() - b.lengthAt));
        b.endings.push_back(b.path);
        b.path = b.entry;
    }

    // The path after a block that just closed: a wait pending on any way
    // through it (no clause true counts too, unless there is an Else) is
    // pending after it; it is left only when every way through leaves.
    static FramePath AfterBlock(const Block& b) {
        std::vector<FramePath> ways = b.endings;
        if (!b.sawElse) ways.push_back(b.entry);
        FramePath after;
        // Starts as left, and the first way through that stays in the block clears it.
        after.left = true;
        for (const FramePath& w : ways) {
            if (w.left) continue;
            after.left = false;
            // The first pending wait is kept, so a later error names the earliest clause that
            // waits. A way that left was skipped above, so copying w keeps left false.
            if (after.waitLine == 0 && w.waitLine != 0) after = w;
        }
        return after;
    }

    // An instruction inside a body: refused when it would run in the same
    // frame after a wait, which it would overwrite or run ahead of.  No-op
    // bytes, a goto and a script load only move on, and the wait still runs.
    bool CheckAfterWait(int op, const std::string& name) {
        // Outside every block the rule does not apply, and no path is tracked there.
        if (blocks.empty()) return true;
        FramePath& p = blocks.back().path;
        // What follows a goto or script load in the same body is exempt, even after a wait.
        if (p.left) return true;  // never runs
        bool movesOnly = op == OpNop1 || op == OpNop2 || op == OpGoto || op == OpLoadScript;
        if (p.waitLine != 0 && !movesOnly)
            return Fail(p.waitName + " on line " + std::to_string(p.waitLine) +
                        " waits, and a conditional body runs within one frame: " + name +
                        " would run here before that wait and overwrite it; a waiting instruction must be the last "
                        "of its body");
        if (kOpcodeLayouts[op].waits) {
            p.waitLine = line;
            p.waitName = name;
        }
        if (op == OpGoto || op == OpLoadScript) p.left = true;
        return true;
    }

    // Handles one statement: the block words and the raw byte forms first, then the opcodes of the
    // table. A false return means error is already set.
    bool Statement1(const Statement& st) {
        const std::string& m = st.mnemonic;
        if (EqualsNoCase(m, "If")) {
            // Tested before the push, so a block at exactly kMaxIfDepth is still allowed.
            if (static_cast<int>(blocks.size()) >= kMaxIfDepth)
                return Fail("conditional blocks nest at most " + std::to_string(kMaxIfDepth) + " deep");
            std::string cond;
            if (!Text(st, "cond", &cond)) return false;
            out->push_back(OpIf);
            // A nested block inherits the path around it, so a wait started before the inner If
            // also bars instructions inside its clauses.
            FramePath entry = blocks.empty() ? FramePath{} : blocks.back().path;
            // The total length field comes right after the opcode byte, which is why the position
            // is taken here, before the placeholder is written.
            blocks.push_back(Block{out->size(), 0, 0, false, line, entry, entry, {}});
            PutLe(out, 0, 4);
            // An If whose condition is the text Else also counts as the Else clause, and no other
            // clause may follow it.
            blocks.back().sawElse = cond == "Else";
            return OpenClause(st, cond);
        }
        if (EqualsNoCase(m, "ElseIf") || EqualsNoCase(m, "Else")) {
            if (blocks.empty()) return Fail(m + " outside a conditional block");
            if (blocks.back().sawElse) return Fail("no clause can follow Else");
            std::string cond = "Else";
            if (EqualsNoCase(m, "ElseIf")) {
                if (!Text(st, "cond", &cond)) return false;
            } else if (FindOperand(st, "cond")) {
                return Fail("Else takes no condition");
            }
            // The finished clause must be patched before OpenClause replaces lengthAt with the
            // position of the new field.
            CloseClause();
            blocks.back().sawElse = cond == "Else";
            return OpenClause(st, cond);
        }
        if (EqualsNoCase(m, "EndIf")) {
            if (blocks.empty()) return Fail("EndIf outside a conditional block");
            if (!CheckNames(st, {})) return false;
            CloseClause();
            // Counted from the total field itself, without the opcode byte. One clause with an
            // empty body gives 4 + 32 + 1 + 4 = 41: total, condition, pad and clause length.
            PatchLe32(out, blocks.back().totalAt, static_cast<uint32_t>(out->size() - blocks.back().totalAt));
            // Worked out before the pop, which destroys the endings. The result can replace the
            // outer path, since that path was this block's entry.
            FramePath after = AfterBlock(blocks.back());
            blocks.pop_back();
            if (!blocks.empty()) blocks.back().path = after;
            return true;
        }
        if (EqualsNoCase(m, "Header")) {
            if (!CheckNames(st, {"bytes"})) return false;
            // The output starts as a blank header, so a size still equal to it means that no
            // script byte has been written.
            if (out->size() != static_cast<size_t>(kScriptHeaderSize)) return Fail("Header must come first");
            std::string bytes;
            if (!Text(st, "bytes", &bytes)) return false;
            // Emptied and then filled again to the same size, so a short text leaves the rest of
            // the header zero.
            out->resize(0);
            return PutText(bytes, kScriptHeaderSize, "bytes");
        }
        if (EqualsNoCase(m, "Byte")) {
            if (!CheckNames(st, {"value"})) return false;
            int64_t v;
            if (!Number(st, "value", 0, 255, &v)) return false;
            // A raw value from 1 to 45 would be an opcode without the operands that belong to it.
            // The other values are no-ops, which may follow a wait, so they skip CheckAfterWait.
            if (v >= 1 && v <= 45) return Fail("Byte is for no-op bytes (0 or 46 to 255); write the opcode");
            out->push_back(static_cast<uint8_t>(v));
            return true;
        }
        if (EqualsNoCase(m, "Zeros")) {
            if (!CheckNames(st, {"count"})) return false;
            int64_t n;
            if (!Number(st, "count", 0, kScriptBufferSize, &n)) return false;
            out->insert(out->end(), static_cast<size_t>(n), 0);
            return true;
        }
        int op = 0;
        // The table index is itself the opcode byte. If is left out because the block words above
        // have dealt with it.
        for (int k = 1; k <= 45; ++k)
            if (k != OpIf && EqualsNoCase(m, kOpcodeLayouts[k].mnemonic)) op = k;
        if (op == 0) return Fail("unknown opcode \"" + m + "\"");
        if (!blocks.empty() && op == OpLabel) return Fail("a label inside a conditional body is never found by a goto");
        if (!CheckAfterWait(op, kOpcodeLayouts[op].mnemonic)) return false;
        std::vector<OperandField> fields = OpcodeFields(op);
        std::vector<std::string> names;
        for (const auto& f : fields) names.push_back(f.name);
        // The layout has no such field; it is a second way to write the label, with its colon, so
        // it has to be allowed by hand.
        if (op == OpGoto) names.push_back("target");
        if (!CheckNames(st, names)) return false;
        out->push_back(static_cast<uint8_t>(op));
        // The bytes follow the layout, whatever order the source gives the operands in, and a
        // missing operand still fills its field with zeros.
        for (const auto& f : fields) {
            int64_t v = 0;
            switch (f.kind) {
                case OperandKind::Pad:
                    if (!Number(st, f.name.c_str(), 0, 255, &v)) return false;
                    out->push_back(static_cast<uint8_t>(v));
                    break;
                case OperandKind::I16:
                    if (!Number(st, f.name.c_str(), INT16_MIN, INT16_MAX, &v)) return false;
                    PutLe(out, static_cast<uint64_t>(v), 2);
                    break;
                case OperandKind::U16:
                    if (!Number(st, f.name.c_str(), 0, UINT16_MAX, &v)) return false;
                    PutLe(out, static_cast<uint64_t>(v), 2);
                    break;
                case OperandKind::I32:
                    if (!Number(st, f.name.c_str(), INT32_MIN, INT32_MAX, &v)) return false;
                    PutLe(out, static_cast<uint64_t>(v), 4);
                    break;
                case OperandKind::U32:
                    if (!Number(st, f.name.c_str(), 0, UINT32_MAX, &v)) return false;
                    PutLe(out, static_cast<uint64_t>(v), 4);
                    break;
                case OperandKind::Text: {
                    std::string text;
                    if (!Text(st, f.name.c_str(), &text)) return false;
                    // Both spellings end up the same: label "start" and target ":start" each
                    // record start in gotos and write :start to the field.
                    if (op == OpGoto) {
                        std::string target;
                        if (!Text(st, "target", &target)) return false;
                        if (FindOperand(st, "target")) {
                            if (FindOperand(st, "label")) return Fail("Goto takes label or target, not both");
                            if (target.empty() || target[0] != ':')
                                return Fail("a goto target without \":\" never matches a label");
                            text = target.substr(1);
                        }
                        if (text.empty()) return Fail("Goto needs a label");
                        if (text.find('\0') != std::string::npos)
                            return Fail("a goto label with a NUL byte: labels are compared only up to the first NUL");
                        gotos.emplace_back(text, line);
                        text = ":" + text;
                    }
                    if (!CheckOperandText(op, text)) return false;
                    if (!PutText(text, f.width, f.name.c_str())) return false;
                    break;
                }
            }
        }
        return CheckOperandValues(op, st);
    }

    // Checks what a text means to its opcode before it is written. Opcodes without a branch here
    // take any text that fits the field.
    bool CheckOperandText(int op, const std::string& text) {
        std::string problem;
        if (op == OpLabel) {
            if (text.empty()) return Fail("a label needs a name");
            if (text.find('\0') != std::string::npos)
                return Fail("a label name with a NUL byte: a goto compares labels only up to the first NUL");
            // A goto writes a colon in front of the name, so 31 bytes already become 32.
            if (text.size() > 31) return Fail("a label name longer than 31 bytes cannot be reached by a goto");
            if (labels.count(text)) return Fail("label \"" + text + "\" already defined on line " +
                                                 std::to_string(labels[text]));
            labels[text] = line;
        } else if (op == OpLoadScript) {
            problem = CheckScriptOperand(text);
        } else if (op == OpFlagExpr) {
            problem = CheckFlagText(text);
        } else if (op == OpVarExpr) {
            problem = CheckVarText(text);
        }
        if (!problem.empty()) return Fail(problem);
        return true;
    }

    // Reads the numbers a second time, after the field loop has written them, for limits tighter
    // than the width of a field. A missing operand is checked as 0.
    bool CheckOperandValues(int op, const Statement& st) {
        int64_t a = 0, b = 0;
        if (op == OpScriptNo) {
            Number(st, "number", INT32_MIN, INT32_MAX, &a);
            // A file name that gives no number leaves scriptNo at -1, and any number is then
            // accepted.
            if (scriptNo >= 0 && a != scriptNo)
                return Fail("ScriptNo " + std::to_string(a) + " does not match the file's own number " +
                            std::to_string(scriptNo));
        } else if (op == OpFlagSet || op == OpFlagClear || op == OpFlagToggle) {
            Number(st, "flag", INT16_MIN, INT16_MAX, &a);
            if (a < 0 || a > 255) return Fail("a flag number must be 0 to 255");
        } else if (op == OpFlagRangeClear) {
            Number(st, "first", INT16_MIN, INT16_MAX, &a);
            Number(st, "end", INT16_MIN, INT16_MAX, &b);
            if (a < 0 || a > 255 || b < 0 || b > 256) return Fail("flags run from 0 to 255 (end up to 256)");
        } else if (op == OpRandom) {
            Number(st, "low", INT16_MIN, INT16_MAX, &a);
            Number(st, "high", INT16_MIN, INT16_MAX, &b);
            // Low may be negative: -5 and 1 pass, while 0 and 0 or -5 and 0 are refused.
            if (b <= 0 || a >= b) return Fail("Random needs high above 0 and low below high");
        }
        return true;
    }
};

// The script number a file name gives ("sc<N>.bin"), or -1.
int ScriptNoOfName(std::string_view fileName) {
    size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // Seven characters are the least that fit: sc, one digit and .bin.
    if (base.size() < 7 || base.substr(0, 2) != "sc" || base.substr(base.size() - 4) != ".bin") return -1;
    std::string_view digits = base.substr(2, base.size() - 6);
    // A leading zero is refused, so sc0.bin gives 0 but sc07.bin gives -1. Nine digits at most
    // keep the value within an int.
    if (!AllDigits(digits) || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
    return std::atoi(std::string(digits).c_str());
}

}  // namespace

bool AssembleScript(std::string_view source, std::string_view fileName, std::vector<uint8_t>* out,
                    std::string* error) {
    // The blank header goes in first, so every offset taken later already counts it.
    out->assign(kScriptHeaderSize, 0);
    Assembler a;
    a.out = out;
    a.error = error;
    a.scriptNo = ScriptNoOfName(fileName);
    // Editors may put a byte-order mark in front of UTF-8 text.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    size_t start = 0;
    // The test includes the end itself, so that an empty source still counts as one line. After
    // the last line start is one past the size, and the loop stops.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        a.line += 1;
        std::string_view text = source.substr(start, end - start);
        // The column counts from 1 and 0 means the line is good, hence the step back by one to
        // reach the byte.
        if (size_t column = FirstNonUtf8(text)) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[column - 1]));
            return a.Fail("the source is not UTF-8 (byte " + std::string(byte) + " at column " +
                          std::to_string(column) + "); save it as UTF-8");
        }
        Statement st;
        std::string problem;
        if (!ParseLine(text, &st, &problem)) return a.Fail(problem);
        if (!st.mnemonic.empty() && !a.Statement1(st)) return false;
        start = end + 1;
    }
    if (!a.blocks.empty()) {
        // Blames the innermost block still open, at the line of its If rather than at the end of
        // the source.
        a.line = a.blocks.back().line;
        return a.Fail("conditional block without EndIf");
    }
    // Runs only now, when every label is known. The gotos are in source order, so the first one
    // without a label is reported.
    for (const auto& [label, line] : a.gotos) {
        if (!a.labels.count(label)) {
            a.line = line;
            return a.Fail("no label \"" + label + "\" in this script");
        }
    }
    // The size includes the header, and a script that fills the buffer exactly is accepted. No
    // single line is at fault, so the text is set without a line number.
    if (out->size() > static_cast<size_t>(kScriptBufferSize)) {
        a.line = 0;
        *error = "the script is larger than the interpreter's buffer";
        return false;
    }
    return true;
}
