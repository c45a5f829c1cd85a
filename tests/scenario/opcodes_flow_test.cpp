#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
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
#include "tests/support/script_fixture.h"
#include "tools/kit/script_asm.h"

namespace {

using Bytes = std::vector<uint8_t>;

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        InstallFakeClock();
        InstallRecorders();
        ScenarioInit();
    }
    void TearDown() override {
        RemoveRecorders();
        RemoveFakeClock();
        ScenarioInit();
        SettingsBlock.effectsOn = 0;
        GameState = 0;
    }
};

// Instructions assembled from source, without the file header.
Bytes Code(const std::string& source) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(AssembleScript(source, "", &out, &error)) << error;
    return Bytes(out.begin() + kScriptHeaderSize, out.end());
}

void Put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An opcode with one text operand written as is (the assembler would refuse
// some of the texts the tests need).
Bytes TextOp(int op, const std::string& text, int width, int padBytes = 0) {
    Bytes b{static_cast<uint8_t>(op)};
    for (int i = 0; i < width; ++i) b.push_back(i < static_cast<int>(text.size()) ? text[i] : 0);
    b.insert(b.end(), static_cast<size_t>(padBytes), 0);
    return b;
}

Bytes ShortOp(int op, int16_t a) {
    return {static_cast<uint8_t>(op), static_cast<uint8_t>(a & 0xFF), static_cast<uint8_t>((a >> 8) & 0xFF)};
}

struct Clause {
    std::string condition;
    Bytes body;
    int64_t lengthAdjust = 0;  // added to the clause's length field
};

// A conditional block built byte by byte.
Bytes IfBlock(const std::vector<Clause>& clauses, int64_t totalAdjust = 0) {
    Bytes inner;
    for (const Clause& c : clauses) {
        for (int i = 0; i < 32; ++i) inner.push_back(i < static_cast<int>(c.condition.size()) ? c.condition[i] : 0);
        inner.push_back(0);
        Put32(&inner, static_cast<uint32_t>(4 + c.body.size() + c.lengthAdjust));
        inner.insert(inner.end(), c.body.begin(), c.body.end());
    }
    Bytes b{OpIf};
    Put32(&b, static_cast<uint32_t>(4 + inner.size() + totalAdjust));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void LoadCode(const Bytes& code) {
    Bytes file(kScriptHeaderSize, 0);
    file.insert(file.end(), code.begin(), code.end());
    SetScriptBytes(file.data(), file.size());
}

const Bytes kSetMarker = ShortOp(OpFlagSet, 200);

// --- the conditional block -------------------------------------------------------

struct ConditionCase {
    const char* condition;
    std::function<void()> setup;
    bool expected;
};

TEST_F(FlowTest, ConditionTable) {
    auto var = [](int n, int v) { return [=] { ScenarioState.vars[n] = v; }; };
    auto flag = [](int n, int on) { return [=] { SetScriptFlag(n, on); }; };
    auto choice = [](int n) { return [=] { ScenarioState.choiceResult = n; }; };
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
        LoadCode(Cat({IfBlock({{c.condition, kSetMarker}}), ShortOp(OpFlagSet, 201)}));
        ScriptMain();
        EXPECT_EQ(ScriptFlag(200), c.expected ? 1 : 0);
        EXPECT_EQ(ScenarioState.opcode, OpIf);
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
    const std::string choice32 = "_" + std::string(27, 'A') + "=1=2";          // N = 2 in the last byte
    const std::string var32 = "$V5==" + std::string(26, '0') + "3";            // v = 3 in the last byte
    const std::string flag32 = "$F7=" + std::string(27, ' ') + "1";             // v = 1 in the last byte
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
        EXPECT_EQ(std::memcmp(ScenarioState.conditions[0], c.condition, std::min<size_t>(32, std::strlen(c.condition))),
                  0);
        ScriptMain();
        EXPECT_EQ(ScriptFlag(201), 1);
    }
}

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
    EXPECT_EQ(ScenarioState.pc, ScriptLength);
}

