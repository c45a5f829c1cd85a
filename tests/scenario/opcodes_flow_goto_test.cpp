// The goto and its label table: gotos out of and over conditional blocks,
// and the table against the scan on every script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"
#include "tests/support/flow_fixture.h"
#include "tests/support/script_fixture.h"
#include "tools/kit/script_asm.h"

namespace {

// --- gotos out of and over conditional blocks -----------------------------------------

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

}  // namespace
