#include "tools/kit/script_asm.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/sjis.h"
#include "scenario/interpreter.h"
#include "scenario/sjis_text.h"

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

int OpcodeStreamBytes(int opcode) {
    if (opcode == OpIf) return -1;
    if (opcode == OpLoadScript) return 32;
    if (opcode < 1 || opcode > 45) return 0;
    return static_cast<int>(kOpcodeLayouts[opcode].operandBytes);
}

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A flag or variable number as the condition grammar reads it: digits, no
// leading zero (the operator's place follows from the value), 0 to 255.
bool IsSlotNumber(std::string_view s) {
    if (!AllDigits(s) || s.size() > 3 || (s.size() > 1 && s[0] == '0')) return false;
    return std::atoi(std::string(s).c_str()) <= 255;
}

bool IsSignedNumber(std::string_view s) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    return AllDigits(s) && s.size() <= 9;
}

size_t DigitRun(std::string_view s, size_t from) {
    size_t i = from;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
}

// Position of c outside two-byte characters, or npos.
size_t FindSjis(std::string_view s, char c, size_t from = 0) {
    std::string t(s);
    if (from > t.size()) return std::string::npos;
    const char* p = FindCharSjis(t.c_str() + from, c);
    return *p ? static_cast<size_t>(p - t.c_str()) : std::string::npos;
}

// Checks a condition text; empty result when the interpreter reads it as meant.
std::string CheckCondition(std::string_view text) {
    if (text == "Else") return "";
    if (!text.empty() && text[0] == '_') {
        size_t first = FindSjis(text, '=');
        size_t second = first == std::string::npos ? first : FindSjis(text, '=', first + 1);
        if (second == std::string::npos) return "a choice condition needs \"_name=option=N\"";
        if (!AllDigits(text.substr(second + 1))) return "a choice condition must end in the choice number";
        return "";
    }
    if (text.size() >= 2 && text[0] == '$' && (text[1] == 'V' || text[1] == 'F')) {
        size_t digits = DigitRun(text, 2);
        std::string_view n = text.substr(2, digits);
        if (n.size() > 1 && n[0] == '0') return "a flag or variable number is read by value: no leading zeros";
        if (!IsSlotNumber(n)) return "a flag or variable number must be 0 to 255";
        std::string_view rest = text.substr(2 + digits);
        size_t opLength = 0;
        for (const char* op : {"<=", ">=", "==", "<", ">"}) {
            if (rest.substr(0, std::strlen(op)) == op) {
                opLength = std::strlen(op);
                break;
            }
        }
        if (opLength == 0) return "the comparison must be one of < <= > >= ==";
        if (!IsSignedNumber(rest.substr(opLength))) return "the comparison must end in a number";
        return "";
    }
    return "unknown condition (\"Else\", \"_name=option=N\", \"$Vn op v\" or \"$Fn op v\")";
}

std::string CheckFlagText(std::string_view text) {
    size_t f = FindSjis(text, 'F');
    if (f == std::string::npos) return "a flag text needs \"F<n>=<value>\"";
    size_t digits = DigitRun(text, f + 1);
    if (!IsSlotNumber(text.substr(f + 1, digits))) return "the flag number must be 0 to 255";
    size_t eq = f + 1 + digits;
    if (eq >= text.size() || text[eq] != '=') return "a flag text needs \"=\" after the number";
    if (!IsSignedNumber(text.substr(eq + 1))) return "a flag text must end in its value";
    return "";
}

std::string CheckVarText(std::string_view text) {
    size_t v = FindSjis(text, 'V');
    if (v == std::string::npos) return "a variable text needs \"V<n><op><value>\"";
    size_t digits = DigitRun(text, v + 1);
    if (!IsSlotNumber(text.substr(v + 1, digits))) return "the variable number must be 0 to 255";
    std::string_view rest = text.substr(v + 1 + digits);
    size_t opLength = 0;
    for (const char* op : {"+=", "-=", "=", "+", "-"}) {
        if (rest.substr(0, std::strlen(op)) == op) {
            opLength = std::strlen(op);
            break;
        }
    }
    if (opLength == 0) return "the operator must be one of = += + -= -";
    if (!IsSignedNumber(rest.substr(opLength))) return "a variable text must end in its value";
    return "";
}

std::string CheckScriptOperand(std::string_view text) {
    if (text.size() > 2 && text[0] == '$' && text[1] == 'V') {
        if (!IsSlotNumber(text.substr(2))) return "a script variable must be \"$V\" and 0 to 255";
        return "";
    }
    if (!AllDigits(text)) return "a script number must be digits or \"$V\" and a variable number";
    if (text.size() > 1 && text[0] == '0') return "a script number has no leading zeros";
    return "";
}

// --- the source reader ---------------------------------------------------------

struct Value {
    bool isText = false;
    int64_t number = 0;
    std::string bytes;  // Shift-JIS or raw bytes
};

struct Statement {
    std::string mnemonic;
    std::vector<std::pair<std::string, Value>> operands;
};

