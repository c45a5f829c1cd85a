/*
 * Runs a loaded scenario script one opcode or one wait step per frame and keeps the state that the
 * opcode handlers share. ScriptMain is the frame's entry: while no wait is active it lets
 * ScriptStep fetch an opcode at pc and call its handler from OpcodeTable; with waitActive at 1 it
 * calls the handler that waitKind selects instead. Handlers communicate through ScenarioState and
 * read their operands through the bounded readers here. ScenarioInit must come before a script is
 * put in the buffer, because it empties the buffer and the state; ScriptBufferLoaded then sets the
 * length and the starting pc.
 */
#include "scenario/interpreter.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "runtime/settings.h"
#include "runtime/text_layer.h"
#include "scenario/loaders.h"
#include "scenario/motion.h"
#include "scenario/opcode_layouts.h"
#include "scenario/opcodes.h"

ScenarioStateRecord ScenarioState;
uint8_t ScriptBuffer[kScriptBufferSize + kScriptGuardBytes];
int32_t ScriptLength = 0;
int32_t ScriptHalted = 0;
char GotoTarget[256];
char LabelText[256];
char TypeBuffer[256];
int32_t TypeCharIndex = 0;

ScenarioCallTable ScenarioCalls{};

namespace {

// The position in this list is the opcode number, so the order must match ScriptOpcode. Entry 0 is
// empty because ScriptStep returns before dispatching opcode 0.
constexpr std::array<void (*)(), kOpcodeCount> kOpcodeHandlers = {{
    nullptr,          ScrSetScriptNo, ScrHalt,        ScrNop1,           ScrWait,          ScrLabel,
    ScrGoto,          ScrIf,          ScrLoadScript,  ScrNop2,           ScrRandom,        ScrMessage,
    ScrSelect,        ScrWindowOff,   ScrName,        ScrCharOn,         ScrCharOff,       ScrCharShakeX,
    ScrCharShakeY,    ScrEventOn,     ScrEventOff,    ScrBgChange,       ScrFlagExpr,      ScrFlagSet,
    ScrFlagClear,     ScrFlagToggle,  ScrFlagRangeClear, ScrVarExpr,     ScrFadeOut,       ScrFadeIn,
    ScrFadeWait,      ScrFlash,       ScrQuake,       ScrBgmPlay,        ScrBgmStop,       ScrSePlay,
    ScrRankVars,      ScrOpening,     ScrStaffRollStart, ScrAutoSave,    ScrCutInOn,       ScrCutInOff,
    ScrGameEnd,       ScrGoOmake,     ScrStaffRollEnd, ScrSystemSave,
}};

}  // namespace

// Each handler with the operand count of its layout.
constexpr std::array<OpcodeEntry, kOpcodeCount> OpcodeTable = [] {
    std::array<OpcodeEntry, kOpcodeCount> table{};
    for (size_t op = 0; op < table.size(); ++op) table[op] = {kOpcodeHandlers[op], kOpcodeLayouts[op].operandBytes};
    return table;
}();

constexpr std::array<void (*)(), kWaitHandlerCount> WaitHandlerTable = {{
    WaitTime, WaitMessage, WaitSelect, WaitCharOn, WaitCharOff, WaitCharShakeX, WaitCharShakeY, WaitEventOn,
    WaitEventOff, WaitBgChange, WaitFade, WaitFlash, WaitQuake, WaitCutInOn, WaitCutInOff, nullptr,
}};
// The wait table is positional too; reordering it or WaitKind without the other stops the build
// here.
static_assert(WaitHandlerTable[WaitKindTime] == WaitTime && WaitHandlerTable[WaitKindMessage] == WaitMessage &&
              WaitHandlerTable[WaitKindSelect] == WaitSelect && WaitHandlerTable[WaitKindCharOn] == WaitCharOn &&
              WaitHandlerTable[WaitKindCharOff] == WaitCharOff &&
              WaitHandlerTable[WaitKindCharShakeX] == WaitCharShakeX &&
              WaitHandlerTable[WaitKindCharShakeY] == WaitCharShakeY &&
              WaitHandlerTable[WaitKindEventOn] == WaitEventOn && WaitHandlerTable[WaitKindEventOff] == WaitEventOff &&
              WaitHandlerTable[WaitKindBgChange] == WaitBgChange && WaitHandlerTable[WaitKindFade] == WaitFade &&
              WaitHandlerTable[WaitKindFlash] == WaitFlash && WaitHandlerTable[WaitKindQuake] == WaitQuake &&
              WaitHandlerTable[WaitKindCutInOn] == WaitCutInOn && WaitHandlerTable[WaitKindCutInOff] == WaitCutInOff);