TEST_F(FlowTest, EightFalseClausesRunNothingAndANinthIsNeverRead) {
    std::vector<Clause> clauses;
    for (int k = 0; k < 8; ++k) clauses.push_back({"$V1==9", ShortOp(OpFlagSet, static_cast<int16_t>(k))});
    clauses.push_back({"Else", ShortOp(OpFlagSet, 50)});
    LoadCode(Cat({IfBlock(clauses), ShortOp(OpFlagSet, 60)}));
    ScriptMain();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ScriptFlag(k), 0);
    EXPECT_EQ(ScriptFlag(50), 0);
    EXPECT_EQ(ScenarioState.conditions[7][0], '$');
    ScriptMain();
    EXPECT_EQ(ScriptFlag(60), 1);
}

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

TEST_F(FlowTest, NestedGotoLeavesEveryBlock) {
    LoadTestScript(
        "If cond=\"Else\"\n"
        "  If cond=\"Else\"\n"
        "    Goto label=\"target\"\n"
        "    FlagSet flag=1\n"
        "  EndIf\n"
        "  FlagSet flag=2\n"
        "EndIf\n"
        "FlagSet flag=3\n"
        "Label name=\"target\"\n"
        "FlagSet flag=4\n");
    ScriptMain();
    EXPECT_EQ(ScenarioState.opcode, OpLabel);
    ScriptMain();
    EXPECT_EQ(ScriptFlag(1), 0);
    EXPECT_EQ(ScriptFlag(2), 0);
    EXPECT_EQ(ScriptFlag(3), 0);
    EXPECT_EQ(ScriptFlag(4), 1);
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
    RunFrames(2);
    ASSERT_EQ(Recorded.loads.size(), 1u);
    EXPECT_EQ(Recorded.loads[0], "SCRIPT/sc2010.bin");
    EXPECT_STREQ(ScenarioState.scriptName, "SCRIPT/sc2010.bin");
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize);
    EXPECT_EQ(ScenarioState.opcode, OpLoadScript);
    EXPECT_EQ(ScriptFlag(1), 0);
    EXPECT_EQ(ScriptFlag(2), 0);
}

TEST_F(FlowTest, LabelInsideABlockIsNotFound) {
    Bytes label = TextOp(OpLabel, "inner", 32, 1);
    LoadCode(Cat({TextOp(OpGoto, ":inner", 32, 1), ShortOp(OpFlagSet, 1),
                  IfBlock({{"$V1==5", Cat({label, ShortOp(OpFlagSet, 2)})}}), ShortOp(OpFlagSet, 3)}));
    ScriptMain();
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 34);  // a goto that found nothing
    RunFrames(3);
    EXPECT_EQ(ScriptFlag(1), 1);
    EXPECT_EQ(ScriptFlag(2), 0);
    EXPECT_EQ(ScriptFlag(3), 1);
}

TEST_F(FlowTest, FirstLabelFromTheStartWins) {
    LoadCode(Cat({ShortOp(OpFlagSet, 9), TextOp(OpLabel, "a", 32, 1), ShortOp(OpFlagSet, 1),
                  TextOp(OpGoto, ":a", 32, 1), TextOp(OpLabel, "a", 32, 1), ShortOp(OpFlagSet, 2)}));
    RunFrames(4);  // flag 9, label, flag 1, goto
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 3 + 34);
}

TEST_F(FlowTest, GotoWithoutItsLabelInsideABodyLetsTheBodyGoOn) {
    LoadCode(Cat({IfBlock({{"Else", Cat({TextOp(OpGoto, ":none", 32, 1), ShortOp(OpFlagSet, 1)})}}),
                  ShortOp(OpFlagSet, 2)}));
    ScriptMain();
    EXPECT_EQ(ScriptFlag(1), 1);
    EXPECT_EQ(ScenarioState.opcode, OpIf);
    ScriptMain();
    EXPECT_EQ(ScriptFlag(2), 1);
}

