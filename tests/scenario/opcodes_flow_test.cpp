/*
 * Runs short scripts through the interpreter and checks what their opcodes leave behind in
 * variables, flags, the script position and the game's other global state. A test builds code from
 * source text or raw bytes, loads it, and steps it with ScriptMain, where one call runs one
 * top-level instruction and a conditional block counts as one together with its body. State lives
 * in globals such as ScenarioState, so loops that need a fresh start call ScenarioInit before they
 * set variables or flags. Loads and saves end in the fixture's Recorded, which the tests read
 * instead of touching files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"
#include "tests/support/flow_fixture.h"
#include "tests/support/script_fixture.h"
#include "tools/kit/script_asm.h"

namespace {

// --- the conditional block -------------------------------------------------------

struct ConditionCase {
    // A borrowed pointer: a row built from a std::string's c_str() needs that string to outlive
    // the table.
    const char* condition;
    // Runs after ScenarioInit and before the code is loaded, so it must set everything the
    // condition reads; what it leaves alone has its reset value.
    std::function<void()> setup;
    bool expected;
};

TEST_F(FlowTest, ConditionTable) {
    // These helpers return closures that run later, in the loop, so they capture n and v by value;
    // a reference would dangle once the helper has returned.
    auto var = [](int n, int v) { return [=] { ScenarioState.vars[n] = v; }; };
    auto flag = [](int n, int on) { return [=] { SetScriptFlag(n, on); }; };
    auto choice = [](int n) { return [=] { ScenarioState.choiceResult = n; }; };
    // The false $V120 row puts 100 in V12 as a decoy: a test of variable 12 would be 100>=7 and
    // true, so the false result shows that all three digits were read. In the flag rows the test
    // is equality whatever the operator says: "$F7<1" holds with the flag at 1, and "$F7>0" holds
    // with it at 0. A choice condition takes its number from behind the second "=", which is why
    // "_SEL=2" fails even when the choice is 2.
    const ConditionCase cases[] = {
        {"$V5==3", var(5, 3), true},
        {"$V5==3", var(5, 4), false},
        {"$V5<3", var(5, 2), true},
        {"$V5<3", var(5, 3), false},
        {"$V5<=3", var(5, 3), true},
        {"$V5>3", var(5, 3), false},
        {"$V5>=-1", var(5, -1), true},
        {"$V120>=7", var(120, 7), true},
        {"$V120>=7", [] { ScenarioState.vars[120] = 6; ScenarioState.vars[12] = 100; }, false},
        {"$V99==1", var(99, 1), true},
        {"$F7==0", flag(7, 0), true},
        {"$F7==0", flag(7, 1), false},
        {"$F7<1", flag(7, 1), true},  // the operator is read but not used
        {"$F7>0", flag(7, 0), true},
        {"_SEL=0=2", choice(2), true},
        {"_SEL=0=2", choice(3), false},
        {"_SEL=2", choice(2), false},  // no second "="
        {"Else", [] {}, true},
        {"$V5=3", var(5, 3), false},   // not an operator
        {"$V", [] {}, false},
        {"$V300==0", [] {}, true},     // outside 0-255: reads as 0
        {"Elsewhere", [] {}, false},
        {"", [] {}, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        ScenarioInit();
        c.setup();
        // The second opcode stands outside the block, so flag 201 shows that the position after
        // the block is right whether the body ran or was skipped.
        LoadCode(Cat({IfBlock({{c.condition, kSetMarker}}), ShortOp(OpFlagSet, 201)}));
        ScriptMain();
        EXPECT_EQ(ScriptFlag(200), c.expected ? 1 : 0);
        EXPECT_EQ(ScenarioState.opcode, OpIf);
        // With the block done no clause is current. The value must be back at -1 before the next
        // instruction runs.
        EXPECT_EQ(ScenarioState.ifClause, -1);
        ScriptMain();
        EXPECT_EQ(ScriptFlag(201), 1);  // execution goes on after the block
    }
}

// The same condition table, for the forms that fill their 32 bytes (no NUL of
// their own) and for flag tests, whose operator is skipped whatever it is.
TEST_F(FlowTest, WholeWidthConditionsAndFlagOperators) {
    auto var = [](int n, int v) { return [=] { ScenarioState.vars[n] = v; }; };
    auto flag = [](int n, int on) { return [=] { SetScriptFlag(n, on); }; };
    auto choice = [](int n) { return [=] { ScenarioState.choiceResult = n; }; };
    // The deciding digit is put in byte 32 on purpose. A reader that stopped after 31 bytes would
    // see no number there and take 0, so the rows with a choice, variable or flag of 0 would
    // wrongly come out true. The lengths add up as 1 + 27 + 4, 5 + 26 + 1 and 4 + 27 + 1.
    const std::string choice32 = "_" + std::string(27, 'A') + "=1=2";          // N = 2 in the last byte
    const std::string var32 = "$V5==" + std::string(26, '0') + "3";            // v = 3 in the last byte
    const std::string flag32 = "$F7=" + std::string(27, ' ') + "1";             // v = 1 in the last byte
    // One character fewer would leave room for a padding NUL, and the rows would no longer test a
    // field without a terminator.
    ASSERT_EQ(choice32.size(), 32u);
    ASSERT_EQ(var32.size(), 32u);
    ASSERT_EQ(flag32.size(), 32u);
    const ConditionCase cases[] = {
        {choice32.c_str(), choice(2), true},
        {choice32.c_str(), choice(0), false},
        {var32.c_str(), var(5, 3), true},
        {var32.c_str(), var(5, 0), false},
        {flag32.c_str(), flag(7, 1), true},
        {flag32.c_str(), flag(7, 0), false},
        {"$F7=1", flag(7, 1), true},
        {"$F7=1", flag(7, 0), false},
        {"$F7=0", flag(7, 0), true},
        {"$F7=0", flag(7, 1), false},
        {"$F7!=0", flag(7, 0), true},  // still "flag clear and v is 0"
        {"$F12:1", flag(12, 1), true},
        {"$F200=1", flag(200, 1), true},
        {"$F7=1", flag(70, 1), false},  // one digit: flag 7, not 70
        {"$V5=3", var(5, 3), false},    // a variable test still needs its operator
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        ScenarioInit();
        c.setup();
        LoadCode(Cat({IfBlock({{c.condition, kSetMarker}}), ShortOp(OpFlagSet, 201)}));
        ScriptMain();
        EXPECT_EQ(ScriptFlag(200), c.expected ? 1 : 0);
        // Compared by length and not as strings, because a condition of 32 bytes has no NUL within
        // them.
        EXPECT_EQ(std::memcmp(ScenarioState.conditions[0], c.condition, std::min<size_t>(32, std::strlen(c.condition))),
                  0);
        ScriptMain();
        EXPECT_EQ(ScriptFlag(201), 1);
    }
}

// With V1 at 1 the first block passes over clause one, runs clause two and leaves "Else" alone
// although it would hold as well. In the second block the unknown text is not just a false clause:
// it ends the search, so the "Else" behind it does not run either.
TEST_F(FlowTest, FirstTrueClauseRunsAndAnUnknownTextEndsTheBlock) {
    ScenarioState.vars[1] = 1;
    LoadCode(Cat({IfBlock({{"$V1==0", ShortOp(OpFlagSet, 10)},
                           {"$V1==1", ShortOp(OpFlagSet, 11)},
                           {"Else", ShortOp(OpFlagSet, 12)}}),
                  IfBlock({{"nonsense", ShortOp(OpFlagSet, 13)}, {"Else", ShortOp(OpFlagSet, 14)}})}));
    RunFrames(2);
    EXPECT_EQ(ScriptFlag(10), 0);
    EXPECT_EQ(ScriptFlag(11), 1);
    EXPECT_EQ(ScriptFlag(12), 0);
    EXPECT_EQ(ScriptFlag(13), 0);
    EXPECT_EQ(ScriptFlag(14), 0);
    // Two frames were enough for two blocks, so the position must now be exactly at the end of the
    // script.
    EXPECT_EQ(ScenarioState.pc, ScriptLength);
}

TEST_F(FlowTest, EightFalseClausesRunNothingAndANinthIsNeverRead) {
    std::vector<Clause> clauses;
    for (int k = 0; k < 8; ++k) clauses.push_back({"$V1==9", ShortOp(OpFlagSet, static_cast<int16_t>(k))});
    // The ninth clause is an "Else", which would run if it were looked at; flag 50 staying clear
    // therefore proves the limit of eight. Flag 60 then shows that the skip covers the whole
    // block, the unread clause included.
    clauses.push_back({"Else", ShortOp(OpFlagSet, 50)});
    LoadCode(Cat({IfBlock(clauses), ShortOp(OpFlagSet, 60)}));
    ScriptMain();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ScriptFlag(k), 0);
    EXPECT_EQ(ScriptFlag(50), 0);
    EXPECT_EQ(ScenarioState.conditions[7][0], '$');
    ScriptMain();
    EXPECT_EQ(ScriptFlag(60), 1);
}

// The inner condition depends on V2, which the outer body sets just before it, so it has to be
// evaluated when it is reached and not when the outer block is entered. Flag 5 stays clear after
// the first call because it lies outside the block.
TEST_F(FlowTest, BodyRunsWhollyInOneFrame) {
    LoadTestScript(
        "If cond=\"Else\"\n"
        "  FlagSet flag=1\n"
        "  VarExpr text=\"V2=5\"\n"
        "  If cond=\"$V2==5\"\n"
        "    FlagSet flag=3\n"
        "  EndIf\n"
        "  FlagSet flag=4\n"
        "EndIf\n"
        "FlagSet flag=5\n");
    ScriptMain();
    EXPECT_EQ(ScriptFlag(1), 1);
    EXPECT_EQ(ScenarioState.vars[2], 5);
    EXPECT_EQ(ScriptFlag(3), 1);
    EXPECT_EQ(ScriptFlag(4), 1);
    EXPECT_EQ(ScriptFlag(5), 0);
    ScriptMain();
    EXPECT_EQ(ScriptFlag(5), 1);
}

// The count of opcodes run takes in those a clause's body runs, nested
// blocks and the instruction that leaves the block included, and none of a
// body that does not run.
TEST_F(FlowTest, EveryOpcodeABodyRunsIsCounted) {
    LoadTestScript(
        "If cond=\"$V2==1\"\n"
        "  FlagClear flag=1\n"
        "Else\n"
        "  FlagSet flag=1\n"
        "  VarExpr text=\"V2=5\"\n"
        "  If cond=\"$V2==5\"\n"
        "    FlagSet flag=3\n"
        "    Goto target=\":end\"\n"
        "    FlagToggle flag=4\n"
        "  EndIf\n"
        "EndIf\n"
        "Label name=\"end\"\n");
    // Cleared after the load, so the counts below belong to the two calls of ScriptMain alone.
    OpcodeRunCount.fill(0);
    ScriptMain();
    ASSERT_EQ(ScriptFlag(3), 1);
    // The outer and the inner block make 2. The flag sets are flag 1 in the outer body and flag 3
    // in the inner one, also 2, while the toggle behind the goto is never reached.
    EXPECT_EQ(OpcodeRunCount[OpIf], 2u);
    EXPECT_EQ(OpcodeRunCount[OpFlagSet], 2u);
    EXPECT_EQ(OpcodeRunCount[OpVarExpr], 1u);
    EXPECT_EQ(OpcodeRunCount[OpGoto], 1u);
    EXPECT_EQ(OpcodeRunCount[OpFlagClear], 0u);
    EXPECT_EQ(OpcodeRunCount[OpFlagToggle], 0u);
    EXPECT_EQ(OpcodeRunCount[OpLabel], 0u);
    ScriptMain();
    EXPECT_EQ(OpcodeRunCount[OpLabel], 0u);  // the goto already stepped over it
}

TEST_F(FlowTest, NestedLoadScriptLeavesEveryBlock) {
    LoadTestScript(
        "VarExpr text=\"V9=2010\"\n"
        "If cond=\"Else\"\n"
        "  If cond=\"Else\"\n"
        "    LoadScript script=\"$V9\"\n"
        "    FlagSet flag=1\n"
        "  EndIf\n"
        "  FlagSet flag=2\n"
        "EndIf\n");
    // The first frame sets V9 and the second runs the whole nest down to the load.
    RunFrames(2);
    ASSERT_EQ(Recorded.loads.size(), 1u);
    EXPECT_EQ(Recorded.loads[0], "SCRIPT/sc2010.bin");
    EXPECT_STREQ(ScenarioState.scriptName, "SCRIPT/sc2010.bin");
    // The blocks being left must not write their own end position over the one the load set, or
    // the new script would start somewhere in its middle. The opcode likewise stays that of the
    // load, whereas a block that ends normally leaves OpIf there.
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize);
    EXPECT_EQ(ScenarioState.opcode, OpLoadScript);
    EXPECT_EQ(ScriptFlag(1), 0);
    EXPECT_EQ(ScriptFlag(2), 0);
}

TEST_F(FlowTest, BrokenLengthsGiveEmptyBodies) {
    struct Case {
        const char* what;
        Bytes block;
    };
    // The number after a body is added to the clause's length, the number after the clause list to
    // the block's total. A clause length counts its own 4 bytes, so a value below 4 would mean a
    // body of negative size.
    const Case cases[] = {
        {"clause length below 4", IfBlock({{"Else", kSetMarker, -5}})},
        {"clause past its block", IfBlock({{"Else", kSetMarker, 100}})},
        {"block past the script", IfBlock({{"Else", kSetMarker}}, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioInit();
        LoadCode(c.block);
        RunFrames(3);
        EXPECT_EQ(ScriptFlag(200), 0);
        // A total that is 1000 too large must not carry the position past the end of the script.
        EXPECT_LE(ScenarioState.pc, ScriptLength);
    }
}

TEST_F(FlowTest, NestingPastTheBoundIsSkipped) {
    Bytes inner = kSetMarker;
    // Builds from the inside out: the flag of a level stands just before the block of that level,
    // and both lie in the body of the next level's block. The last level is thus the outermost,
    // and there are kMaxIfDepth + 4 blocks, four more than may be entered. The four innermost are
    // passed over, which leaves flags 0, 1 and 2 and the marker clear.
    for (int level = 0; level < kMaxIfDepth + 4; ++level)
        inner = Cat({ShortOp(OpFlagSet, static_cast<int16_t>(level)), IfBlock({{"Else", inner}})});
    LoadCode(Cat({inner, ShortOp(OpFlagSet, 150)}));
    ScriptMain();  // the outermost flag
    ScriptMain();  // the nest
    EXPECT_EQ(ScriptFlag(200), 0);
    int set = 0;
    for (int level = 0; level < kMaxIfDepth + 4; ++level) set += ScriptFlag(level);
    EXPECT_EQ(set, kMaxIfDepth + 1);  // the outer flag and one in each block entered
    ScriptMain();
    EXPECT_EQ(ScriptFlag(150), 1);
}
// --- flags, variables, random ---------------------------------------------------

TEST_F(FlowTest, VariableAndFlagTexts) {
    struct Case {
        int op;
        const char* text;
        int32_t v3, v100, f12;  // expected after; V3 starts at 10, F12 at 1
    };
    // V3 starts at 10 so that the three effects differ for an operand of 1 or 2: adding 2 gives
    // 12, taking 1 away gives 9, assigning gives the operand itself. Text before the "V" is passed
    // over, but a "V" without digits names no variable, not variable 0. A flag text without an
    // operator changes nothing, unlike a variable text, and a value of 2 clears the flag.
    const Case cases[] = {
        {OpVarExpr, "V100=5", 10, 5, 1},
        {OpVarExpr, "V3+=2", 12, 0, 1},
        {OpVarExpr, "V3+2", 12, 0, 1},
        {OpVarExpr, "V3-1", 9, 0, 1},
        {OpVarExpr, "V3-=1", 9, 0, 1},
        {OpVarExpr, "V3=-4", -4, 0, 1},
        {OpVarExpr, "xxV3=7", 7, 0, 1},
        {OpVarExpr, "V3:7", 7, 0, 1},  // any other operator assigns
        {OpVarExpr, "V300=1", 10, 0, 1},
        {OpVarExpr, "V3", 0, 0, 1},  // no operator: assigns what follows, the padding's 0
        {OpVarExpr, "xxxxxxxxxxxxxxxxxxxxxxV3", 0, 0, 1},  // the same at the field's very end
        {OpVarExpr, "V=5", 10, 0, 1},
        {OpVarExpr, "no variable", 10, 0, 1},
        {OpFlagExpr, "F12=1", 10, 0, 1},
        {OpFlagExpr, "F12=0", 10, 0, 0},
        {OpFlagExpr, "F12=2", 10, 0, 0},
        {OpFlagExpr, "F300=0", 10, 0, 1},
        {OpFlagExpr, "F12", 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScenarioInit();
        ScenarioState.vars[3] = 10;
        SetScriptFlag(12, 1);
        LoadCode(TextOp(c.op, c.text, 24));
        ScriptMain();
        // One opcode byte and 24 operand bytes, skipped in full even when the text names nothing
        // usable.
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 25);
        EXPECT_EQ(ScenarioState.vars[3], c.v3);
        EXPECT_EQ(ScenarioState.vars[100], c.v100);
        EXPECT_EQ(ScriptFlag(12), c.f12);
        int others = 0;
        // Catches a write to the wrong variable. An index of 300 cut to 8 bits, for example, would
        // land in variable 44.
        for (int n = 0; n < 256; ++n) others += (n != 3 && n != 100) ? ScenarioState.vars[n] : 0;
        EXPECT_EQ(others, 0);
    }
}

// Stepping past INT32_MAX gives INT32_MIN, and 2 below that is INT32_MAX - 1. Signed overflow is
// undefined in C++, so the opcode can't rely on plain int arithmetic for these results.
TEST_F(FlowTest, VariableArithmeticWrapsAround) {
    ScenarioState.vars[3] = INT32_MAX;
    LoadCode(Cat({TextOp(OpVarExpr, "V3+=1", 24), TextOp(OpVarExpr, "V3-2", 24)}));
    ScriptMain();
    EXPECT_EQ(ScenarioState.vars[3], INT32_MIN);
    ScriptMain();
    EXPECT_EQ(ScenarioState.vars[3], INT32_MAX - 1);
}

TEST_F(FlowTest, FlagOpcodes) {
    LoadCode(Cat({ShortOp(OpFlagSet, 255), ShortOp(OpFlagSet, 8), ShortOp(OpFlagToggle, 9), ShortOp(OpFlagToggle, 8),
                  ShortOp(OpFlagSet, -1), ShortOp(OpFlagSet, 256), ShortOp(OpFlagClear, 255)}));
    // Covers the two sets and the two toggles. Flag 8 is set and then toggled back, so byte 1
    // holds flag 9 alone, 0x02 and not 0x03; flag 255 is bit 7 of byte 31.
    RunFrames(4);
    EXPECT_EQ(ScriptFlag(255), 1);
    EXPECT_EQ(ScriptFlag(9), 1);
    EXPECT_EQ(ScriptFlag(8), 0);
    EXPECT_EQ(ScenarioState.flags[31], 0x80);  // flag n is bit n mod 8 of byte n div 8
    EXPECT_EQ(ScenarioState.flags[1], 0x02);
    // Runs the sets of -1 and 256. Flag 256 would fall in byte 32, just behind the 32 bytes that
    // hold flags 0 to 255.
    RunFrames(2);  // out of range: nothing written
    uint8_t zeros[32] = {};
    zeros[31] = 0x80;
    zeros[1] = 0x02;
    EXPECT_EQ(std::memcmp(ScenarioState.flags, zeros, 32), 0);
    ScriptMain();
    EXPECT_EQ(ScriptFlag(255), 0);
}

TEST_F(FlowTest, FlagRangeClear) {
    struct Case {
        int16_t first, end;
        int lo, hi;  // the flags left clear: [lo, hi)
    };
    // The end is exclusive, so 20 to 20 clears nothing, and neither does a reversed range. Bounds
    // outside 0 to 256 are cut to it: -5 to 3 clears flags 0, 1 and 2, and 250 to 1000 clears 250
    // to 255.
    const Case cases[] = {{10, 20, 10, 20}, {20, 20, 0, 0}, {30, 20, 0, 0}, {-5, 3, 0, 3}, {250, 1000, 250, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ScenarioInit();
        std::memset(ScenarioState.flags, 0xFF, sizeof(ScenarioState.flags));
        // Operands are 16-bit, low byte first: -5 is 0xFFFB and goes in as FB FF, 1000 is 0x03E8
        // and goes in as E8 03.
        LoadCode({OpFlagRangeClear, static_cast<uint8_t>(c.first & 0xFF), static_cast<uint8_t>((c.first >> 8) & 0xFF),
                  static_cast<uint8_t>(c.end & 0xFF), static_cast<uint8_t>((c.end >> 8) & 0xFF)});
        ScriptMain();
        for (int n = 0; n < 256; ++n) EXPECT_EQ(ScriptFlag(n), (n >= c.lo && n < c.hi) ? 0 : 1) << n;
    }
}

// A draw is taken modulo the upper bound and repeated while it is below the lower one, not scaled
// into the range. Scaling would turn the first number, 2575, into 3 + 2575 mod 7 = 9 where 5 is
// expected. The four opcodes use up seven draws, so a change in the number of draws shifts all
// later results.
TEST_F(FlowTest, RandomFollowsTheSeededGenerator) {
    LoadTestScript("Random low=3 high=10\nRandom low=3 high=10\nRandom low=3 high=10\nRandom low=3 high=10\n");
    CrtSrand(777);
    // From seed 777 the generator gives 2575, 3391, 8067, 21871, 27887, 15442,
    // 1908: mod 10 that is 5, 1, 7, 1, 7, 2, 8, and the draws below 3 are
    // drawn again.
    const int32_t want[] = {5, 7, 7, 8};
    for (int i = 0; i < 4; ++i) {
        ScriptMain();
        EXPECT_EQ(ScenarioState.randomResult, want[i]) << i;
    }
}

TEST_F(FlowTest, RandomWithBadBoundsLeavesTheResult) {
    // These bounds must be refused before any draw: an upper bound of 0 would divide by zero, and
    // 5 to 5 would repeat forever, since no number modulo 5 reaches 5.
    const int16_t bounds[][2] = {{0, 0}, {5, 5}, {6, 5}, {-3, -1}, {0, -5}, {32767, 32767}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b[0]);
        ScenarioInit();
        ScenarioState.randomResult = 1234;
        LoadCode({OpRandom, static_cast<uint8_t>(b[0] & 0xFF), static_cast<uint8_t>((b[0] >> 8) & 0xFF),
                  static_cast<uint8_t>(b[1] & 0xFF), static_cast<uint8_t>((b[1] >> 8) & 0xFF)});
        ScriptMain();
        EXPECT_EQ(ScenarioState.randomResult, 1234);
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 5);
    }
    // A narrow range at the top of the generator's span still ends.
    LoadTestScript("Random low=32766 high=32767\nRandom low=-5 high=2\n");
    ScriptMain();
    EXPECT_EQ(ScenarioState.randomResult, 32766);
    // The negative lower bound rejects nothing: a draw modulo 2 is 0 or 1, and both are above -5.
    ScriptMain();
    EXPECT_GE(ScenarioState.randomResult, 0);
    EXPECT_LT(ScenarioState.randomResult, 2);
}

TEST_F(FlowTest, RankOfFiveVariables) {
    struct Case {
        int32_t v[5];
        int32_t first, second;
    };
    // Variables 11 to 15 are compared, and the places of the largest and second largest, counted
    // from 1, go to variables 7 and 8. On a tie the lower place comes first, so 1, 9, 9, 1, 1
    // gives 2 and 3. The all-negative row fails if the search starts from a maximum of 0, and the
    // INT32_MIN row has its smallest possible value in the first place.
    const Case cases[] = {
        {{4, 4, 4, 4, 4}, 1, 2}, {{5, 5, 1, 1, 1}, 1, 2},    {{1, 2, 3, 4, 5}, 5, 4},
        {{1, 9, 9, 1, 1}, 2, 3}, {{3, 1, 1, 1, 7}, 5, 1},    {{-1, -2, -3, -4, -5}, 1, 2},
        {{0, 0, 0, 0, 1}, 5, 1}, {{INT32_MIN, 0, 0, 0, 0}, 2, 3},
    };
    for (const Case& c : cases) {
        LoadTestScript("RankVars");
        for (int i = 0; i < 5; ++i) ScenarioState.vars[11 + i] = c.v[i];
        ScriptMain();
        EXPECT_EQ(ScenarioState.vars[7], c.first) << c.v[0] << c.v[1] << c.v[2] << c.v[3] << c.v[4];
        EXPECT_EQ(ScenarioState.vars[8], c.second) << c.v[0] << c.v[1] << c.v[2] << c.v[3] << c.v[4];
    }
}

// --- script numbers and loads ----------------------------------------------------

TEST_F(FlowTest, ScriptNumberNamesTheScriptWithoutLoading) {
    LoadTestScript("ScriptNo number=2010");
    ScriptMain();
    EXPECT_EQ(ScenarioState.scriptNo, 2010);
    EXPECT_STREQ(ScenarioState.scriptName, "SCRIPT/sc2010.bin");
    EXPECT_TRUE(Recorded.loads.empty());
}

TEST_F(FlowTest, LoadScriptOperands) {
    struct Case {
        const char* operand;
        int32_t v9;
        const char* name;
    };
    // A plain operand goes into the name as it is, while "$V" puts in the variable's value, sign
    // included. Variable 999 does not exist and reads as 0; V9 holds 2010 in that row, so a number
    // cut to its first digit would show as sc2010.
    const Case cases[] = {
        {"1009", 0, "SCRIPT/sc1009.bin"},
        {"$V9", 2010, "SCRIPT/sc2010.bin"},
        {"$V9", -3, "SCRIPT/sc-3.bin"},
        {"$V999", 2010, "SCRIPT/sc0.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        ScenarioInit();
        Recorded.loads.clear();
        ScenarioState.vars[9] = c.v9;
        LoadCode(TextOp(OpLoadScript, c.operand, 32));
        ScriptMain();
        ASSERT_EQ(Recorded.loads.size(), 1u);
        EXPECT_EQ(Recorded.loads[0], c.name);
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize);
    }
    // A full 32-byte operand has no terminator of its own.
    ScenarioInit();
    Recorded.loads.clear();
    // The two bytes 0x41 behind the operand are the letter A and would turn up in the name if the
    // copy ran past 32 bytes. The digits are far too many for an integer, so the operand has to be
    // handled as text. The finished path is 45 characters long plus its NUL.
    LoadCode(Cat({TextOp(OpLoadScript, std::string(32, '7'), 32), Bytes{0x41, 0x41}}));
    ScriptMain();
    ASSERT_EQ(Recorded.loads.size(), 1u);
    EXPECT_EQ(Recorded.loads[0], "SCRIPT/sc" + std::string(32, '7') + ".bin");
}

TEST_F(FlowTest, LoadedScriptRunsFromItsStart) {
    // A stand-in load that puts another script into the buffer, as the real one does.
    static Bytes next;
    // Static because the lambda below captures nothing and can still reach it; a local variable
    // would need a capture.
    next = Code("FlagSet flag=77");
    // Puts an empty header in front, so that the first opcode lies at kScriptHeaderSize, where
    // execution starts.
    next.insert(next.begin(), kScriptHeaderSize, 0);
    ScenarioCalls.loadScript = [](const char*) -> int32_t {
        // Clears the old script first, since the new one may be shorter and would leave the old
        // tail behind it.
        std::memset(ScriptBuffer, 0, sizeof(ScriptBuffer));
        std::memcpy(ScriptBuffer, next.data(), next.size());
        ScriptBufferLoaded(static_cast<int32_t>(next.size()));
        return 1;
    };
    LoadTestScript("LoadScript script=\"5\"\nFlagSet flag=1");
    // The first frame does the load, the second runs the first opcode of the new script. Flag 1
    // belongs to the replaced script and must stay clear.
    RunFrames(2);
    EXPECT_EQ(ScriptFlag(77), 1);
    EXPECT_EQ(ScriptFlag(1), 0);
}

// --- leaving the story, saves, the staff roll --------------------------------------

TEST_F(FlowTest, GameFlowOpcodesSetTheState) {
    const std::pair<const char*, int32_t> cases[] = {
        {"Opening", StateOpeningInit}, {"GameEnd", StateLogoInit}, {"GoOmake", StateOmakeInit}};
    for (const auto& [source, state] : cases) {
        SCOPED_TRACE(source);
        GameState = StatePlay;
        LoadTestScript(source);
        ScriptMain();
        EXPECT_EQ(GameState, state);
    }
}

TEST_F(FlowTest, LeavingTheStoryFadesOverEverything) {
    FadeInit();
    const struct {
        const char* source;
        double red;
    } cases[] = {{"GameEnd", 255.0}, {"GoOmake", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Wipes the targets of the previous case, so the values checked below come from this
        // opcode.
        FadeReset();
        LoadTestScript(c.source);
        ScriptMain();
        EXPECT_EQ(FadeState.busy, 1);
        EXPECT_EQ(FadeState.drawSlot, 1057);
        EXPECT_EQ(FadeState.targetA, 255.0);
        EXPECT_EQ(FadeState.targetR, c.red);
    }
    FadeReset();
    FadeRelease();
}

TEST_F(FlowTest, AutoSaveForgetsPicturesThatAreNotShown) {
    // Empties the sprite table, so the event picture named below has no sprite that shows it and
    // its name has to go.
    SpriteInit();
    LoadTestScript("AutoSave");
    std::strcpy(ScenarioState.eventName, "PICTURE/EVENT/ev0001.bmp");
    std::strcpy(ScenarioState.charImage[0], "PICTURE/CHAR/ch00101.bmp");
    std::strcpy(ScenarioState.charImage[1], "PICTURE/CHAR/ch00201.bmp");
    // Sprite 2 goes with the first character name and sprite 3 with the second. A sprite that
    // exists but has alpha 0 counts as not shown, so the first name is cleared and the second
    // kept.
    SetSprite(2, 0x13, 0, 0, 0, 0, 2);
    Sprites[2].alpha = 0;               // faded out
    SetSprite(3, 0x13, 0, 0, 0, 0, 3);  // shown
    ClearSprite(4);                     // gone
    ScriptMain();
    EXPECT_EQ(Recorded.gameSaves, 1);
    EXPECT_STREQ(ScenarioState.eventName, "");
    EXPECT_STREQ(ScenarioState.charImage[0], "");
    EXPECT_STREQ(ScenarioState.charImage[1], "PICTURE/CHAR/ch00201.bmp");
    SpriteInit();
}

TEST_F(FlowTest, StaffRollStripsMoveAcrossTheScreen) {
    SpriteInit();
    LoadTestScript("StaffRollStart");  // no title archive here: the strips still get their motion
    ScriptMain();
    // Strips 7 and 8 travel to the right, and 9 and 10 run the paths of 8 and 7 backwards. The
    // opcode must place a strip at its start at once, hence x equals startX.
    const struct {
        int sprite;
        double x, startX, targetX;
    } strips[] = {{7, -20, -20, 1660}, {8, -840, -840, 820}, {9, 820, 820, -840}, {10, 1660, 1660, -20}};
    for (const auto& s : strips) {
        EXPECT_EQ(Sprites[s.sprite].x, s.x) << s.sprite;
        EXPECT_EQ(Sprites[s.sprite].moveStartX, s.startX) << s.sprite;
        EXPECT_EQ(Sprites[s.sprite].moveTargetX, s.targetX) << s.sprite;
    }
    SpriteInit();
}

TEST_F(FlowTest, SavesGoThroughTheirEntryPoints) {
    LoadTestScript("AutoSave\nSystemSave\n");
    ScriptMain();
    EXPECT_EQ(Recorded.gameSaves, 1);
    EXPECT_EQ(Recorded.lastSaveThumbnail, 1);
    EXPECT_EQ(Recorded.lastSaveKind, SaveKindAuto);
    EXPECT_EQ(Recorded.lastSaveSlot, 0);
    EXPECT_EQ(Recorded.lastSaveRecord, nullptr);
    EXPECT_EQ(ScenarioState.opPc, kScriptHeaderSize);  // what the save records to run again
    ScriptMain();
    EXPECT_EQ(Recorded.systemSaves, 1);
}

// The roll forces effects on and keeps the player's value aside in SavedEffectsOn until the end.
// Here the player has them off, so the forced 1 and the kept 0 can be told apart at each step.
TEST_F(FlowTest, StaffRollForcesEffectsButSavesThePlayersSetting) {
    SettingsBlock.effectsOn = 0;
    LoadTestScript("StaffRollStart\nStaffRollStart\nSystemSave\nAutoSave\nStaffRollEnd\nStaffRollEnd\n");
    ScriptMain();
    EXPECT_EQ(ScenarioState.messageMode, MsgStaffRoll);
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    EXPECT_EQ(StaffRollTimer.legLength, 20000u);
    EXPECT_EQ(StaffRollTimer.startTime, FakeNow());
    EXPECT_EQ(StaffRollTimer.legToggle, 0u);
    // Taking the value again on the second start would store the forced 1, and the player's 0
    // would be lost.
    ScriptMain();  // a second start keeps the player's value
    EXPECT_EQ(SavedEffectsOn, 0u);
    // The saves write the player's value (the settings write takes it, see
    // the settings file's tests) and leave the forced one running.
    ScriptMain();
    EXPECT_EQ(Recorded.systemSaves, 1);
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    ScriptMain();
    EXPECT_EQ(Recorded.gameSaves, 1);
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    EXPECT_EQ(PlayerEffectsOn(), 0u);
    ScriptMain();
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    EXPECT_EQ(SettingsBlock.effectsOn, 0u);
    // The value kept from the finished roll was 0; restoring it a second time would switch off
    // what the player has just turned on.
    SettingsBlock.effectsOn = 1;  // the player turns effects on afterwards
    ScriptMain();                 // an end without a roll changes nothing
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
}

TEST_F(FlowTest, NewGameDuringTheStaffRollGivesTheSettingBack) {
    SettingsBlock.effectsOn = 0;
    LoadTestScript("StaffRollStart");
    ScriptMain();
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    // The reset cuts the roll short without a StaffRollEnd, so it has to restore the setting and
    // clear the running mark itself. Otherwise the forced 1 would stay on as if the player had
    // chosen it.
    ScenarioInit();
    EXPECT_EQ(SettingsBlock.effectsOn, 0u);
    EXPECT_EQ(StaffRollRunning, 0);
}

}  // namespace
