/*
 * Matches the texts against small grammars, left to right: a prefix selects the form, a run of
 * digits gives the slot number, then come an operator and a signed value that must reach the end
 * of the text. Searches for '=', 'F' and 'V' go through FindCharSjis, so half of a two-byte
 * character is not taken for one of them. No state is kept between calls, and the first rule
 * broken decides the message.
 */
#include "tools/kit/script_checks.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "scenario/sjis_text.h"

namespace script_asm {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

// A flag or variable number as the condition grammar reads it: digits, no
// leading zero (the operator's place follows from the value), 0 to 255.
bool IsSlotNumber(std::string_view s) {
    if (!AllDigits(s) || s.size() > 3 || (s.size() > 1 && s[0] == '0')) return false;
    // The cap of three digits keeps atoi far from overflow: "1000" is refused by its length, "256"
    // by this comparison.
    return std::atoi(std::string(s).c_str()) <= 255;
}

bool IsSignedNumber(std::string_view s) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    // Nine digits at most, so the value fits a 32-bit integer. A lone "-" leaves an empty rest,
    // which AllDigits refuses; a "+" is not accepted as a sign.
    return AllDigits(s) && s.size() <= 9;
}

size_t DigitRun(std::string_view s, size_t from) {
    size_t i = from;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
}

// Position of c outside two-byte characters, or npos.
size_t FindSjis(std::string_view s, char c, size_t from = 0) {
    // FindCharSjis wants a NUL-terminated string, so the view is copied. The scan starts at from,
    // which must therefore be the start of a character; the result still counts from the start of
    // s.
    std::string t(s);
    if (from > t.size()) return std::string::npos;
    const char* p = FindCharSjis(t.c_str() + from, c);
    return *p ? static_cast<size_t>(p - t.c_str()) : std::string::npos;
}

// Length of the first of ops (longest first) that rest starts with, or 0.
size_t OperatorLength(std::string_view rest, std::initializer_list<const char*> ops) {
    for (const char* op : ops)
        if (rest.substr(0, std::strlen(op)) == op) return std::strlen(op);
    return 0;
}

}  // namespace

std::string CheckCondition(std::string_view text) {
    if (text == "Else") return "";
    if (!text.empty() && text[0] == '_') {
        size_t first = FindSjis(text, '=');
        // In "_SEL=0=2" the two signs are at 4 and 6, which leaves "2" as the choice number. A
        // third '=' would end up in that tail and fail the digit test.
        size_t second = first == std::string::npos ? first : FindSjis(text, '=', first + 1);
        if (second == std::string::npos) return "a choice condition needs \"_name=option=N\"";
        if (!AllDigits(text.substr(second + 1))) return "a choice condition must end in the choice number";
        return "";
    }
    if (text.size() >= 2 && text[0] == '$' && (text[1] == 'V' || text[1] == 'F')) {
        size_t digits = DigitRun(text, 2);
        std::string_view n = text.substr(2, digits);
        // Tested before the range so that "$V05" gets its own message; IsSlotNumber would refuse
        // it too, but as out of range.
        if (n.size() > 1 && n[0] == '0') return "a flag or variable number is read by value: no leading zeros";
        if (!IsSlotNumber(n)) return "a flag or variable number must be 0 to 255";
        std::string_view rest = text.substr(2 + digits);
        // The two-character operators must come first: if "<" were tried before "<=", "$V5<=3"
        // would leave "=3", which is no number.
        size_t opLength = OperatorLength(rest, {"<=", ">=", "==", "<", ">"});
        if (opLength == 0) return "the comparison must be one of < <= > >= ==";
        if (!IsSignedNumber(rest.substr(opLength))) return "the comparison must end in a number";
        return "";
    }
    return "unknown condition (\"Else\", \"_name=option=N\", \"$Vn op v\" or \"$Fn op v\")";
}

std::string CheckFlagText(std::string_view text) {
    size_t f = FindSjis(text, 'F');
    if (f == std::string::npos) return "a flag text needs \"F<n>=<value>\"";
    // Only the first F counts: when no digits follow it, the text is refused even if a well-formed
    // "F3=1" comes later.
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
    // "V3+=2" leaves "+=2" here, so the operator takes two characters and the value is "2".
    // "V3=-5" works as well, because the minus belongs to the value.
    size_t opLength = OperatorLength(rest, {"+=", "-=", "=", "+", "-"});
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
    // A single "0" passes; "01009" does not.
    if (text.size() > 1 && text[0] == '0') return "a script number has no leading zeros";
    return "";
}

}  // namespace script_asm