TEST_F(FlowTest, GotoScanStopsAtTheScriptEnd) {
    // A block whose total runs far past the end, then a label cut off at the end.
    Bytes code = Cat({TextOp(OpGoto, ":x", 32, 1), IfBlock({{"Else", {}}}, 0x7FFFFFF0), Bytes{OpLabel, 'x'}});
    LoadCode(code);
    ScriptMain();
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 34);
    Bytes cut = Cat({TextOp(OpGoto, ":x", 32, 1), Bytes{OpLabel, ':'}});
    LoadCode(cut);
    ScriptMain();
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 34);
}

TEST_F(FlowTest, GotoScanStepsOverBlocksOfAnyLength) {
    // Block totals near the top of the 32-bit range must move the scan on,
    // never wrap to a step of 0 and spin.
    // The goto takes bytes 0-33 after the header, the block 34-75 (its total
    // at 35), the label 76-77.
    const int64_t inner = 4 + 37;  // the total of an empty "Else" block
    struct Case {
        int64_t total;
        int32_t pc;
    } cases[] = {
        // Past the end: no label found, execution goes on after the goto.
        {0xFFFFFFFF, 34},
        {0xFFFFFFFE, 34},
        {0x80000000, 34},
        // A total of 0 ends the block at its own total field; the scan then
        // steps byte by byte over the zeros and the text, over the clause
        // length's low byte 4 as a wait (2 operand bytes), and finds the label
        // at 76: pc is after its 33 operand bytes.
        {0, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        LoadCode(Cat({TextOp(OpGoto, ":x", 32, 1), IfBlock({{"Else", {}}}, c.total - inner), Bytes{OpLabel, 'x'}}));
        ScriptMain();
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + c.pc);
    }
}

// The skipped block ends in an opcode whose operand would cover the label's
// opcode byte: a skip one byte short of the block's end misses the label.
TEST_F(FlowTest, GotoScanLandsRightAfterABlock) {
    // Goto 0-33; block 34-77 (1 + 4 + 32 + 1 + 4 + a body of two one-byte
    // no-ops); label 78-111; flag set at 112.
    LoadCode(Cat({TextOp(OpGoto, ":x", 32, 1), IfBlock({{"Else", Bytes{OpNop1, OpNop1}}}), TextOp(OpLabel, "x", 32, 1),
                  ShortOp(OpFlagSet, 7)}));
    ScriptMain();
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 112);
    ScriptMain();
    EXPECT_EQ(ScriptFlag(7), 1);
}

TEST_F(FlowTest, BrokenLengthsGiveEmptyBodies) {
    struct Case {
        const char* what;
        Bytes block;
    };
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
        EXPECT_LE(ScenarioState.pc, ScriptLength);
    }
}

