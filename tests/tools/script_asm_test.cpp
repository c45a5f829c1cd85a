/*
 * Checks the script assembler from several sides: the bytes it writes, the line and wording of its
 * refusals, the way back through the disassembler, and the scrasm program run through the shell.
 * Assemble and AssembleError wrap the library call and record a failure when it does not go the
 * way the test expects, so a test can work directly on the returned bytes or message.
 * WaitInBodyTest also runs an accepted script in the interpreter, frame by frame on a fake clock,
 * to show that the assembler's rule about waits agrees with what scripts do.
 */
#include "tools/kit/script_asm.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scenario/interpreter.h"
#include "tests/support/script_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// If the directory cannot be opened the list is empty, and the minimum of three scripts in
// RoundTripsEveryTestScript turns that into a failure instead of a loop that checks nothing.
std::vector<std::string> TestScripts() {
    std::vector<std::string> paths;
    std::string dir = std::string(QV_SOURCE_DIR) + "/tests/tools/scripts";
    DIR* d = opendir(dir.c_str());
    if (!d) return paths;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The size is tested first because for a name such as "." the subtraction would wrap
        // around and substr would throw.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") paths.push_back(dir + "/" + name);
    }
    closedir(d);
    return paths;
}

// ASSERT cannot be used in a function that returns a value, so after a failure the caller goes on
// with whatever bytes are in out.
Bytes Assemble(const std::string& source, const std::string& name = "") {
    Bytes out;
    std::string error;
    EXPECT_TRUE(AssembleScript(source, name, &out, &error)) << error;
    return out;
}

std::string AssembleError(const std::string& source, const std::string& name = "") {
    Bytes out;
    std::string error;
    EXPECT_FALSE(AssembleScript(source, name, &out, &error)) << source;
    return error;
}

// The source is not compared with the disassembly, since different spellings can give the same
// bytes. Equal bytes after the second assembly show that the text lost nothing, and an equal
// second text shows that the disassembler's spelling is stable.
TEST(ScriptAsm, RoundTripsEveryTestScript) {
    std::vector<std::string> paths = TestScripts();
    ASSERT_GE(paths.size(), 3u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Bytes first = Assemble(ReadText(path));
        std::string text, error;
        ASSERT_TRUE(DisassembleScript(first.data(), first.size(), &text, &error)) << error;
        Bytes second = Assemble(text);
        EXPECT_EQ(first, second) << text;
        std::string again;
        ASSERT_TRUE(DisassembleScript(second.data(), second.size(), &again, &error)) << error;
        EXPECT_EQ(text, again);
    }
}

TEST(ScriptAsm, WritesShiftJisTextsAndLittleEndianNumbers) {
    Bytes b = Assemble("Name name=\"ナレーター\"\nMessage no=0x01020304 character=-2 voice=\"NO\"\nWait ms=-1");
    const char kNarrator[] = "\x83\x69\x83\x8C\x81\x5B\x83\x5E\x81\x5B";  // ナレーター
    ASSERT_EQ(b.size(), 32u + 25 + 271 + 3);
    EXPECT_EQ(b[32], OpName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[33]), 10), kNarrator);
    for (int i = 10; i < 24; ++i) EXPECT_EQ(b[33 + i], 0) << i;
    // Message starts at 32 + 25 = 57. Its number takes m[1] to m[4], low byte first, the voice
    // text starts at m[5], and character is at m[13], where -2 is the 16-bit 0xFFFE, stored as FE
    // FF.
    const uint8_t* m = &b[57];
    EXPECT_EQ(m[0], OpMessage);
    EXPECT_EQ(m[1], 0x04);
    EXPECT_EQ(m[4], 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 5)), "NO");
    EXPECT_EQ(m[13], 0xFE);
    EXPECT_EQ(m[14], 0xFF);
    EXPECT_EQ(b[b.size() - 2], 0xFF);
    EXPECT_EQ(b[b.size() - 1], 0xFF);
}

TEST(ScriptAsm, BlocksCarryTheirLengths) {
    Bytes b = Assemble("If cond=\"$V1==1\"\n  FlagSet flag=2\nElse\nEndIf\nHalt");
    // 7, total, clause ("$V1==1", pad, length 4 + 3, body), clause ("Else", pad, length 4), Halt.
    ASSERT_EQ(b.size(), 32u + 1 + 4 + 37 + 3 + 37 + 2);
    EXPECT_EQ(b[32], OpIf);
    // The top byte is widened to unsigned before the shift, since as an int a value of 128 or more
    // would reach the sign bit. The total counts its own four bytes but not the opcode, which
    // makes 81.
    uint32_t total = b[33] | b[34] << 8 | b[35] << 16 | static_cast<uint32_t>(b[36]) << 24;
    EXPECT_EQ(total, 4u + 37 + 3 + 37);
    // A clause length counts its own four bytes and the body, but not the 33-byte text in front.
    // With a 3-byte FlagSet it is 7, so the next clause starts 33 + 7 = 40 bytes further on.
    EXPECT_EQ(b[37 + 33], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[37 + 40])), "Else");
    EXPECT_EQ(b[37 + 40 + 33], 4);
    EXPECT_EQ(b[b.size() - 2], OpHalt);
}

