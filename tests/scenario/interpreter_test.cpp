/*
 * Checks the script interpreter itself: how far each instruction moves the read position, how
 * waits hold the script up, and how reads behave at the edges of the buffer. Scripts are assembled
 * from text or written as raw bytes, then run with ScriptStep, ScriptMain or RunFrames, and the
 * results are read from ScenarioState and the script flags. Time comes from a fake clock, so waits
 * are tested to the millisecond. The last tests compare the random generator with its formula and
 * the interpreter's opcode table with the assembler's.
 */
#include "scenario/interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scenario/opcode_layouts.h"
#include "scenario/opcodes.h"
#include "screens/sys_data.h"
#include "tests/support/script_fixture.h"
#include "tools/kit/script_asm.h"

namespace {

// Clock and recorders are installed once the headless platform is up and removed in reverse order.
// The closing ScenarioInit matters because script state is global and would otherwise reach the
// next test.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        InstallFakeClock();
        InstallRecorders();
    }
    void TearDown() override {
        RemoveRecorders();
        RemoveFakeClock();
        ScenarioInit();
    }
};

// The size counts the opcode byte as well as the operands: FlagSet is 3, one byte of opcode and
// two for the flag number.
struct StepCase {
    const char* source;  // one instruction
    int size;            // its bytes in the stream, opcode included
};

// Every opcode but the conditional block and the script load, with the
// operands it needs to assemble; sizes written out, not taken from a table.
const StepCase kStepCases[] = {
    {"ScriptNo number=7", 5},
    {"Halt", 2},
    {"Nop1", 2},
    {"Wait ms=10", 3},
    {"Label name=\"a\"", 34},
    {"Nop2", 3},
    {"Random low=0 high=3", 5},
    {"Message no=1 voice=\"NO\" line1=\"x\"", 271},
    {"Select id=1 count=2 text1=\"a\" text2=\"b\"", 401},
    {"WindowOff", 2},
    {"Name name=\"n\"", 25},
    {"CharOn name=\"ch11101\" position=\"BU_C\"", 59},
    {"CharOff position=\"BU_C\"", 51},
    {"CharShakeX position=\"BU_C\"", 77},
    {"CharShakeY position=\"BU_C\"", 77},
    {"EventOn name=\"ev0001\"", 39},
    {"EventOff", 27},
    {"BgChange name=\"bg001a\"", 35},
    {"FlagExpr text=\"F1=1\"", 25},
    {"FlagSet flag=1", 3},
    {"FlagClear flag=1", 3},
    {"FlagToggle flag=1", 3},
    {"FlagRangeClear first=0 end=4", 5},
    {"VarExpr text=\"V1=1\"", 25},
    {"FadeOut direction=\"EF_FADE\"", 29},
    {"FadeIn direction=\"EF_FADE\"", 27},
    {"FadeWait", 2},
    {"Flash color=7 ms=100", 5},
    {"Quake dx=4 dy=4 ms=100 swings=2", 9},
    {"BgmPlay name=\"001\" loop=1", 35},
    {"BgmStop", 2},
    {"SePlay name=\"se001\"", 33},
    {"RankVars", 2},
    {"Opening", 2},
    {"StaffRollStart", 1},
    {"AutoSave", 1},
    {"CutInOn name=\"0001\"", 35},
    {"CutInOff", 27},
    {"GameEnd", 2},
    {"GoOmake", 2},
    {"StaffRollEnd", 1},
    {"SystemSave", 1},
};

TEST_F(InterpreterTest, EachOpcodeAdvancesByItsSize) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(c.source);
        std::vector<uint8_t> bytes = LoadTestScript(c.source);
        // Checks the assembler first, so that a wrong length there is not mistaken for a wrong
        // step in the interpreter. Because it is an ASSERT, the first mismatch ends the whole
        // loop.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(kScriptHeaderSize + c.size));
        ScriptStep();
        // opPc keeps the start of the instruction just run, while pc already points to the one
        // after it.
        EXPECT_EQ(ScenarioState.opPc, kScriptHeaderSize);
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + c.size);
    }
}

TEST_F(InterpreterTest, GotoLandsAfterItsLabel) {
    LoadTestScript("Goto label=\"x\"\nNop1\nLabel name=\"x\"\nNop2");
    ScriptStep();
    // Goto takes 34 bytes, Nop1 2 and Label 34, so with the 32-byte header pc becomes 102. That is
    // the start of Nop2: both Nop1 and the label itself are skipped.
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 34 + 2 + 34);
}

