// The scenario interpreter: the loaded script, the interpreter's state block,
// the per-frame loop and the two dispatch tables.
//
// A script file is a 32-byte header nothing reads, then the opcode stream from
// byte 32: each opcode byte is followed by exactly the operand bytes its table
// entry gives (the conditional block carries its own lengths).  Integers are
// little-endian and unaligned; texts are fixed-width Shift-JIS, NUL-padded.
//
// Positions in the script are byte offsets into ScriptBuffer, never pointers:
// a script is outside input, so every read is bounded and a position a handler
// sets is checked by the next step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kScriptBufferSize = 1048576;
// Zeros after the buffer that nothing writes: an operand read that starts near
// the end of a full buffer still reads inside the array.
constexpr int32_t kScriptGuardBytes = 1024;
constexpr int32_t kScriptHeaderSize = 32;
constexpr int32_t kOpcodeCount = 46;      // 0 to 45
constexpr int32_t kWaitHandlerCount = 16;  // 15 handlers and one empty entry
// Conditional blocks nested deeper than this are skipped, not entered.
constexpr int kMaxIfDepth = 16;

enum MessageMode : int32_t { MsgNormal = 0, MsgSkip = 1, MsgAuto = 2, MsgStaffRoll = 4 };

// The entries of WaitHandlerTable: ScenarioState.waitKind while waitActive
// is 1 (WaitKindChoiceDecided once a choice has been decided).
enum WaitKind : int32_t {
    WaitKindChoiceDecided = -1,
    WaitKindTime = 0,
    WaitKindMessage = 1,
    WaitKindSelect = 2,
    WaitKindCharOn = 3,
    WaitKindCharOff = 4,
    WaitKindCharShakeX = 5,
    WaitKindCharShakeY = 6,
    WaitKindEventOn = 7,
    WaitKindEventOff = 8,
    WaitKindBgChange = 9,
    WaitKindFade = 10,
    WaitKindFlash = 11,
    WaitKindQuake = 12,
    WaitKindCutInOn = 13,
    WaitKindCutInOff = 14,
};

struct ScenarioStateRecord {
    int32_t pc;    // offset of the next byte to execute
    int32_t opPc;  // offset of the opcode byte being executed
    char scriptName[256];
    char voiceText[256];
    int32_t opcode;
    int32_t ifClause;
    int32_t waitKind;
    int32_t waitActive;
    uint32_t lastTime;
    uint32_t waitStart;
    int32_t waitLength;
    int32_t randomResult;
    int32_t scriptNo;
    char conditions[8][32];
    int32_t effectBusy;
    int32_t messageMode;
    int32_t windowClosed;
    int32_t nameHidden;
    int32_t autoArmed;
    int32_t messageComplete;
    char lines[4][256];
    char speakerName[16];
    char choiceText[5][256];
    uint8_t choiceHiddenMask;
    int32_t messageNo;
    int32_t typeLine;
    char charImage[2][256];
    char charMask[2][256];
    int32_t charClearPending;
    int32_t charFadeInPending;
    int32_t charOffPosition;
    int32_t charOffSprite;
    int32_t charOnSprite;
    int32_t charOnNextSprite;
    int32_t swaySprite;
    int32_t charPos[2];
    int32_t charReplacePending;
    int32_t charReplaceStartX;
    int32_t charReplaceStartY;
    int32_t charReplaceTargetX;
    int32_t charReplaceTargetY;
    int32_t charReplaceKind;
    int32_t charReplaceFrames;
    int32_t charReplaceEasing;
    char cutInPicture[256];
    char cutInMask[256];
    int32_t choiceByKeyboard;
    int32_t choiceColor[5];
    int32_t choiceResult;
    int32_t choiceCount;
    int32_t choiceTiles;
    int32_t choiceHover;
    int32_t choiceId;
    uint8_t choiceHistory[200];
    int32_t fadeType;
    int32_t bgMoveUnsynced;
    int32_t eventInUnsynced;
    int32_t eventOutUnsynced;
    char bgName[256];
    char bgIncoming[256];
    int32_t bgSprite;
    int32_t eventMaskMark;
    char eventName[256];
    char eventIncoming[256];
    int32_t eventSprite;
    int32_t flashFrame;
    int32_t flashFrames;
    int16_t quakeDx;
    int16_t quakeDy;
    int16_t quakeFrames;
    int16_t quakeFrame;
    int16_t quakePeriod;
    char bgmName[256];
    int32_t voiceOn[8];
    int32_t fadeActive;
    int32_t tintKind;
    int32_t vars[256];
    uint8_t flags[32];
};

extern ScenarioStateRecord ScenarioState;

// The loaded script and the bytes of it that were read (0: none).
extern uint8_t ScriptBuffer[kScriptBufferSize + kScriptGuardBytes];
extern int32_t ScriptLength;
extern int32_t ScriptHalted;
extern char GotoTarget[256];
extern char LabelText[256];
extern char TypeBuffer[256];
extern int32_t TypeCharIndex;

