// The opcodes that steer the scenario: script numbers, halting, timed waits,
// labels and gotos, the conditional block, loading another script, random
// numbers, flags and variables, the ranking of five variables, the staff roll,
// saves, and leaving the story for the slideshow, the logo or the extras.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/picture_loader.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"
#include "scenario/picture_names.h"
#include "scenario/sjis_text.h"

StaffRollTimerRecord StaffRollTimer;
uint32_t SavedEffectsOn = 0;
int32_t StaffRollRunning = 0;

constexpr int kMaxClauses = 8;

static ScenarioStateRecord& S = ScenarioState;

static int32_t OperandBytes(int32_t op) {
    return op >= 0 && op < kOpcodeCount ? static_cast<int32_t>(OpcodeTable[op].operandBytes) : 0;
}

// --- pictures, strips and fades the opcodes use ---------------------------------

// The strip's horizontal movement, which the in-game screen animates.
static void SetStaffRollMotion(int32_t sprite, double startX, double targetX) {
    Sprites[sprite].moveStartX = startX;
    Sprites[sprite].moveTargetX = targetX;
}

// The strip picture: the title archive's staff-roll row into slot 0 at (0, 700).
static void LoadStaffRollStrip() {
    if (!TitleIndex.entries || TitleIndex.count <= TitleStaffStrips) return;
    const ArchiveIndexEntry& e = TitleIndex.entries[TitleStaffStrips];
    LoadBmpArchiveAt(0, kTitleArchive, 0, 700, e.offset, e.size);
}

// The fade that leaves the story (white to the logo, black to the extras),
// drawn over everything.
static void StartLeavingFade(bool white, int32_t frames) {
    if (white) FadeOutWhite(frames, 0, 0);
    else FadeOutBlack(frames, 0, 0);
    FadeState.drawSlot = 1057;
}

// --- waits, labels, gotos --------------------------------------------------------

void ScrSetScriptNo() {
    S.scriptNo = GetLong(S.pc);
    std::snprintf(S.scriptName, sizeof(S.scriptName), "SCRIPT/sc%d.bin", S.scriptNo);
}

void ScrHalt() { ScriptHalted = 1; }
void ScrNop1() {}
void ScrNop2() {}
void ScrLabel() {}

void ScrWait() {
    S.lastTime = 0;
    S.waitStart = TimeGetTime();
    S.waitLength = GetShort(S.pc);
    S.waitActive = 1;
    S.waitKind = WaitKindTime;
}

void WaitTime() {
    uint32_t now = TimeGetTime();
    S.lastTime = now;
    if (static_cast<int32_t>(now - S.waitStart) >= S.waitLength) S.waitActive = 0;
}

// --- the label table ---------------------------------------------------------

// A label takes 34 bytes from byte 32 on, so a full buffer holds at most this many.
constexpr int32_t kMaxLabels = (kScriptBufferSize - kScriptHeaderSize) / 34 + 1;
// Opcode offsets of the labels the scan finds, ordered by name and, among
// equal names, by position, so the first of a name is the one a scan meets first.
static int32_t g_labels[kMaxLabels];
static int32_t g_labelCount = 0;

// The two names compared as the C strings a 32-byte field holds.
static int CompareLabelNames(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 32; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
    }
    return 0;
}

// The name field of the label whose opcode byte is at offset: inside the
// buffer and its zeroed guard, as offset lies before the script's end.
static const uint8_t* LabelName(int32_t offset) { return ScriptBuffer + offset + 1; }

void ClearLabelTable() { g_labelCount = 0; }

void BuildLabelTable() {
    g_labelCount = 0;
    int64_t pos = kScriptHeaderSize;
    while (pos < ScriptLength) {
        int32_t op = GetOpcode(static_cast<int32_t>(pos));
        if (op <= 0) {
            pos += 1;
        } else if (op == OpIf) {
            // A block is skipped whole: labels inside bodies are never found.
            // Widened first: a length of 0xFFFFFFFF must not wrap to a step of 0.
            pos += 1 + static_cast<int64_t>(static_cast<uint32_t>(GetLong(static_cast<int32_t>(pos + 1))));
        } else {
            if (op == OpLabel && g_labelCount < kMaxLabels) g_labels[g_labelCount++] = static_cast<int32_t>(pos);
            pos += 1 + OperandBytes(op);
        }
    }
    std::sort(g_labels, g_labels + g_labelCount, [](int32_t a, int32_t b) {
        int c = CompareLabelNames(LabelName(a), LabelName(b));
        return c != 0 ? c < 0 : a < b;
    });
}