bool AppendUtf8(std::string* out, const std::string& utf8, std::string* error) {
    if (utf8.empty()) return true;
    std::string sjis = Utf8ToSjis(utf8);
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

// Parses one line into a statement; false with error on a syntax fault.
// An empty line gives an empty mnemonic.
bool ParseLine(std::string_view line, Statement* st, std::string* error) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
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
        if (name.empty() || i >= line.size() || line[i] != '=') {
            *error = "expected name=value";
            return false;
        }
        ++i;
        Value v;
        if (i + 1 < line.size() && (line[i] == 'x' || line[i] == 'X') && line[i + 1] == '"') {
            i += 2;
            v.isText = true;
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
                if (n < (INT64_C(1) << 40)) n = n * base + d;
                ++i;
            }
            if (i == digitsStart || (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
                                     line[i] != ';' && line[i] != '#')) {
                *error = "bad value for " + name;
                return false;
            }
            v.number = line[start] == '-' ? -n : n;
        }
        st->operands.emplace_back(name, v);
    }
}

const Value* FindOperand(const Statement& st, std::string_view name) {
    for (const auto& [n, v] : st.operands)
        if (EqualsNoCase(n, name)) return &v;
    return nullptr;
}

void PutLe(std::vector<uint8_t>* out, uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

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

struct Assembler {
    std::vector<uint8_t>* out = nullptr;
    std::string* error = nullptr;
    int line = 0;
    std::vector<Block> blocks;
    std::map<std::string, int> labels;  // name -> line
    std::vector<std::pair<std::string, int>> gotos;
    int scriptNo = -1;  // from the file name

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

    bool Text(const Statement& st, const char* name, std::string* text) {
        const Value* v = FindOperand(st, name);
        text->clear();
        if (!v) return true;
        if (!v->isText) return Fail(std::string("operand ") + name + " is a text");
        *text = v->bytes;
        return true;
    }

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
        if (blocks.back().clauses > 8) return Fail("a conditional block holds at most eight clauses");
        return true;
    }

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
        after.left = true;
        for (const FramePath& w : ways) {
            if (w.left) continue;
            after.left = false;
            if (after.waitLine == 0 && w.waitLine != 0) after = w;
        }
        return after;
    }

    // An instruction inside a body: refused when it would run in the same
    // frame after a wait, which it would overwrite or run ahead of.  No-op
    // bytes, a goto and a script load only move on, and the wait still runs.
    bool CheckAfterWait(int op, const std::string& name) {
        if (blocks.empty()) return true;
        FramePath& p = blocks.back().path;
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

    bool Statement1(const Statement& st) {
        const std::string& m = st.mnemonic;
        if (EqualsNoCase(m, "If")) {
            if (static_cast<int>(blocks.size()) >= kMaxIfDepth)
                return Fail("conditional blocks nest at most " + std::to_string(kMaxIfDepth) + " deep");
            std::string cond;
            if (!Text(st, "cond", &cond)) return false;
            out->push_back(OpIf);
            FramePath entry = blocks.empty() ? FramePath{} : blocks.back().path;
            blocks.push_back(Block{out->size(), 0, 0, false, line, entry, entry, {}});
            PutLe(out, 0, 4);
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
            CloseClause();
            blocks.back().sawElse = cond == "Else";
            return OpenClause(st, cond);
        }
        if (EqualsNoCase(m, "EndIf")) {
            if (blocks.empty()) return Fail("EndIf outside a conditional block");
            if (!CheckNames(st, {})) return false;
            CloseClause();
            PatchLe32(out, blocks.back().totalAt, static_cast<uint32_t>(out->size() - blocks.back().totalAt));
            FramePath after = AfterBlock(blocks.back());
            blocks.pop_back();
            if (!blocks.empty()) blocks.back().path = after;
            return true;
        }
        if (EqualsNoCase(m, "Header")) {
            if (!CheckNames(st, {"bytes"})) return false;
            if (out->size() != static_cast<size_t>(kScriptHeaderSize)) return Fail("Header must come first");
            std::string bytes;
            if (!Text(st, "bytes", &bytes)) return false;
            out->resize(0);
            return PutText(bytes, kScriptHeaderSize, "bytes");
        }
        if (EqualsNoCase(m, "Byte")) {
            if (!CheckNames(st, {"value"})) return false;
            int64_t v;
            if (!Number(st, "value", 0, 255, &v)) return false;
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
        for (int k = 1; k <= 45; ++k)
            if (k != OpIf && EqualsNoCase(m, kOpcodeLayouts[k].mnemonic)) op = k;
        if (op == 0) return Fail("unknown opcode \"" + m + "\"");
        if (!blocks.empty() && op == OpLabel) return Fail("a label inside a conditional body is never found by a goto");
        if (!CheckAfterWait(op, kOpcodeLayouts[op].mnemonic)) return false;
        std::vector<OperandField> fields = OpcodeFields(op);
        std::vector<std::string> names;
        for (const auto& f : fields) names.push_back(f.name);
        if (op == OpGoto) names.push_back("target");
        if (!CheckNames(st, names)) return false;
        out->push_back(static_cast<uint8_t>(op));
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

    bool CheckOperandText(int op, const std::string& text) {
        std::string problem;
        if (op == OpLabel) {
            if (text.empty()) return Fail("a label needs a name");
            if (text.find('\0') != std::string::npos)
                return Fail("a label name with a NUL byte: a goto compares labels only up to the first NUL");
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

    bool CheckOperandValues(int op, const Statement& st) {
        int64_t a = 0, b = 0;
        if (op == OpScriptNo) {
            Number(st, "number", INT32_MIN, INT32_MAX, &a);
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
            if (b <= 0 || a >= b) return Fail("Random needs high above 0 and low below high");
        }
        return true;
    }
};

// Length of the well-formed UTF-8 character at s[i] (1 to 4), or 0.
size_t Utf8CharLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    unsigned char d = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xF0 && d < 0x90)) return 0;  // overlong
    if ((c == 0xED && d >= 0xA0) || (c == 0xF4 && d >= 0x90)) return 0;  // surrogate, past U+10FFFF
    return n;
}

// Column (1-based, in bytes) of the first byte that is not UTF-8, or 0.
size_t FirstNonUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8CharLength(s, i);
        if (n == 0) return i + 1;
        i += n;
    }
    return 0;
}