TEST_F(FlowTest, NestingPastTheBoundIsSkipped) {
    Bytes inner = kSetMarker;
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

// --- the label table ---------------------------------------------------------------

// The scan a goto runs from byte 32 over the loaded script, written out
// here as the rule the table must follow: a 0 or invalid byte is one byte, a
// conditional block is skipped by its total, a label is compared as ":" + its
// 32-byte name, every other opcode skipped by its operand count.
int32_t ScanForLabel(const std::string& target) {
    int64_t pos = kScriptHeaderSize;
    while (pos < ScriptLength) {
        int32_t op = GetOpcode(static_cast<int32_t>(pos));
        if (op <= 0) {
            pos += 1;
        } else if (op == OpIf) {
            pos += 1 + static_cast<int64_t>(static_cast<uint32_t>(GetLong(static_cast<int32_t>(pos + 1))));
        } else {
            if (op == OpLabel) {
                char name[33] = {};
                for (int i = 0; i < 32; ++i) name[i] = static_cast<char>(GetByte(static_cast<int32_t>(pos + 1 + i)));
                if (":" + std::string(name) == target) return static_cast<int32_t>(pos);
            }
            pos += 1 + static_cast<int64_t>(OpcodeTable[op].operandBytes);
        }
    }
    return -1;
}

// Every target a goto in the loaded script could name: the name behind every
// byte 5 (aligned or not, inside bodies or not), and names no label has.
std::vector<std::string> CandidateTargets() {
    std::vector<std::string> out = {":", ":missing", "top", "", ":" + std::string(31, 'n'), ":" + std::string(32, 'n')};
    for (int32_t p = kScriptHeaderSize; p < ScriptLength; ++p) {
        if (GetByte(p) != OpLabel) continue;
        char name[33] = {};
        for (int i = 0; i < 32; ++i) name[i] = static_cast<char>(GetByte(p + 1 + i));
        out.push_back(":" + std::string(name));
        if (name[0]) out.push_back(":" + std::string(name).substr(1));
    }
    return out;
}

// Table against scan on the loaded script; returns how many targets were found.
int CompareTableWithScan(const std::string& what) {
    int found = 0;
    for (const std::string& target : CandidateTargets()) {
        int32_t scan = ScanForLabel(target);
        EXPECT_EQ(FindLabel(target.c_str()), scan) << what << ": target \"" << target << "\"";
        found += scan >= 0;
    }
    return found;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A random script: labels from a small set of names (one filling all 32
// bytes, one with a two-byte character), gotos, flag opcodes, conditional
// blocks with labels in their bodies and sometimes a broken total, and raw
// bytes that put the scan out of step with the instructions.
Bytes RandomScript(std::mt19937& rng, int depth = 0) {
    const std::string names[] = {"a", "b", "top", "", std::string(31, 'n'), std::string(32, 'n'),
                                 "\x82\xA0z", "a\x05", "b "};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    Bytes out;
    int items = 1 + pick(depth ? 6 : 40);
    for (int i = 0; i < items; ++i) {
        switch (pick(7)) {
            case 0:
            case 1: out = Cat({out, TextOp(OpLabel, names[pick(9)], 32, 1)}); break;
            case 2: out = Cat({out, TextOp(OpGoto, ":" + names[pick(9)], 32, 1)}); break;
            case 3: out = Cat({out, ShortOp(OpFlagSet, static_cast<int16_t>(pick(256)))}); break;
            case 4: {
                std::vector<Clause> clauses;
                for (int k = 1 + pick(3); k > 0; --k)
                    clauses.push_back({pick(2) ? "Else" : "$V1==2", depth < 3 ? RandomScript(rng, depth + 1) : Bytes{}});
                int64_t adjust = pick(5) == 0 ? static_cast<int64_t>(rng()) - 0x80000000LL : 0;
                out = Cat({out, IfBlock(clauses, pick(6) == 0 ? pick(80) - 40 : adjust)});
                break;
            }
            case 5: {
                for (int k = pick(4); k >= 0; --k) {
                    static const uint8_t raw[] = {0, 5, 7, 6, 46, 0x80, 0xFF, 11, 12, 'a'};
                    out.push_back(raw[pick(10)]);
                }
                break;
            }
            default: out = Cat({out, TextOp(pick(2) ? OpVarExpr : OpName, "V1=2", 24)}); break;
        }
    }
    return out;
}

TEST_F(FlowTest, LabelTableEqualsTheScanOnEveryScript) {
    int scripts = 0, found = 0;
    for (const char* dir : {"/tests/tools/scripts", "/demo/scripts"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(QV_SOURCE_DIR) + dir)) {
            if (entry.path().extension() != ".txt") continue;
            std::string source = ReadWholeFile(entry.path().string());
            Bytes file;
            std::string error;
            ASSERT_TRUE(AssembleScript(source, entry.path().filename().string(), &file, &error))
                << entry.path() << ": " << error;
            ScenarioInit();
            SetScriptBytes(file.data(), file.size());
            found += CompareTableWithScan(entry.path().string());
            ++scripts;
        }
    }
    EXPECT_GE(scripts, 4);
    EXPECT_GE(found, 1);  // the corpus has a label a goto finds
    std::mt19937 rng(20261219);
    for (int k = 0; k < 400; ++k) {
        ScenarioInit();
        LoadCode(RandomScript(rng));
        found += CompareTableWithScan("generated script " + std::to_string(k));
        if (HasFailure()) break;
    }
    EXPECT_GE(found, 400);  // the generated scripts do find labels
}

TEST_F(FlowTest, GotoUsesTheTableOfTheScriptNowLoaded) {
    LoadCode(Cat({TextOp(OpLabel, "here", 32, 1), TextOp(OpGoto, ":here", 32, 1)}));
    EXPECT_EQ(FindLabel(":here"), kScriptHeaderSize);
    // A target of 32 bytes names a label of 31.
    LoadCode(Cat({ShortOp(OpFlagSet, 1), TextOp(OpLabel, std::string(31, 'q'), 32, 1),
                  TextOp(OpGoto, ":" + std::string(31, 'q'), 32, 1)}));
    RunFrames(3);
    EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 3 + 34);
    EXPECT_EQ(ScenarioState.opcode, OpLabel);
    EXPECT_STREQ(LabelText, (":" + std::string(31, 'q')).c_str());
    // A load that reads nothing leaves no labels of the script before it.
    LoadCode(Cat({TextOp(OpLabel, "here", 32, 1), TextOp(OpLoadScript, "5", 32)}));
    RunFrames(2);
    ASSERT_EQ(Recorded.loads.size(), 1u);
    EXPECT_EQ(FindLabel(":here"), -1);
    ScenarioInit();
    EXPECT_EQ(FindLabel(":here"), -1);
}

// A body of gotos to a label the script does not have, in a script of a
// megabyte of labels, runs in one frame and goes on after them.
TEST_F(FlowTest, GotosToAMissingLabelInAFullScriptRunInOneFrame) {
    Bytes gotos;
    for (int k = 0; k < 1500; ++k) gotos = Cat({gotos, TextOp(OpGoto, ":absent", 32, 1)});
    Bytes body = Cat({gotos, kSetMarker});
    Bytes code = IfBlock({{"Else", body}});
    Bytes label = TextOp(OpLabel, "present", 32, 1);
    code.reserve(kScriptBufferSize);
    while (code.size() + kScriptHeaderSize + label.size() <= static_cast<size_t>(kScriptBufferSize))
        code.insert(code.end(), label.begin(), label.end());
    LoadCode(code);
    EXPECT_EQ(FindLabel(":present"), static_cast<int32_t>(kScriptHeaderSize + 1 + 4 + 37 + body.size()));
    ScriptMain();
    EXPECT_EQ(ScriptFlag(200), 1);
    EXPECT_EQ(ScenarioState.opcode, OpIf);
}

// --- flags, variables, random ---------------------------------------------------

TEST_F(FlowTest, VariableAndFlagTexts) {
    struct Case {
        int op;
        const char* text;
        int32_t v3, v100, f12;  // expected after; V3 starts at 10, F12 at 1
    };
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
        EXPECT_EQ(ScenarioState.pc, kScriptHeaderSize + 25);
        EXPECT_EQ(ScenarioState.vars[3], c.v3);
        EXPECT_EQ(ScenarioState.vars[100], c.v100);
        EXPECT_EQ(ScriptFlag(12), c.f12);
        int others = 0;
        for (int n = 0; n < 256; ++n) others += (n != 3 && n != 100) ? ScenarioState.vars[n] : 0;
        EXPECT_EQ(others, 0);
    }
}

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
    RunFrames(4);
    EXPECT_EQ(ScriptFlag(255), 1);
    EXPECT_EQ(ScriptFlag(9), 1);
    EXPECT_EQ(ScriptFlag(8), 0);
    EXPECT_EQ(ScenarioState.flags[31], 0x80);  // flag n is bit n mod 8 of byte n div 8
    EXPECT_EQ(ScenarioState.flags[1], 0x02);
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
    const Case cases[] = {{10, 20, 10, 20}, {20, 20, 0, 0}, {30, 20, 0, 0}, {-5, 3, 0, 3}, {250, 1000, 250, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ScenarioInit();
        std::memset(ScenarioState.flags, 0xFF, sizeof(ScenarioState.flags));
        LoadCode({OpFlagRangeClear, static_cast<uint8_t>(c.first & 0xFF), static_cast<uint8_t>((c.first >> 8) & 0xFF),
                  static_cast<uint8_t>(c.end & 0xFF), static_cast<uint8_t>((c.end >> 8) & 0xFF)});
        ScriptMain();
        for (int n = 0; n < 256; ++n) EXPECT_EQ(ScriptFlag(n), (n >= c.lo && n < c.hi) ? 0 : 1) << n;
    }
}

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
    ScriptMain();
    EXPECT_GE(ScenarioState.randomResult, 0);
    EXPECT_LT(ScenarioState.randomResult, 2);
}