TEST(ScriptAsm, AcceptsFieldsThatFillTheirWidth) {
    // The 24 letters leave no room for a closing zero: the last one is in b[56] and the next
    // opcode follows at once in b[57]. The script number agrees with the output name.
    Bytes b = Assemble("Name name=\"ABCDEFGHIJKLMNOPQRSTUVWX\"\nScriptNo number=1009", "out/sc1009.bin");
    EXPECT_EQ(b[33 + 23], 'X');
    EXPECT_EQ(b[57], OpScriptNo);
}

struct Refusal {
    const char* source;
    const char* fileName;
    int line;
    const char* words;  // part of the message
};

TEST(ScriptAsm, RefusesWhatTheInterpreterCannotRunAsMeant) {
    const Refusal cases[] = {
        {"Nop1\nName name=\"ABCDEFGHIJKLMNOPQRSTUVWXY\"", "", 2, "longer than its 24-byte field"},
        {"Name name=\"あいうえおかきくけこさしす\"", "", 1, "26 bytes"},
        {"If cond=\"Else\"\n  Label name=\"x\"\nEndIf", "", 2, "label inside a conditional body"},
        {"LoadScript script=\"abc\"", "", 1, "digits"},
        {"LoadScript script=\"$V\"", "", 1, "$V"},
        {"LoadScript script=\"$X3\"", "", 1, "digits"},
        {"LoadScript script=\"01009\"", "", 1, "leading zeros"},
        {"LoadScript script=\"$V256\"", "", 1, "0 to 255"},
        {"Nop1\nIf cond=\"$V05==3\"\nEndIf", "", 2, "leading zeros"},
        {"If cond=\"$F007==1\"\nEndIf", "", 1, "leading zeros"},
        {"If cond=\"Else\"\n  Wait ms=5\n  FlagSet flag=1\nEndIf", "", 3, "Wait on line 2 waits"},
        {"If cond=\"$V1==1\"\n  Message no=1\n  Message no=2\nEndIf", "", 3, "Message on line 2 waits"},
        {"If cond=\"Else\"\n  If cond=\"Else\"\n    Message no=1\n  EndIf\n  FlagSet flag=1\nEndIf", "", 5,
         "Message on line 3 waits"},
        // Only the first clause waits; after the inner block that way still has its wait.
        {"If cond=\"Else\"\n  If cond=\"$V1==1\"\n    Wait ms=5\n  ElseIf cond=\"$V1==2\"\n    FlagSet flag=1\n"
         "  EndIf\n  Halt\nEndIf",
         "", 7, "Wait on line 3 waits"},
        // A block after the wait runs in the same frame too.
        {"If cond=\"Else\"\n  Wait ms=5\n  If cond=\"Else\"\n    FlagSet flag=1\n  EndIf\nEndIf", "", 4,
         "Wait on line 2 waits"},
        {"Label name=\"a\\x00b\"", "", 1, "NUL"},
        {"Label name=\"a\"\nGoto label=\"a\\x00\"", "", 2, "NUL"},
        {"Label name=\"a\"\nGoto target=\":a\\x00z\"", "", 2, "NUL"},
        {"; \x83\x65\x83\x58\x83\x67\nHalt", "", 1, "not UTF-8 (byte 0x83 at column 3)"},  // Shift-JIS
        {"Halt\nName name=\"\x82\xA0\"", "", 2, "not UTF-8"},
        {"Name name=\"\xC0\xAF\"", "", 1, "not UTF-8"},          // overlong "/"
        {"Name name=\"\xED\xA0\x80\"", "", 1, "not UTF-8"},      // a surrogate
        {"Name name=\"\xE3\x81\"", "", 1, "not UTF-8"},          // cut short
        {"\xEF\xBB\xBFHalt\n\xEF\xBB\xBFHalt", "", 2, "expected an opcode name"},  // only one in front is skipped
        {"ScriptNo number=1010", "SCRIPT/sc1009.bin", 1, "does not match"},
        {"Frobnicate", "", 1, "unknown opcode"},
        {"Wait seconds=3", "", 1, "no operand"},
        {"Wait ms=1 ms=2", "", 1, "twice"},
        {"Wait ms=40000", "", 1, "-32768 to 32767"},
        {"Wait ms=\"5\"", "", 1, "is a number"},
        {"Name name=5", "", 1, "is a text"},
        {"Goto label=\"nowhere\"\nLabel name=\"here\"", "", 1, "no label \"nowhere\""},
        {"Goto target=\"x\"", "", 1, "never matches"},
        {"Label name=\"a\"\nLabel name=\"a\"", "", 2, "already defined on line 1"},
        {"Label name=\"abcdefghijklmnopqrstuvwxyz0123456\"", "", 1, "cannot be reached"},
        {"If cond=\"$V1==1\"\nElse\nElseIf cond=\"$V1==2\"\nEndIf", "", 3, "follow Else"},
        {"If cond=\"$V1==1\"\nElseIf cond=\"$V1==2\"\nElseIf cond=\"$V1==3\"\nElseIf cond=\"$V1==4\"\n"
         "ElseIf cond=\"$V1==5\"\nElseIf cond=\"$V1==6\"\nElseIf cond=\"$V1==7\"\nElseIf cond=\"$V1==8\"\n"
         "ElseIf cond=\"$V1==9\"\nEndIf",
         "", 9, "eight clauses"},
        {"EndIf", "", 1, "outside"},
        {"Nop1\nIf cond=\"Else\"\nNop1", "", 2, "without EndIf"},
        {"If cond=\"$V1=1\"\nEndIf", "", 1, "< <= > >= =="},
        {"If cond=\"$V1==x\"\nEndIf", "", 1, "end in a number"},
        {"If cond=\"$V300==1\"\nEndIf", "", 1, "0 to 255"},
        {"If cond=\"_SEL=1\"\nEndIf", "", 1, "_name=option=N"},
        {"If cond=\"whatever\"\nEndIf", "", 1, "unknown condition"},
        {"FlagExpr text=\"F12:1\"", "", 1, "\"=\""},
        {"FlagExpr text=\"F256=1\"", "", 1, "0 to 255"},
        {"VarExpr text=\"V3*=2\"", "", 1, "= += + -= -"},
        {"VarExpr text=\"V3=\"", "", 1, "end in its value"},
        {"FlagSet flag=256", "", 1, "0 to 255"},
        {"FlagRangeClear first=0 end=300", "", 1, "256"},
        {"Random low=5 high=5", "", 1, "low below high"},
        {"Random low=0 high=0", "", 1, "high above 0"},
        {"Byte value=12", "", 1, "no-op bytes"},
        {"Name name=\"\xF0\x9F\x98\x80\"", "", 1, "Shift-JIS cannot hold"},
        {"Name name=\"open", "", 1, "unterminated"},
        {"Nop1\nNop1\nHeader bytes=x\"01\"", "", 3, "first"},
        {"Wait ms=12abc", "", 1, "bad value"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.source);
        std::string error = AssembleError(c.source, c.fileName);
        // Searching back from position 0 can match just at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

// A byte-order mark in front of the source is not part of it.
TEST(ScriptAsm, SkipsAByteOrderMark) {
    EXPECT_EQ(Assemble("\xEF\xBB\xBFName name=\"\xE3\x81\x82\"\nHalt"), Assemble("Name name=\"\xE3\x81\x82\"\nHalt"));
    EXPECT_EQ(Assemble("\xEF\xBB\xBF"), Assemble(""));
}

// Runs scripts without a display and on a clock that the test moves by hand, so a wait ends after
// FakeAdvance and not with real time.
class WaitInBodyTest : public ::testing::Test {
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
    }
};

// A waiting opcode that ends what runs in the block's frame is taken, and the
// interpreter runs it so: the wait takes over from the next frame, and the
// script goes on after the block (or at the goto's label) once it is over.
TEST_F(WaitInBodyTest, AWaitThatEndsItsFrameIsTakenAndTakesOver) {
    // The first condition is false, so the Else clause sets flag 1 and its inner block waits. Nop1
    // and Zeros may follow that wait because they change nothing, and Goto may follow the second
    // one because it leaves the block.
    LoadTestScript(
        "If cond=\"$V1==1\"\n"
        "  FlagSet flag=9\n"
        "ElseIf cond=\"Else\"\n"
        "  FlagSet flag=1\n"
        "  If cond=\"Else\"\n"
        "    Wait ms=100\n"
        "    Nop1\n"
        "  EndIf\n"
        "  Zeros count=2\n"
        "EndIf\n"
        "FlagSet flag=2\n"
        "If cond=\"Else\"\n"
        "  Wait ms=100\n"
        "  Goto label=\"on\"\n"
        "  FlagSet flag=7\n"  // after the goto: never runs
        "EndIf\n"
        "FlagSet flag=8\n"
        "Label name=\"on\"\n"
        "FlagSet flag=3\n");
    ScriptMain();
    EXPECT_EQ(ScriptFlag(1), 1);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    EXPECT_EQ(ScenarioState.waitKind, 0);
    RunFrames(3);
    EXPECT_EQ(ScriptFlag(2), 0) << "the wait holds the script";
    FakeAdvance(100);
    RunFrames(3);  // the wait ends, the instruction after the block, then the second block
    EXPECT_EQ(ScriptFlag(2), 1);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    // After the second wait the goto jumps to "on" and flag 3 is set. Flag 7 behind the goto and
    // flag 8 between the block and the label are passed over.
    FakeAdvance(100);
    RunFrames(4);
    EXPECT_EQ(ScriptFlag(3), 1);
    EXPECT_EQ(ScriptFlag(7), 0);
    EXPECT_EQ(ScriptFlag(8), 0);
    EXPECT_EQ(ScriptFlag(9), 0);
}

TEST(ScriptAsm, ScriptNoMatchingItsFileIsAccepted) {
    Assemble("ScriptNo number=1009", "SCRIPT/sc1009.bin");
    Assemble("ScriptNo number=5", "notes.bin");  // no number in the name: nothing to match
}

// The program itself: assemble to a file, disassemble it, and fail on a cut file.
TEST(ScriptAsm, ScrasmProgram) {
    // mkdtemp writes the chosen name into its argument, so this has to be a writable array.
    char dirTemplate[] = "/tmp/scrasm_test_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string tool = std::string(QV_BINARY_DIR) + "/scrasm";
    {
        std::ofstream src(dir + "/a.txt");
        src << "ScriptNo number=1009\nWait ms=10\nHalt\n";
    }
    // Each command overwrites err.txt, so the file holds the messages of the last run and must be
    // read before the next.
    std::string quiet = " 2>" + dir + "/err.txt";
    EXPECT_EQ(std::system((tool + " " + dir + "/a.txt -o " + dir + "/sc1009.bin" + quiet).c_str()), 0);
    EXPECT_NE(std::system((tool + " " + dir + "/a.txt -o " + dir + "/sc1010.bin" + quiet).c_str()), 0);
    EXPECT_NE(ReadText(dir + "/err.txt").find("line 1:"), std::string::npos);
    EXPECT_EQ(std::system((tool + " -d " + dir + "/sc1009.bin -o " + dir + "/back.txt" + quiet).c_str()), 0);
    EXPECT_EQ(ReadText(dir + "/back.txt"), "ScriptNo number=1009\nWait ms=10\nHalt\n");

    std::string whole = ReadText(dir + "/sc1009.bin");
    {
        std::ofstream cut(dir + "/cut.bin", std::ios::binary);
        // The file has 32 + 5 + 3 + 2 = 42 bytes, of which 39 are kept. Wait starts at 37 and
        // keeps its opcode and one of two operand bytes; the error names that start, not the place
        // where the bytes ran out.
        cut << whole.substr(0, whole.size() - 3);  // into the wait's operand
    }
    EXPECT_NE(std::system((tool + " -d " + dir + "/cut.bin" + quiet + " >/dev/null").c_str()), 0);
    EXPECT_NE(ReadText(dir + "/err.txt").find("offset 37:"), std::string::npos);
    // Help goes to standard output with status 0; a wrong call gets it on stderr with 2.
    for (const char* flag : {" -h", " --help"}) {
        EXPECT_EQ(std::system((tool + flag + " > " + dir + "/help.txt" + quiet).c_str()), 0) << flag;
        EXPECT_EQ(ReadText(dir + "/help.txt").rfind("usage: scrasm SOURCE -o OUTPUT.bin\n", 0), 0u);
    }
    int wrong = std::system((tool + " > " + dir + "/help.txt" + quiet).c_str());
    // system returns a wait status, so the exit code has to be unpacked; -1 stands for a program
    // that did not exit normally.
    EXPECT_EQ(WIFEXITED(wrong) ? WEXITSTATUS(wrong) : -1, 2);
    EXPECT_EQ(ReadText(dir + "/help.txt"), "");
    // rmdir removes just an empty directory, so a file added to this test must be listed here too.
    for (const char* f : {"a.txt", "sc1009.bin", "back.txt", "cut.bin", "err.txt", "help.txt"})
        unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
}

}  // namespace