// --- the random generator ------------------------------------------------------

static uint32_t g_randomState = 1;

void CrtSrand(uint32_t seed) { g_randomState = seed; }

int32_t CrtRand() {
    // Unsigned arithmetic makes the state wrap modulo 2^32. From state 1 the new state is 2745024,
    // and its bits 16 to 30 give 41.
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int32_t>((g_randomState >> 16) & 0x7FFF);
}

// --- operand readers -----------------------------------------------------------

static inline uint8_t ByteAt(int64_t offset) {
    // The 64-bit offset lets callers add an index to a large int32_t without overflow. The limit
    // includes the guard bytes.
    if (offset < 0 || offset >= static_cast<int64_t>(sizeof(ScriptBuffer))) return 0;
    return ScriptBuffer[offset];
}

int32_t GetOpcode(int32_t offset) {
    // Read as signed, bytes 0x80 to 0xFF turn negative and give -1, as do 46 to 127.
    int32_t op = static_cast<int8_t>(ByteAt(offset));
    return op >= 0 && op < kOpcodeCount ? op : -1;
}

uint8_t GetByte(int32_t offset) { return ByteAt(offset); }

int16_t GetShort(int32_t offset) {
    // Low byte first: 34 12 gives 0x1234, and FF FF gives -1.
    return static_cast<int16_t>(ByteAt(offset) | (ByteAt(int64_t{offset} + 1) << 8));
}

int32_t GetLong(int32_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | ByteAt(int64_t{offset} + i);
    return static_cast<int32_t>(v);
}

int32_t GetBytes(int32_t source, void* destination, int32_t n) {
    // Only the low 16 bits count: 65537 copies one byte, while 40000 becomes negative and copies
    // nothing.
    int32_t count = static_cast<int16_t>(n);
    if (count <= 0) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i) out[i] = ByteAt(int64_t{source} + i);
    return count;
}

void GetTextField(int32_t source, int32_t width, char* destination, size_t destinationSize) {
    if (destinationSize == 0) return;
    std::memset(destination, 0, destinationSize);
    size_t n = width > 0 ? static_cast<size_t>(width) : 0;
    if (n > destinationSize - 1) n = destinationSize - 1;
    for (size_t i = 0; i < n; ++i) destination[i] = static_cast<char>(ByteAt(int64_t{source} + int64_t(i)));
}

// --- flags and variables -------------------------------------------------------

int32_t ScriptFlag(int32_t n) {
    if (n < 0 || n > 255) return 0;
    // Eight flags to a byte, lowest bit first: flag 10 is bit 2 of byte 1.
    return (ScenarioState.flags[n >> 3] >> (n & 7)) & 1;
}

void SetScriptFlag(int32_t n, int32_t on) {
    if (n < 0 || n > 255) return;
    uint8_t bit = static_cast<uint8_t>(1u << (n & 7));
    if (on) {
        ScenarioState.flags[n >> 3] |= bit;
    } else {
        ScenarioState.flags[n >> 3] &= static_cast<uint8_t>(~bit);
    }
}

int32_t ScriptVar(int32_t n) { return n >= 0 && n <= 255 ? ScenarioState.vars[n] : 0; }

void SetScriptVar(int32_t n, int32_t value) {
    if (n >= 0 && n <= 255) ScenarioState.vars[n] = value;
}

// --- loading -------------------------------------------------------------------