// The script number a file name gives ("sc<N>.bin"), or -1.
int ScriptNoOfName(std::string_view fileName) {
    size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    if (base.size() < 7 || base.substr(0, 2) != "sc" || base.substr(base.size() - 4) != ".bin") return -1;
    std::string_view digits = base.substr(2, base.size() - 6);
    if (!AllDigits(digits) || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
    return std::atoi(std::string(digits).c_str());
}

}  // namespace

bool AssembleScript(std::string_view source, std::string_view fileName, std::vector<uint8_t>* out,
                    std::string* error) {
    out->assign(kScriptHeaderSize, 0);
    Assembler a;
    a.out = out;
    a.error = error;
    a.scriptNo = ScriptNoOfName(fileName);
    // Editors may put a byte-order mark in front of UTF-8 text.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        a.line += 1;
        std::string_view text = source.substr(start, end - start);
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
        a.line = a.blocks.back().line;
        return a.Fail("conditional block without EndIf");
    }
    for (const auto& [label, line] : a.gotos) {
        if (!a.labels.count(label)) {
            a.line = line;
            return a.Fail("no label \"" + label + "\" in this script");
        }
    }
    if (out->size() > static_cast<size_t>(kScriptBufferSize)) {
        a.line = 0;
        *error = "the script is larger than the interpreter's buffer";
        return false;
    }
    return true;
}

// --- the disassembler ----------------------------------------------------------

namespace {

struct Disassembler {
    const uint8_t* data;
    size_t size;
    std::string* text;
    std::string* error;

    bool Fail(size_t offset, const std::string& what) {
        *error = "offset " + std::to_string(offset) + ": " + what;
        return false;
    }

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
            char buf[4];
            std::snprintf(buf, sizeof(buf), i ? " %02X" : "%02X", p[i]);
            q += buf;
        }
        return q + "\"";
    }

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
            int op = static_cast<int8_t>(b);
            if (b == 0) {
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
            size_t need = static_cast<size_t>(OpcodeStreamBytes(op));
            if (pos + 1 + need > end)
                return Fail(pos, std::string(kOpcodeLayouts[op].mnemonic) + " needs " + std::to_string(need) +
                                     " operand bytes, " + std::to_string(end - pos - 1) + " left");
            std::string s = kOpcodeLayouts[op].mnemonic;
            const uint8_t* p = data + pos + 1;
            for (const auto& f : OpcodeFields(op)) {
                switch (f.kind) {
                    case OperandKind::Pad:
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

    bool Block(size_t& pos, size_t end, int depth) {
        if (depth >= kMaxIfDepth) return Fail(pos, "conditional blocks nested too deep");
        if (pos + 5 > end) return Fail(pos, "conditional block cut off before its length");
        size_t blockEnd = pos + 1 + Le(data + pos + 1, 4);
        if (blockEnd > end || blockEnd < pos + 5) return Fail(pos, "conditional block length runs past its end");
        size_t clause = pos + 5;
        int k = 0;
        while (clause < blockEnd) {
            if (k == 8) return Fail(clause, "more than eight clauses");
            if (clause + 37 > blockEnd) return Fail(clause, "clause cut off before its length");
            uint32_t length = Le(data + clause + 33, 4);
            size_t bodyEnd = clause + 33 + length;
            if (length < 4 || bodyEnd > blockEnd) return Fail(clause + 33, "clause length out of its block");
            std::string cond = Quote(data + clause, 32);
            uint8_t pad = data[clause + 32];
            std::string s;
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
    if (!headerZero) d.Line(0, "Header bytes=" + Disassembler::Hex(data, kScriptHeaderSize));
    return d.Range(kScriptHeaderSize, size, 0);
}