TEST_F(InterpreterTest, LoadScriptContinuesAtByte32) {
    LoadTestScript("Nop1\nLoadScript script=\"2010\"");
    RunFrames(2);
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize);
    // The opcode still being LoadScript shows that nothing from the new script has run yet; the
    // position was only reset to the first byte behind the header.
    EXPECT_EQ(ScenarioState.opcode, OpLoadScript);
    ASSERT_EQ(Recorded.loads.size(), 1u);
    EXPECT_EQ(Recorded.loads[0], "SCRIPT/sc2010.bin");
}

TEST_F(InterpreterTest, NoOpBytesAdvanceOneByte) {
    // 46 is the first value above the highest opcode, while 0x80 and 0xFF are negative when read
    // as signed bytes. The byte is placed twice to show that each takes a frame of its own, and
    // the FlagSet behind them shows that the stream is still in step.
    for (uint8_t b : {uint8_t{0}, uint8_t{46}, uint8_t{0x80}, uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(b));
        std::vector<uint8_t> file(kScriptHeaderSize, 0);
        file.push_back(b);
        file.push_back(b);
        file.push_back(OpFlagSet);
        file.push_back(3);
        file.push_back(0);
        ScenarioInit();
        SetScriptBytes(file.data(), file.size());
        ScriptMain();
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 1);
        ScriptMain();
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 2);
        EXPECT_EQ(ScriptFlag(3), 0);
        ScriptMain();
        EXPECT_EQ(ScriptFlag(3), 1);
    }
}

TEST_F(InterpreterTest, WaitHandlerRunsFromTheNextFrame) {
    LoadTestScript("Wait ms=100\nFlagSet flag=1");
    uint32_t start = FakeNow();
    ScriptMain();  // the wait opcode itself
    EXPECT_EQ(ScenarioState.waitActive, 1);
    EXPECT_EQ(ScenarioState.waitStart, start);
    EXPECT_EQ(ScenarioState.lastTime, 0u);  // the handler has not run yet

    // One millisecond short of the length the wait must hold, and at exactly 100 it must end, so
    // the comparison is "at least", not "more than".
    SetFakeTime(start + 99);
    ScriptMain();
    EXPECT_EQ(ScenarioState.lastTime, start + 99);
    EXPECT_EQ(ScenarioState.waitActive, 1);

    SetFakeTime(start + 100);
    ScriptMain();  // the handler ends the wait in this frame...
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScriptFlag(1), 0);
    ScriptMain();  // ...and the next instruction runs in the frame after
    EXPECT_EQ(ScriptFlag(1), 1);
}

TEST_F(InterpreterTest, ZeroAndNegativeWaitsEndInTheirFirstHandlerFrame) {
    // Even a wait of no length costs a handler frame before the script goes on. A negative one
    // counts as already over; taken as an unsigned 16-bit number, -5 would hold the script for
    // 65531 ms.
    for (const char* source : {"Wait ms=0\nFlagSet flag=1", "Wait ms=-5\nFlagSet flag=1"}) {
        SCOPED_TRACE(source);
        LoadTestScript(source);
        ScriptMain();
        EXPECT_EQ(ScenarioState.waitActive, 1);
        ScriptMain();
        EXPECT_EQ(ScenarioState.waitActive, 0);
        EXPECT_EQ(ScriptFlag(1), 0);
        ScriptMain();
        EXPECT_EQ(ScriptFlag(1), 1);
    }
}

TEST_F(InterpreterTest, WaitSurvivesTheClockWrapping) {
    LoadTestScript("Wait ms=100\nFlagSet flag=1");
    // Starts 16 ms before the 32-bit clock wraps. Elapsed time has to be an unsigned difference:
    // 0x40 - 0xFFFFFFF0 is 0x50, or 80 ms, whereas comparing against a precomputed end time would
    // go wrong here.
    SetFakeTime(0xFFFFFFF0u);
    ScriptMain();
    SetFakeTime(0x40);  // 0x50 ms later
    ScriptMain();
    EXPECT_EQ(ScenarioState.waitActive, 1);
    SetFakeTime(0x54);  // 0x64 = 100 ms later
    ScriptMain();
    EXPECT_EQ(ScenarioState.waitActive, 0);
}

TEST_F(InterpreterTest, WaitKindOutsideTheTableEndsTheWait) {
    // Entry 15 of WaitHandlerTable is null, as the table test below confirms, so calling through
    // it would crash. A kind without a handler ends the wait instead of hanging the script, and
    // the next instruction still runs only in the following frame.
    for (int kind : {-1, 15, 16, 1000}) {
        SCOPED_TRACE(kind);
        LoadTestScript("FlagSet flag=2");
        ScenarioState.waitActive = 1;
        ScenarioState.waitKind = kind;
        ScriptMain();
        EXPECT_EQ(ScenarioState.waitActive, 0);
        EXPECT_EQ(ScriptFlag(2), 0);
        ScriptMain();
        EXPECT_EQ(ScriptFlag(2), 1);
    }
}