void ScriptBufferLoaded(int32_t size) {
    ScriptLength = size < 0 ? 0 : (size > kScriptBufferSize ? kScriptBufferSize : size);
    ScenarioState.pc = kScriptHeaderSize;
    BuildLabelTable();
}

void SetScriptBytes(const void* bytes, size_t size) {
    // Clearing first keeps the tail of a longer previous script from staying behind a shorter one.
    // It also means bytes must not point into ScriptBuffer.
    PlatformZeroReleasing(ScriptBuffer, sizeof(ScriptBuffer));
    if (size > static_cast<size_t>(kScriptBufferSize)) size = kScriptBufferSize;
    if (size > 0) std::memcpy(ScriptBuffer, bytes, size);
    ScriptBufferLoaded(static_cast<int32_t>(size));
}

// --- the interpreter -----------------------------------------------------------

void ScenarioInit() {
    CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
    ResetAllTextLayers();
    // A load or replay during the staff roll must not leave the player's
    // effects setting forced on.
    if (StaffRollRunning) {
        SettingsBlock.effectsOn = SavedEffectsOn;
        StaffRollRunning = 0;
    }
    // This zeroes pc and the wait fields as well, so the nonzero defaults below have to be set
    // after it. With ScriptLength 0, ScriptStep does nothing until a script is loaded.
    std::memset(&ScenarioState, 0, sizeof(ScenarioState));
    std::memset(GotoTarget, 0, sizeof(GotoTarget));
    PlatformZeroReleasing(ScriptBuffer, sizeof(ScriptBuffer));
    ScriptLength = 0;
    ClearLabelTable();
    for (int i = 0; i < 8; ++i) ScenarioState.voiceOn[i] = static_cast<int32_t>(SettingsBlock.charaVoiceOn[i]);
    ScenarioState.tintKind = 1;
    ScenarioState.fadeType = 1;
    TypeCharIndex = 0;
    ScriptHalted = 0;
}

std::array<uint32_t, kOpcodeCount> OpcodeRunCount{};

void ScriptStep() {
    ScenarioStateRecord& s = ScenarioState;
    // At or past the script's end (or before the buffer) there is nothing to run.
    if (s.pc < 0 || s.pc >= ScriptLength) return;
    int32_t op = GetOpcode(s.pc);
    s.opPc = s.pc;
    s.pc += 1;
    s.opcode = op;
    // Opcode 0 and invalid bytes use up one byte and the frame's step, with no operands skipped.
    if (op <= 0) return;
    ++OpcodeRunCount[op];
    if (OpcodeTable[op].handler) OpcodeTable[op].handler();
    // During the handler pc points at the first operand byte; the operands are skipped only
    // afterwards. An opcode at 32 with 4 operand bytes runs with pc 33 and leaves 37. The count
    // comes from s.opcode, not op, so a handler that moves pc still gets it added unless it leaves
    // an out-of-range opcode such as -1.
    if (s.opcode >= 0 && s.opcode < kOpcodeCount) s.pc += static_cast<int32_t>(OpcodeTable[s.opcode].operandBytes);
}

void ScriptWaitProc() {
    int32_t kind = ScenarioState.waitKind;
    // WaitKindChoiceDecided (-1) and the empty entry 15 both end here, and the next opcode runs in
    // the following frame.
    if (kind < 0 || kind >= kWaitHandlerCount || WaitHandlerTable[kind] == nullptr) {
        // No handler could ever end this wait.
        ScenarioState.waitActive = 0;
        return;
    }
    WaitHandlerTable[kind]();
}

void ScriptMain() {
    if (ScenarioState.waitActive == 0) {
        // A wait started by this opcode gets its first step in the next frame. Any waitActive
        // other than 0 or 1 holds the script while the updates below go on.
        ScriptStep();
    } else if (ScenarioState.waitActive == 1) {
        ScriptWaitProc();
    }
    UpdateSpriteMove();
    UpdateCharMove();
    UpdateCharSwayX();
    UpdateCharSwayY();
    UpdateCharTweenA();
    UpdateCharTweenB();
    UpdateBgMove();
}