int32_t FindLabel(const char* target) {
    // A label matches when ":" + its name equals the target: a target without
    // the colon, or longer than a name can be, matches none.
    if (!target || target[0] != ':') return -1;
    const char* name = target + 1;
    size_t length = std::strlen(name);
    if (length > 32) return -1;
    uint8_t key[33] = {};
    std::memcpy(key, name, length);
    const int32_t* first = std::lower_bound(g_labels, g_labels + g_labelCount, 0, [&](int32_t label, int) {
        return CompareLabelNames(LabelName(label), key) < 0;
    });
    if (first == g_labels + g_labelCount || CompareLabelNames(LabelName(*first), key) != 0) return -1;
    return *first;
}

void ScrGoto() {
    GetTextField(S.pc, 32, GotoTarget, sizeof(GotoTarget));
    int32_t label = FindLabel(GotoTarget);
    // No such label: the goto does nothing.
    if (label < 0) return;
    LabelText[0] = ':';
    GetTextField(label + 1, 32, LabelText + 1, sizeof(LabelText) - 1);
    S.pc = label + 1;
    S.opcode = OpLabel;
}

// --- the conditional block -----------------------------------------------------

// Reads the comparison operator at p: 1 "<", 2 "<=", 3 ">", 4 ">=", 5 "==";
// 0 when there is none of them.
static int ReadOperator(const char* p, const char** after) {
    if (p[0] == '<' && p[1] == '=') { *after = p + 2; return 2; }
    if (p[0] == '>' && p[1] == '=') { *after = p + 2; return 4; }
    if (p[0] == '=' && p[1] == '=') { *after = p + 2; return 5; }
    if (p[0] == '<') { *after = p + 1; return 1; }
    if (p[0] == '>') { *after = p + 1; return 3; }
    *after = p;
    return 0;
}

// The operator of a "$" form stands after as many characters as n's value has
// digits (one up to 9, two up to 99, else three).
static int DigitsByValue(int32_t n) { return n <= 9 ? 1 : (n <= 99 ? 2 : 3); }

// 1 true, 0 false, -1 a text that ends the block.
static int EvaluateCondition(const char* text) {
    if (text[0] == '_') {
        const char* first = StrChrSjis(text, '=');
        if (!first) return 0;
        const char* second = StrChrSjis(first + 1, '=');
        if (!second) return 0;
        return S.choiceResult == ParseDecimal(second + 1) ? 1 : 0;
    }
    if (text[0] == '$') {
        if (text[1] == '\0') return 0;
        int32_t n = ParseDecimal(text + 2);
        if (std::strlen(text + 2) < static_cast<size_t>(DigitsByValue(n))) return 0;
        const char* op = text + 2 + DigitsByValue(n);
        const char* valueText;
        int kind = ReadOperator(op, &valueText);
        if (text[1] != 'V' && kind == 0 && *op != '\0') {
            // A flag test reads its operator without using it, so any
            // operator will do ("$F7=1"): one character and an optional "=".
            valueText = op + 1;
            if (*valueText == '=') ++valueText;
            kind = 5;
        }
        if (kind == 0) return 0;
        int32_t v = ParseDecimal(valueText);
        if (text[1] == 'V') {
            int32_t x = ScriptVar(n);
            switch (kind) {
                case 1: return x < v;
                case 2: return x <= v;
                case 3: return x > v;
                case 4: return x >= v;
                default: return x == v;
            }
        }
        int32_t set = ScriptFlag(n);
        return (set && v != 0) || (!set && v == 0) ? 1 : 0;
    }
    if (std::strcmp(text, "Else") == 0) return 1;
    return -1;
}