TEST_F(InterpreterTest, OtherWaitActiveValuesRunNothing) {
    LoadTestScript("FlagSet flag=2");
    // Only 1 means a running wait and only 0 lets instructions run. With another value neither
    // happens, and pc stays where it is.
    ScenarioState.waitActive = 2;
    RunFrames(3);
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize);
    EXPECT_EQ(ScriptFlag(2), 0);
}

TEST_F(InterpreterTest, HaltStopsTheScenario) {
    LoadTestScript("Halt\nFlagSet flag=1");
    ScriptMain();
    EXPECT_EQ(ScriptHalted, 1);
    // The controller stops calling; a new game clears the halt.
    ScenarioInit();
    EXPECT_EQ(ScriptHalted, 0);
}

TEST_F(InterpreterTest, ScenarioInitLeavesOnlyItsDefaults) {
    for (int i = 0; i < 8; ++i) SettingsBlock.charaVoiceOn[i] = (i % 3 == 0) ? 1u : 0u;
    // Fills the state with junk first, so that a field ScenarioInit forgets shows up instead of
    // happening to be zero.
    std::memset(&ScenarioState, 0x5A, sizeof(ScenarioState));
    std::memset(GotoTarget, 'g', sizeof(GotoTarget));
    ScriptBuffer[100] = 9;
    ScriptHalted = 1;
    TypeCharIndex = 12;
    ScenarioInit();

    // The comparison covers the whole record, padding included, so ScenarioInit has to clear it as
    // a block. A new default that is not zero must be added here too. The voice switches are
    // copied from the settings; the pattern turns on 0, 3 and 6.
    ScenarioStateRecord expected;
    std::memset(&expected, 0, sizeof(expected));
    expected.tintKind = 1;
    expected.fadeType = 1;
    for (int i = 0; i < 8; ++i) expected.voiceOn[i] = (i % 3 == 0) ? 1 : 0;
    EXPECT_EQ(std::memcmp(&expected, &ScenarioState, sizeof(expected)), 0);
    EXPECT_EQ(GotoTarget[0], '\0');
    EXPECT_EQ(ScriptBuffer[100], 0);
    EXPECT_EQ(ScriptLength, 0);
    EXPECT_EQ(ScriptHalted, 0);
    EXPECT_EQ(TypeCharIndex, 0);
    // The settings outlive ScenarioInit, so the pattern is taken back by hand.
    std::memset(SettingsBlock.charaVoiceOn, 0, sizeof(SettingsBlock.charaVoiceOn));
}

TEST_F(InterpreterTest, NothingRunsAtOrPastTheScriptEnd) {
    LoadTestScript("FlagSet flag=1");
    // Bytes beyond what was loaded are never executed, even when present.
    ScriptBuffer[kScriptHeaderSize + 3] = OpFlagSet;
    // Together with the zero that follows, these bytes form a valid FlagSet for flag 2, so only
    // the check against ScriptLength keeps it from running.
    ScriptBuffer[kScriptHeaderSize + 4] = 2;
    RunFrames(5);
    EXPECT_EQ(ScriptFlag(1), 1);
    EXPECT_EQ(ScriptFlag(2), 0);
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 3);

    // Covers positions before the buffer, exactly at the script's end and beyond the buffer. A bad
    // pc is left as it is, not corrected.
    for (int32_t pc : {-1, -100000, ScriptLength, kScriptBufferSize + 10}) {
        ScenarioState.pc = pc;
        ScriptMain();
        EXPECT_EQ(ScenarioState.pc, pc);
    }
}

TEST_F(InterpreterTest, OpcodeCutOffAtTheBufferEndReadsInside) {
    // A full buffer whose last byte is an opcode: its operands would lie past
    // the buffer.  Run under the address sanitizer this shows any stray read.
    std::vector<uint8_t> file(kScriptBufferSize, 0);
    for (int op = 1; op <= 45; ++op) {
        SCOPED_TRACE(op);
        ScenarioInit();
        file[kScriptBufferSize - 1] = static_cast<uint8_t>(op);
        SetScriptBytes(file.data(), file.size());
        ScenarioState.pc = kScriptBufferSize - 1;
        ScriptMain();
        // The second call lets the wait handler run for opcodes that started a wait, or tries to
        // go on from the new position.
        ScriptMain();
        // LoadScript is the exception because it sets pc back to the header; the others may stay
        // or move forward, but not jump back.
        if (op != OpLoadScript) {
            EXPECT_GE(ScenarioState.pc, kScriptBufferSize - 1);
        }
    }
}