struct OpcodeEntry {
    void (*handler)();
    uint32_t operandBytes;
};
extern const std::array<OpcodeEntry, kOpcodeCount> OpcodeTable;
// How many times each opcode has run since the program started (a walk's
// driver reports it to show that a play-through reached every opcode).
extern std::array<uint32_t, kOpcodeCount> OpcodeRunCount;
extern const std::array<void (*)(), kWaitHandlerCount> WaitHandlerTable;

// Opcode numbers of the stream.
enum ScriptOpcode : int32_t {
    OpScriptNo = 1, OpHalt, OpNop1, OpWait, OpLabel, OpGoto, OpIf, OpLoadScript, OpNop2, OpRandom,
    OpMessage, OpSelect, OpWindowOff, OpName, OpCharOn, OpCharOff, OpCharShakeX, OpCharShakeY, OpEventOn,
    OpEventOff, OpBgChange, OpFlagExpr, OpFlagSet, OpFlagClear, OpFlagToggle, OpFlagRangeClear, OpVarExpr,
    OpFadeOut, OpFadeIn, OpFadeWait, OpFlash, OpQuake, OpBgmPlay, OpBgmStop, OpSePlay, OpRankVars, OpOpening,
    OpStaffRollStart, OpAutoSave, OpCutInOn, OpCutInOff, OpGameEnd, OpGoOmake, OpStaffRollEnd, OpSystemSave,
};

// Resets the interpreter for a new game, a load or a scene replay.
void ScenarioInit();
// One frame: one opcode, or one step of the running wait; then the tweens.
void ScriptMain();
void ScriptStep();
void ScriptWaitProc();

// What a script load leaves: LoadScript zeroes ScriptBuffer, reads the member
// into it and then calls this with the bytes read (0 when nothing was read).
// Execution continues at byte 32.
void ScriptBufferLoaded(int32_t size);
// Puts a whole script file (header included) into the buffer, as a load does.
void SetScriptBytes(const void* bytes, size_t size);

// The loaded script's labels, found once per load the way a goto's scan
// from byte 32 finds them (conditional blocks skipped whole, so a label in a
// body is never found): a goto looks its target up here instead of scanning
// the script again.  ScriptBufferLoaded builds it; ClearLabelTable empties it
// with the buffer.
void BuildLabelTable();
void ClearLabelTable();
// Offset of the opcode byte of the first label from the script's start whose
// ":" + name equals target, or -1 when there is none.
int32_t FindLabel(const char* target);

// Operand readers.  Offsets outside the buffer read as zero.
int32_t GetOpcode(int32_t offset);  // 0 to 45, or -1
uint8_t GetByte(int32_t offset);
int16_t GetShort(int32_t offset);
int32_t GetLong(int32_t offset);
// Copies n bytes (n read as a signed 16-bit number; nothing when not positive)
// without a terminator; returns the number copied.
int32_t GetBytes(int32_t source, void* destination, int32_t n);
// A text field of the given width as a terminated copy: destination receives
// at most destinationSize - 1 bytes and is zero-filled behind them.  A field
// that fills its width has no NUL of its own, so only a destination of at
// least width + 1 bytes holds every field whole.
void GetTextField(int32_t source, int32_t width, char* destination, size_t destinationSize);

// A text field read whole: its bytes and a terminator behind them.
template <int32_t Width>
struct FieldText {
    char text[Width + 1];
};
template <int32_t Width>
FieldText<Width> ReadTextField(int32_t source) {
    FieldText<Width> f;
    GetTextField(source, Width, f.text, sizeof f.text);
    return f;
}

// Flags and variables; numbers outside 0 to 255 read as 0 and write nothing.
int32_t ScriptFlag(int32_t n);
void SetScriptFlag(int32_t n, int32_t on);
int32_t ScriptVar(int32_t n);
void SetScriptVar(int32_t n, int32_t value);

// The C runtime's random generator: state * 214013 + 2531011, result the
// bits 16 to 30 of the state.
void CrtSrand(uint32_t seed);
int32_t CrtRand();

// The kinds of save file: a slot of the save list, an automatic save (a
// choice, opcode 39), the quick save.
enum SaveKind : int32_t { SaveKindManual = 0, SaveKindAuto = 1, SaveKindQuick = 2 };

// Where the interpreter calls out to load a script and to write saves and the
// settings: the save files belong to the screens, which InstallGameHooks puts
// here at start-up (a test or the fuzzer may stand in for the files).  An
// entry left null does nothing.
struct ScenarioCallTable {
    int32_t (*loadScript)(const char* name);
    int32_t (*saveGameData)(int32_t withThumbnail, int32_t kind, int32_t slot, void* record);
    int (*saveSystemData)();
};
extern ScenarioCallTable ScenarioCalls;