// Runs the block whose total-length field is at pc.  Sets *left when a goto or
// a script load inside it leaves every enclosing block.
static void RunIfBlock(int depth, bool* left) {
    S.ifClause = -1;
    int64_t field = S.pc;
    int64_t end = field + static_cast<uint32_t>(GetLong(S.pc));
    // A block that claims to run past the script is broken: none of its
    // bodies runs, and execution goes on at the script's end.
    bool broken = end > ScriptLength;
    if (broken) end = ScriptLength;
    if (!broken && depth < kMaxIfDepth) {
        int64_t clause = field + 4;
        for (int k = 0; k < kMaxClauses && clause < end; ++k) {
            // A condition that fills its 32 bytes has no NUL: it is tested
            // from a copy one byte longer than the state's own field.
            FieldText<32> condition = ReadTextField<32>(static_cast<int32_t>(clause));
            std::memcpy(S.conditions[k], condition.text, sizeof(S.conditions[k]));
            uint32_t length = static_cast<uint32_t>(GetLong(static_cast<int32_t>(clause + 33)));
            int64_t bodyStart = clause + 37;
            int64_t bodyEnd = clause + 33 + length;
            int result = EvaluateCondition(condition.text);
            if (result < 0) break;
            if (result == 1) {
                // A broken length leaves the body empty rather than running
                // bytes outside the block.
                if (length >= 4 && bodyEnd <= end) {
                    S.pc = static_cast<int32_t>(bodyStart);
                    while (S.pc < bodyEnd) {
                        int32_t op = GetOpcode(S.pc);
                        S.opcode = op;
                        S.pc += 1;
                        if (op <= 0) continue;
                        // A body's instructions run as any others do.
                        ++OpcodeRunCount[op];
                        if (op == OpIf) {
                            RunIfBlock(depth + 1, left);
                            if (*left) return;
                            continue;
                        }
                        if (OpcodeTable[op].handler) OpcodeTable[op].handler();
                        // A goto that found its label (it leaves opcode 5) and
                        // every script load leave the block at once.
                        if ((op == OpGoto && S.opcode == OpLabel) || op == OpLoadScript) {
                            *left = true;
                            return;
                        }
                        S.pc += OperandBytes(S.opcode);
                    }
                }
                break;
            }
            clause = bodyEnd;
        }
    }
    S.pc = static_cast<int32_t>(end);
    S.opcode = OpIf;
}

void ScrIf() {
    bool left = false;
    RunIfBlock(0, &left);
}

// --- loading another script ----------------------------------------------------

void ScrLoadScript() {
    // The operand lives in the buffer the load clears: copy it first.
    char text[40];
    GetTextField(S.pc, 32, text, sizeof(text));
    char number[40];
    if (text[0] == '$') {
        std::snprintf(number, sizeof(number), "%d", ScriptVar(ParseDecimal(text + 2)));
    } else {
        std::memcpy(number, text, sizeof(number));
    }
    std::snprintf(S.scriptName, sizeof(S.scriptName), "SCRIPT/sc%s.bin", number);
    ScriptLength = 0;
    ClearLabelTable();
    if (ScenarioCalls.loadScript) ScenarioCalls.loadScript(S.scriptName);
    S.pc = kScriptHeaderSize;
    S.opcode = OpLoadScript;
}

// --- random numbers, flags, variables --------------------------------------------

void ScrRandom() {
    int32_t low = GetShort(S.pc);
    int32_t high = GetShort(S.pc + 2);
    // No draw could succeed: leave the result as it was.
    if (high <= 0 || low >= high) return;
    int32_t r;
    do {
        r = CrtRand() % high;
    } while (r < low);
    S.randomResult = r;
}

void ScrFlagExpr() {
    char text[32];
    GetTextField(S.pc, 24, text, sizeof(text));
    const char* f = StrChrSjis(text, 'F');
    if (!f) return;
    int32_t n = ParseDecimal(f + 1);
    const char* eq = StrChrSjis(f + 1, '=');
    if (!eq) return;
    SetScriptFlag(n, ParseDecimal(eq + 1) == 1);
}

void ScrFlagSet() { SetScriptFlag(GetShort(S.pc), 1); }
void ScrFlagClear() { SetScriptFlag(GetShort(S.pc), 0); }
void ScrFlagToggle() {
    int32_t n = GetShort(S.pc);
    SetScriptFlag(n, !ScriptFlag(n));
}

void ScrFlagRangeClear() {
    int32_t first = GetShort(S.pc);
    int32_t end = GetShort(S.pc + 2);
    if (first < 0) first = 0;
    if (end > 256) end = 256;
    for (int32_t n = first; n < end; ++n) SetScriptFlag(n, 0);
}