TEST_F(InterpreterTest, ReadersAreLittleEndianAndBounded) {
    const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x80};
    ScenarioInit();
    std::vector<uint8_t> file(kScriptHeaderSize, 0);
    for (uint8_t b : bytes) file.push_back(b);
    SetScriptBytes(file.data(), file.size());
    EXPECT_EQ(GetShort(32), 0x1234);
    EXPECT_EQ(GetShort(34), -2);
    // The low half comes first: 34 12 FE FF reads as 0xFFFE1234.
    EXPECT_EQ(GetLong(32), static_cast<int32_t>(0xFFFE1234u));
    EXPECT_EQ(GetOpcode(36), -1);  // 0x80 read as a signed byte
    EXPECT_EQ(GetOpcode(33), 18);
    EXPECT_EQ(GetOpcode(32), -1);  // 0x34 = 52, above 45
    // A long that lies only partly inside the buffer reads as 0 as a whole, not as the bytes that
    // are there.
    EXPECT_EQ(GetLong(-2), 0);
    EXPECT_EQ(GetLong(static_cast<int32_t>(sizeof(ScriptBuffer)) - 2), 0);

    char out[8];
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(GetBytes(32, out, 0), 0);
    EXPECT_EQ(GetBytes(32, out, -3), 0);
    // 0x10002 keeps only its low 16 bits, which leaves 2, so the third byte of the output must be
    // untouched.
    EXPECT_EQ(GetBytes(32, out, 0x10000 + 2), 2);  // the count is a 16-bit number
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[2], 'x');  // no terminator added

    char text[4];
    GetTextField(32, 24, text, sizeof(text));  // a wide field into a small copy
    // The source bytes are not zero, so the copy is cut to three characters, and the fourth place
    // holds the terminator.
    EXPECT_EQ(std::strlen(text), 3u);
}

TEST_F(InterpreterTest, FieldsThatFillTheirWidthAreReadWhole) {
    std::vector<uint8_t> file(kScriptHeaderSize, 0);
    // The fields stand back to back with no zero between them, at 32, 40, 64 and 96. A result
    // therefore needs room for its width plus a terminator, or the text would run on into whatever
    // follows.
    for (int width : {8, 24, 32, 64})
        for (int i = 0; i < width; ++i) file.push_back(static_cast<uint8_t>('a' + i % 26));
    SetScriptBytes(file.data(), file.size());
    EXPECT_EQ(std::string(ReadTextField<8>(32).text), "abcdefgh");
    EXPECT_EQ(std::strlen(ReadTextField<24>(32 + 8).text), 24u);
    EXPECT_EQ(std::strlen(ReadTextField<32>(32 + 8 + 24).text), 32u);
    EXPECT_EQ(ReadTextField<32>(32 + 8 + 24).text[31], 'a' + 31 % 26);
    EXPECT_EQ(std::strlen(ReadTextField<64>(32 + 8 + 24 + 32).text), 64u);
    // A field cut off by the buffer's end reads the zeros behind it.
    EXPECT_EQ(std::strlen(ReadTextField<32>(static_cast<int32_t>(sizeof(ScriptBuffer)) - 3).text), 0u);
}

TEST(RandomGenerator, FollowsTheCRuntimeFormula) {
    CrtSrand(12345);
    uint32_t state = 12345;
    for (int i = 0; i < 1000; ++i) {
        // The product is meant to wrap at 32 bits. For seed 1 the state becomes 214013 + 2531011 =
        // 2745024, and bits 16 to 30 of that are 41, the first known value below.
        state = state * 214013u + 2531011u;
        ASSERT_EQ(CrtRand(), static_cast<int32_t>((state >> 16) & 0x7FFF)) << i;
    }
    // Known first values for seed 1.
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);
}

TEST(OpcodeTables, AssemblerLayoutsMatchTheInterpreter) {
    // The two tables are kept separately, so an opcode changed in one only would make the
    // interpreter step to a wrong position in assembled scripts.
    for (int op = 1; op <= 45; ++op) {
        SCOPED_TRACE(op);
        EXPECT_EQ(OpcodeTable[op].operandBytes, kOpcodeLayouts[op].operandBytes);
        EXPECT_NE(OpcodeTable[op].handler, nullptr);
        // These two are left out of the sum of field widths, but their operand size and handler
        // have been checked above.
        if (op == OpIf || op == OpLoadScript) continue;
        int sum = 0;
        for (const auto& f : OpcodeFields(op)) sum += f.width;
        EXPECT_EQ(sum, static_cast<int>(kOpcodeLayouts[op].operandBytes));
    }
    EXPECT_EQ(OpcodeTable[0].handler, nullptr);
    EXPECT_EQ(WaitHandlerTable[0], WaitTime);
    // The wait-kind test relies on this entry being null.
    EXPECT_EQ(WaitHandlerTable[15], nullptr);
}

}  // namespace