TEST_F(FlowTest, RankOfFiveVariables) {
    struct Case {
        int32_t v[5];
        int32_t first, second;
    };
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
    LoadCode(Cat({TextOp(OpLoadScript, std::string(32, '7'), 32), Bytes{0x41, 0x41}}));
    ScriptMain();
    ASSERT_EQ(Recorded.loads.size(), 1u);
    EXPECT_EQ(Recorded.loads[0], "SCRIPT/sc" + std::string(32, '7') + ".bin");
}

TEST_F(FlowTest, LoadedScriptRunsFromItsStart) {
    // A stand-in load that puts another script into the buffer, as the real one does.
    static Bytes next;
    next = Code("FlagSet flag=77");
    next.insert(next.begin(), kScriptHeaderSize, 0);
    ScenarioCalls.loadScript = [](const char*) -> int32_t {
        std::memset(ScriptBuffer, 0, sizeof(ScriptBuffer));
        std::memcpy(ScriptBuffer, next.data(), next.size());
        ScriptBufferLoaded(static_cast<int32_t>(next.size()));
        return 1;
    };
    LoadTestScript("LoadScript script=\"5\"\nFlagSet flag=1");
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
    SpriteInit();
    LoadTestScript("AutoSave");
    std::strcpy(ScenarioState.eventName, "PICTURE/EVENT/ev0001.bmp");
    std::strcpy(ScenarioState.charImage[0], "PICTURE/CHAR/ch00101.bmp");
    std::strcpy(ScenarioState.charImage[1], "PICTURE/CHAR/ch00201.bmp");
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

TEST_F(FlowTest, StaffRollForcesEffectsButSavesThePlayersSetting) {
    SettingsBlock.effectsOn = 0;
    LoadTestScript("StaffRollStart\nStaffRollStart\nSystemSave\nAutoSave\nStaffRollEnd\nStaffRollEnd\n");
    ScriptMain();
    EXPECT_EQ(ScenarioState.messageMode, MsgStaffRoll);
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    EXPECT_EQ(StaffRollTimer.legLength, 20000u);
    EXPECT_EQ(StaffRollTimer.startTime, FakeNow());
    EXPECT_EQ(StaffRollTimer.legToggle, 0u);
    ScriptMain();  // a second start keeps the player's value
    EXPECT_EQ(SavedEffectsOn, 0u);
    ScriptMain();
    EXPECT_EQ(Recorded.effectsOnAtSave, 0u);
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    Recorded.effectsOnAtSave = 99;
    ScriptMain();
    EXPECT_EQ(Recorded.effectsOnAtSave, 0u);
    EXPECT_EQ(PlayerEffectsOn(), 0u);
    ScriptMain();
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    EXPECT_EQ(SettingsBlock.effectsOn, 0u);
    SettingsBlock.effectsOn = 1;  // the player turns effects on afterwards
    ScriptMain();                 // an end without a roll changes nothing
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
}

TEST_F(FlowTest, NewGameDuringTheStaffRollGivesTheSettingBack) {
    SettingsBlock.effectsOn = 0;
    LoadTestScript("StaffRollStart");
    ScriptMain();
    EXPECT_EQ(SettingsBlock.effectsOn, 1u);
    ScenarioInit();
    EXPECT_EQ(SettingsBlock.effectsOn, 0u);
    EXPECT_EQ(StaffRollRunning, 0);
}

}  // namespace