void ScrVarExpr() {
    char text[32];
    GetTextField(S.pc, 24, text, sizeof(text));
    const char* v = StrChrSjis(text, 'V');
    if (!v) return;
    const char* op;
    int32_t n = ParseDecimal(v + 1, &op);
    if (op == v + 1) return;  // no number
    uint32_t current = static_cast<uint32_t>(ScriptVar(n));
    if (op[0] == '+') {
        const char* value = op[1] == '=' ? op + 2 : op + 1;
        SetScriptVar(n, static_cast<int32_t>(current + static_cast<uint32_t>(ParseDecimal(value))));
    } else if (op[0] == '-') {
        const char* value = op[1] == '=' ? op + 2 : op + 1;
        SetScriptVar(n, static_cast<int32_t>(current - static_cast<uint32_t>(ParseDecimal(value))));
    } else {
        // "=" and any other character, the end of the text too, assign the
        // value that starts after it (the field's zero padding reads 0).
        SetScriptVar(n, ParseDecimal(op + 1));
    }
}

void ScrRankVars() {
    const int32_t* v = &S.vars[11];
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (v[i] > v[best]) best = i;
    int second = -1;
    for (int i = 0; i < 5; ++i) {
        if (i == best) continue;
        if (second < 0 || v[i] > v[second]) second = i;
    }
    S.vars[7] = best + 1;
    S.vars[8] = second + 1;
}

// --- leaving the story -----------------------------------------------------------

void ScrOpening() { GameState = StateOpeningInit; }

void ScrGameEnd() {
    GameState = StateLogoInit;
    StartLeavingFade(true, 1000 / GetFrameTimeMs(DrawFps));
}

void ScrGoOmake() {
    GameState = StateOmakeInit;
    StartLeavingFade(false, 1000 / GetFrameTimeMs(DrawFps));
}

// --- the staff roll --------------------------------------------------------------

uint32_t PlayerEffectsOn() { return StaffRollRunning ? SavedEffectsOn : SettingsBlock.effectsOn; }

void ScrStaffRollStart() {
    LoadStaffRollStrip();
    S.messageMode = MsgStaffRoll;
    constexpr int32_t top = kStaffRollTopSprite, bottom = kStaffRollBottomSprite;
    SetCell(kStaffRollBottomCell, 0, 0, 700, 840, 44);
    SetCellPivot(kStaffRollTopCell, 0, 0, 700, 840, 44, 840, 0);
    SetSprite(top, 0x13, 0, 0, -20, 34, kStaffRollTopCell);
    SetSprite(top + 1, 0x13, 0, 0, -840, 34, kStaffRollTopCell);
    SetSprite(bottom, 0x13, 0, 0, 820, 544, kStaffRollBottomCell);
    SetSprite(bottom + 1, 0x13, 0, 0, 1660, 544, kStaffRollBottomCell);
    SetStaffRollMotion(top, -20, 1660);
    SetStaffRollMotion(top + 1, -840, 820);
    SetStaffRollMotion(bottom, 820, -840);
    SetStaffRollMotion(bottom + 1, 1660, -20);
    StaffRollTimer = {};
    StaffRollTimer.legLength = 20000;
    StaffRollTimer.startTime = TimeGetTime();
    // A second start must not take the forced value for the player's own.
    if (!StaffRollRunning) SavedEffectsOn = SettingsBlock.effectsOn;
    StaffRollRunning = 1;
    SettingsBlock.effectsOn = 1;
}

void ScrStaffRollEnd() {
    S.messageMode = MsgNormal;
    // Without a running roll there is no saved setting to bring back.
    if (StaffRollRunning) SettingsBlock.effectsOn = SavedEffectsOn;
    StaffRollRunning = 0;
    for (int32_t i = 0; i < kStaffRollSpriteCount; ++i) ClearSprite(kStaffRollTopSprite + i);
}

// --- saves -----------------------------------------------------------------------

void WriteAutoSave() {
    ForgetHiddenPictures();
    if (ScenarioCalls.saveGameData) ScenarioCalls.saveGameData(1, SaveKindAuto, 0, nullptr);
}

void ScrAutoSave() { WriteAutoSave(); }

void ScrSystemSave() {
    if (ScenarioCalls.saveSystemData) ScenarioCalls.saveSystemData();
}
