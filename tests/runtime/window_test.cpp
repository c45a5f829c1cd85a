// Start-up, the loop's turns and the window procedure, on the headless backend.
#include "runtime/window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/game_hooks.h"
#include "game/game_main.h"
#include "platform/display_loss.h"
#include "platform/file_io.h"
#include "platform/headless.h"
#include "runtime/draw_thread.h"
#include "runtime/input.h"
#include "scenario/screen_helpers.h"
#include "screens/name_entry.h"
#include "screens/sys_data.h"
#include "tests/support/bounded_child.h"
#include "tests/support/headless_env.h"

namespace {

// Shift-JIS hiragana.
const std::string kA = "\x82\xA0", kI = "\x82\xA2", kU = "\x82\xA4", kE = "\x82\xA6";

// Shared fixture: a test gets the headless backend, a fake clock, a SAVE folder and blank name
// fields. No sys.dat exists until a test writes one, so whatever is stored must be in place before
// StartUp runs.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        InstallGameHooks();
        InstallFakeClock();
        ResetDrawState();
        // Draw state is reset and inline drawing chosen before a test can call WinMainStartUp, and
        // the flag is put back in TearDown so it doesn't leak into other tests of the same
        // process.
        DrawThreadInline = true;
        std::filesystem::create_directory("SAVE");
        NameEntryActive = 0;
        NameEntryFocus = 0;
        NameEntryCaret = 0;
        NameEntryCommitted = 0;
        FamilyName[0] = GivenName[0] = 0;
    }
    void TearDown() override {
        // A start-up that returned something other than -2 gets no shutdown here. The shutdown
        // comes before the fake clock and the platform are taken away, so it still runs on both.
        if (started_) WinMainShutdown();
        DrawThreadInline = false;
        RemoveFakeClock();
        PlatformShutdown();
    }
    // Remembers whether the start went through. In these tests -2 means carry on into the loop, -1
    // means refused because of another copy, and 0 means that input set-up failed.
    int StartUp() {
        int r = WinMainStartUp(1);
        started_ = r == -2;
        return r;
    }
    // Dispatches what start-up queued, so tests see the state after the window's first messages. A
    // fatal assertion in here ends just this helper, not the calling test, which would run on.
    void StartAndSettle() {
        ASSERT_EQ(StartUp(), -2);
        ASSERT_TRUE(DispatchPendingEvents());
    }
    // A smaller size writes just the leading bytes of the record, which is how a cut-off file is
    // made. The size must not exceed the record, as the bytes are read straight from it.
    static void WriteSysDat(const SettingsBlockRecord& block, size_t size = sizeof(SettingsBlockRecord)) {
        WriteBytes(kSystemDataPath, std::string(reinterpret_cast<const char*>(&block), size));
    }
    // The one message box of a refused second copy.
    static void ExpectAlreadyRunningBox() {
        // The count is asserted first because the lines below index element 0, which an empty list
        // doesn't have.
        ASSERT_EQ(HeadlessMessageBoxes().size(), 1u);
        EXPECT_EQ(HeadlessMessageBoxes()[0].text,
                  "\x8A\xF9\x82\xC9\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B");  // 既に起動しています。
        EXPECT_EQ(HeadlessMessageBoxes()[0].caption, "Quenvale ver1.03 ");
    }
    // Matches a whole log entry, wherever it stands in the log. Tests that care about order index
    // the log instead.
    static bool Logged(const std::string& entry) {
        const auto& log = HeadlessWindowLog();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // As a member it is built before SetUp makes SAVE and destroyed after TearDown has finished
    // with the files.
    ScratchDir dir_;
    bool started_ = false;
};

// No sys.dat is written, so the values below are the built-in defaults.
TEST_F(WindowTest, FirstRunOpensFramedWindowWithDefaults) {
    StartAndSettle();
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(SettingsBlock.textSpeed, 5u);
    EXPECT_EQ(SettingsBlock.voiceVolume, 6u);
    EXPECT_EQ(SettingsBlock.bgmVolume, 3u);
    EXPECT_EQ(SettingsBlock.navigator, 1);
    EXPECT_EQ(SettingsBlock.charaVoiceOn[7], 1u);
    EXPECT_STREQ(FamilyName, "");
    // Created 800 x 600 outside at the default place (40, 30), then moved so
    // that its client area is exactly 800 x 600 where the client area was.
    const auto& log = HeadlessWindowLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "create framed");
    EXPECT_EQ(log[1], "move 43 55 806 628");
    EXPECT_EQ(log[2], "show");
    int w, h;
    PlatformGetClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The move's message leaves the origin less the caption button height.
    EXPECT_EQ(CaptionButtonHeight, 18);
    // The outer corner at 43, 55 plus a frame of 3 at the left and 25 at the top puts the client
    // area at 46, 80. The outer size agrees: 800 + 3 + 3 = 806 and 600 + 25 + 3 = 628. The stored
    // y is then 80 - 18 = 62.
    EXPECT_EQ(ClientOrigin.x, 46);
    EXPECT_EQ(ClientOrigin.y, 80 - 18);
    EXPECT_EQ(WindowActive, 1);
    EXPECT_EQ(RenderLimiter.mode, 2);
    EXPECT_EQ(LogicLimiter.mode, 2);
}

TEST_F(WindowTest, StoredSettingsChooseModeAndNames) {
    struct Case {
        const char* what;
        uint32_t screenMode;
        size_t size;
        int windowed;
    };
    const Case cases[] = {
        {"full screen", 0, sizeof(SettingsBlockRecord), 0},
        {"framed", 1, sizeof(SettingsBlockRecord), 1},
        {"an odd mode counts as framed", 7, sizeof(SettingsBlockRecord), 1},
        {"a one-byte file leaves the mode zero: full screen", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Value-initialised, so fields not set below are zero. That also ends the name, since the
        // copy of 8 bytes brings no terminator of its own.
        SettingsBlockRecord block{};
        block.skipKind = 1;  // the one byte of the short file
        block.screenMode = c.screenMode;
        block.textSpeed = 9;
        std::memcpy(block.familyName, "Kurosawa", 8);
        WriteSysDat(block, c.size);
        ASSERT_EQ(StartUp(), -2);
        EXPECT_EQ(Windowed, c.windowed);
        // The short file holds one byte, so the mode 1, the speed 9 and the name set above never
        // reach the disk. A file that exists but is short therefore behaves differently from a
        // missing one, which gives speed 5 and a framed window.
        if (c.size == 1) {
            EXPECT_EQ(SettingsBlock.textSpeed, 0u);  // behind the short file: zero, not the default
            EXPECT_STREQ(FamilyName, "");
        } else {
            EXPECT_EQ(SettingsBlock.textSpeed, 9u);
            EXPECT_STREQ(FamilyName, "Kurosawa");
        }
        EXPECT_EQ(HeadlessWindowLog().at(0), c.windowed ? "create framed" : "create fullscreen");
        // Ends this pass by hand and begins a new platform, so that entry 0 of the window log is
        // the next pass's own creation. Clearing started_ keeps TearDown from shutting down a
        // second time after the last pass.
        WinMainShutdown();
        started_ = false;
        PlatformInit(PlatformBackend::Headless);
        ResetDrawState();
    }
}

TEST_F(WindowTest, FullScreenClientOriginIsZero) {
    SettingsBlockRecord block{};
    block.screenMode = 0;
    WriteSysDat(block);
    StartAndSettle();
    EXPECT_EQ(ClientOrigin.x, 0);
    EXPECT_EQ(ClientOrigin.y, 0);
    // Without a frame the outer rectangle equals the client area, so the move carries no offsets.
    EXPECT_EQ(HeadlessWindowLog().at(1), "move 0 0 800 600");
}

TEST_F(WindowTest, UnterminatedStoredNamesAreCutAt31Bytes) {
    SettingsBlockRecord block{};
    block.screenMode = 1;
    // Fills the whole field and leaves no terminator, so the length of 31 can come only from the
    // cut made when the names are loaded.
    std::memset(block.familyName, 'F', sizeof block.familyName);
    std::memset(block.givenName, 'G', sizeof block.givenName);
    WriteSysDat(block);
    ASSERT_EQ(StartUp(), -2);
    EXPECT_EQ(std::strlen(FamilyName), 31u);
    EXPECT_EQ(std::strlen(GivenName), 31u);
}

TEST_F(WindowTest, SecondCopyShowsMessageAndExits) {
    // Has to be set before StartUp, which is where the other copy is looked for.
    HeadlessSetOtherInstance(1);
    EXPECT_EQ(StartUp(), -1);
    ExpectAlreadyRunningBox();
    EXPECT_FALSE(PlatformWindowExists());
}

TEST_F(WindowTest, InputSetUpFailuresEndStartUp) {
    struct Case {
        int object, mouse, keyboard;
        std::vector<std::pair<std::string, std::string>> boxes;
    };
    // The literals are split after some bytes because a hex escape takes in as many hex digits as
    // follow: \x83 directly before F would be read as one escape, \x83F. A failed device gives two
    // boxes, its own and then DInputInit's, while a failed DirectInput object gives just the
    // latter.
    const Case cases[] = {
        {1, 0, 0, {{"DirectInput\x83I\x83u\x83W\x83" "F\x83N\x83g\x8E\xE6\x93\xBE\x8E\xB8\x94s", "DInputInit"}}},
        {0, 0, 1,
         {{"\x83L\x81[\x83{\x81[\x83h\x83" "f\x83o\x83" "C\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s", "KeyBoardInit"},
          {"\x83L\x81[\x83{\x81[\x83h\x8E\xE6\x93\xBE\x8E\xB8\x94s", "DInputInit"}}},
        {0, 1, 0,
         {{"\x83}\x83" "E\x83X\x83" "f\x83o\x83" "C\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s", "MousetInit"},
          {"\x83}\x83" "E\x83X\x8E\xE6\x93\xBE\x8E\xB8\x94s", "DInputInit"}}},
    };
    for (const Case& c : cases) {
        PlatformInit(PlatformBackend::Headless);
        HeadlessSetInputCreateFails(c.object, c.mouse, c.keyboard);
        EXPECT_EQ(WinMainStartUp(1), 0);
        const auto& boxes = HeadlessMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, c.boxes[i].first);
            EXPECT_EQ(boxes[i].caption, c.boxes[i].second);
        }
        EXPECT_EQ(DrawThreadRunning, 0);  // the draw thread never started
        // No WinMainShutdown follows a failed start-up here, so the single-instance name is
        // released by hand before the next pass starts up again.
        PlatformReleaseSingleInstance();
    }
}

TEST_F(WindowTest, ActiveTurnRunsAFrameInactiveTurnOnlyRedrawsAndSleeps) {
    StartAndSettle();
    HeadlessSetCursorClient(10, 20);
    // Both baselines are taken just before the turn, so the differences below belong to that turn
    // alone. They are taken afresh for the inactive turn for the same reason.
    int32_t write = WriteIndex;
    uint32_t slept = FakeSleptMs();
    ASSERT_TRUE(MessageLoopTurn());
    EXPECT_EQ(MouseState.x, 10);
    EXPECT_EQ(MouseState.y, 20);
    EXPECT_NE(WriteIndex, write);  // the frame was handed over
    EXPECT_EQ(FrameReady, 1);
    EXPECT_GE(FakeSleptMs() - slept, 25u);  // the logic limiter paced it

    HeadlessActivate(0, 0);
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(WindowActive, 0);
    // The cursor is moved away from 10, 20 so that a turn that did read input would show 300 in
    // MouseState.
    HeadlessSetCursorClient(300, 300);
    write = WriteIndex;
    slept = FakeSleptMs();
    ASSERT_TRUE(MessageLoopTurn());
    EXPECT_EQ(MouseState.x, 10);  // no input read, no game frame
    EXPECT_EQ(WriteIndex, write);
    EXPECT_GE(FakeSleptMs() - slept, 100u);
}

TEST_F(WindowTest, ActivationRestartsDrawRatePeriod) {
    StartAndSettle();
    // Makes the period stale in both respects, a count of 9 and a start 5000 ms back, so neither
    // check below can pass unless the activation resets it.
    RenderLimiter.frameCount = 9;
    FakeAdvance(5000);
    HeadlessActivate(1, 0);
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(DrawFpsPeriodStart, ClockMs());
    EXPECT_EQ(RenderLimiter.frameCount, 0);
}

TEST_F(WindowTest, EscapeInFramedWindowOnlyMinimises) {
    StartAndSettle();
    PlatformPostEvent({EventType::KeyDown, VK_ESCAPE_CODE, 0});
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(EscapeState, 1);
    EXPECT_EQ(Windowed, 1);
    EXPECT_TRUE(Logged("show minimized"));
    EXPECT_EQ(WindowActive, 0);
    // The 2 is activation by a click, here on a minimised window. In the framed case it just makes
    // the window active again, with no change of mode.
    HeadlessActivate(2, 1);
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(WindowActive, 1);
}

TEST_F(WindowTest, EscapeLeavesFullScreenAndClickReturnsOnce) {
    SettingsBlockRecord block{};
    block.screenMode = 0;
    WriteSysDat(block);
    StartAndSettle();
    ASSERT_EQ(Windowed, 0);
    PlatformPostEvent({EventType::KeyDown, VK_ESCAPE_CODE, 0});
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(SettingsBlock.screenMode, 1u);
    // Leaving full screen ends with 0, where the same key in a framed window leaves 1. The mode
    // change is also written to the settings block at once, not at closing.
    EXPECT_EQ(EscapeState, 0);
    EXPECT_EQ(WindowActive, 0);  // minimised
    // The first click after Escape undoes the switch, in the window and in the settings block
    // alike.
    HeadlessActivate(2, 1);
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Windowed, 0);
    EXPECT_EQ(SettingsBlock.screenMode, 0u);
    EXPECT_EQ(WindowActive, 1);
    // Minimised again some other way: the click must not switch modes again.
    HeadlessMinimize();
    ASSERT_TRUE(DispatchPendingEvents());
    HeadlessActivate(2, 1);
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Windowed, 0);
}

// A key that goes down and up before the frame reads it (a key sent by a
// tool, a quick tap) still switches the screen mode, once.
TEST_F(WindowTest, TapOfF2BetweenTwoFramesSwitchesTheScreenModeOnce) {
    StartAndSettle();
    ASSERT_TRUE(MessageLoopTurn());
    ASSERT_EQ(Windowed, 1);
    // Down and up are both sent before the turn, so the key is already up when the frame reads the
    // keyboard. Reading the current state alone would miss it.
    HeadlessSetKey(DIK_F2, 1);
    HeadlessSetKey(DIK_F2, 0);
    ASSERT_TRUE(MessageLoopTurn());
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Windowed, 0);
    EXPECT_EQ(PlatformGetWindowStyle(), WindowStyle::FullScreen);
    EXPECT_EQ(SettingsBlock.screenMode, 0u);
    // Further turns without a key show that the remembered tap is used up. Were it kept, the mode
    // would flip on each of these turns.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(MessageLoopTurn());
        ASSERT_TRUE(DispatchPendingEvents());
    }
    EXPECT_EQ(Windowed, 0);
    // A second tap goes back to framed, so using up the first one doesn't block later ones.
    HeadlessSetKey(DIK_F2, 1);
    HeadlessSetKey(DIK_F2, 0);
    ASSERT_TRUE(MessageLoopTurn());
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(Windowed, 1);
}

TEST_F(WindowTest, MinimisingStopsGameFrames) {
    StartAndSettle();
    HeadlessMinimize();
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(WindowActive, 0);
    int32_t write = WriteIndex;
    MessageLoopTurn();
    EXPECT_EQ(WriteIndex, write);
}

TEST_F(WindowTest, CloseWritesSettingsAndQuits) {
    StartAndSettle();
    // Four bytes take the terminator along. The name is changed in the global, not in the settings
    // block, so finding it in the file shows that closing gathers the names before it writes.
    std::memcpy(FamilyName, "Aoi", 4);
    HeadlessClose();
    // False from the dispatch means that quitting was asked for. By then the file is written and
    // the draw thread has stopped, before WinMainShutdown is called in TearDown.
    EXPECT_FALSE(DispatchPendingEvents());
    EXPECT_EQ(QuitCode(), 0);
    EXPECT_EQ(DrawThreadRunning, 0);
    std::string stored = ReadBytes(kSystemDataPath);
    ASSERT_EQ(stored.size(), sizeof(SettingsBlockRecord));
    EXPECT_STREQ(stored.c_str() + offsetof(SettingsBlockRecord, familyName), "Aoi");
}

// A hang-up (the terminal closed) ends the game as the close button does:
// what was read, seen and reached since the last write goes into sys.dat.
TEST_F(WindowTest, AHangUpClosesWithTheSettingsWritten) {
    StartAndSettle();
    SettingsBlock.readFlags[3] = 0x10;
    SettingsBlock.cgSeen[7] = 0x3;
    // raise returns after the handler has run, so the request is already pending when the dispatch
    // below looks for it.
    ASSERT_EQ(raise(SIGHUP), 0);  // by default the process would end here
    EXPECT_FALSE(DispatchPendingEvents());
    EXPECT_EQ(QuitCode(), 0);
    std::string stored = ReadBytes(kSystemDataPath);
    ASSERT_EQ(stored.size(), sizeof(SettingsBlockRecord));
    SettingsBlockRecord onDisk;
    // Copied out into a real record, since the string's buffer promises no alignment for the
    // struct. The size check above makes the copy stay in bounds.
    std::memcpy(&onDisk, stored.data(), sizeof onDisk);
    EXPECT_EQ(onDisk.readFlags[3], 0x10u);
    EXPECT_EQ(onDisk.cgSeen[7], 0x3);
}

// A copy on another display, or a headless one, holding the same SAVE: the
// start is refused with the same message, nothing of the other copy's is
// touched; once it has ended, the start goes on and clears what it left.
TEST_F(WindowTest, ASaveFolderAnotherCopyHoldsRefusesTheStart) {
    WriteBytes("SAVE/sys.dat.tmpAb12Cd", "the other copy's write");
    // A flock lock belongs to the open file description, so this separate open conflicts with the
    // game's own even within one process and can stand in for another copy.
    int other = open((std::string("SAVE/") + kFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(StartUp(), -1);
    ExpectAlreadyRunningBox();
    EXPECT_FALSE(PlatformWindowExists());
    EXPECT_EQ(ReadBytes("SAVE/sys.dat.tmpAb12Cd"), "the other copy's write");
    EXPECT_FALSE(std::filesystem::exists(kSystemDataPath));
    // Closing the one descriptor of that description drops the lock, which lets the second start
    // succeed.
    close(other);
    // Removes the refusal's box, so the check for an empty list speaks of the second start alone.
    HeadlessClearMessageBoxes();
    StartAndSettle();  // the single-instance name was let go with the refusal
    EXPECT_TRUE(HeadlessMessageBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists("SAVE/sys.dat.tmpAb12Cd"));
}

// Without a SAVE folder there is nothing to lock: the game runs, makes none.
TEST_F(WindowTest, WithoutASaveFolderTheGameRunsAndMakesNone) {
    // This remove deletes a directory only when it is empty, which holds here because nothing has
    // been written since SetUp made it.
    std::filesystem::remove("SAVE");
    StartAndSettle();
    HeadlessClose();
    EXPECT_FALSE(DispatchPendingEvents());
    EXPECT_FALSE(std::filesystem::exists("SAVE"));
}

TEST_F(WindowTest, LostDisplayClosesWithTheSettingsWrittenAndFails) {
    StartAndSettle();
    // Set in the parent before the child starts. The child works on its inherited copy of this
    // state and writes the name to the file that the parent reads afterwards.
    std::memcpy(FamilyName, "Aoi", 4);
    // In a child: the loss is for the rest of the process.
    int r = RunInBoundedChild([] {
        if (!std::freopen("stderr.txt", "w", stderr)) return 10;
        DisplayMarkLost();
        DisplayMarkLost();  // Xlib reports it again on later calls
        if (!PlatformDisplayLost()) return 11;
        // The loss is handed out once: two marks still give 1 and then 0. The operands run from
        // left to right, so the order of the two calls is fixed.
        if (DisplayTakeLoss() != 1 || DisplayTakeLoss() != 0) return 12;
        HeadlessClose();  // what the backend does once it takes the loss
        if (DispatchPendingEvents()) return 13;
        if (DrawThreadRunning != 0) return 14;
        return WinMainShutdown();
    });
    EXPECT_EQ(r, 1);
    // The whole of stderr is compared, so a message printed twice for the two marks would fail.
    EXPECT_EQ(ReadBytes("stderr.txt"), kDisplayLostMessage);
    std::string stored = ReadBytes(kSystemDataPath);
    // A plain number instead of sizeof, so a change in the record's size shows up here, where a
    // comparison with sizeof would follow it unnoticed.
    ASSERT_EQ(stored.size(), 7552u);
    EXPECT_STREQ(stored.c_str() + offsetof(SettingsBlockRecord, familyName), "Aoi");
    // This process never lost its display: its own close still ends with 0.
    EXPECT_FALSE(PlatformDisplayLost());
}

TEST_F(WindowTest, ASysDatThatIsNoFileIsNeitherWaitedOnNorReplacedAtTheEnd) {
    ASSERT_EQ(mkfifo(kSystemDataPath, 0600), 0);
    StartAndSettle();  // a FIFO read would block here
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(SettingsBlock.textSpeed, 5u);  // the defaults
    HeadlessClose();
    EXPECT_FALSE(DispatchPendingEvents());
    // The write at closing must leave the path alone too. Replacing it with a regular file would
    // fail this check.
    EXPECT_TRUE(std::filesystem::is_fifo(kSystemDataPath));
}

// The input method while the name entry runs.
class ImeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        StartAndSettle();
        // Comes last because the base SetUp sets it to 0. While it is 0, results of the input
        // method are ignored.
        NameEntryActive = 1;
    }
    // Sends a whole input in one go, start and then result, and dispatches both together. Field,
    // caret and text have to be set before the call.
    void Commit(const std::string& result) {
        HeadlessImeStart();
        HeadlessImeResult(result);
        ASSERT_TRUE(DispatchPendingEvents());
    }
};

// The caret counts characters, not bytes. With two characters of two bytes and caret 1, the
// insertion point is byte 2, between them. A result is taken whole or not at all, so one unfit
// byte drops the fitting characters with it.
TEST_F(ImeTest, ResultInsertionRules) {
    struct Case {
        const char* what;
        int focus, caret;
        std::string before, result, family, given;
    };
    // 254 bytes and one two-byte character make 256, one over the limit of 255.
    const std::string longName(254, 'x');
    const Case cases[] = {
        {"between two characters", 0, 1, kA + kI, kU + kE, kA + kU + kE + kI, ""},
        {"at the start of the given name", 1, 0, kA, kU, "", kU + kA},
        {"a caret past the text appends", 0, 5, kA, kU, kA + kU, ""},
        {"Latin letters are dropped", 0, 1, kA + kI, "ab", kA + kI, ""},
        {"a mixed result is dropped whole", 0, 0, kA, kU + "b", kA, ""},
        {"a lead byte of 0xE0 or more is dropped", 0, 0, kA, "\xE0\x40", kA, ""},
        {"a dangling lead byte is dropped", 0, 0, kA, kU + "\x82", kA, ""},
        {"the reset button takes nothing", 2, 0, kA, kU, kA, ""},
        {"a field over 255 bytes refuses it", 0, 0, longName, kU, longName, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameEntryFocus = c.focus;
        NameEntryCaret = c.caret;
        NameEntryCommitted = 0;
        // The starting text goes into the focused field and the other stays empty. Focus 2, the
        // button, counts with the family name here, so that text can be seen to stay unchanged.
        std::string family = c.focus == 1 ? "" : c.before;
        std::string given = c.focus == 1 ? c.before : "";
        std::strcpy(FamilyName, family.c_str());
        std::strcpy(GivenName, given.c_str());
        Commit(c.result);
        std::string expectFamily = c.focus == 1 ? "" : c.family;
        std::string expectGiven = c.focus == 1 ? c.given : "";
        EXPECT_EQ(std::string(FamilyName), expectFamily);
        EXPECT_EQ(std::string(GivenName), expectGiven);
        // Set even when the text was dropped: it reports that a result arrived, not that something
        // was inserted.
        EXPECT_EQ(NameEntryCommitted, 1);
        EXPECT_EQ(NameEntryComposing, 0);
        EXPECT_EQ(NameEntryCaret, c.caret);  // the screen moves the caret, not the window
    }
}

TEST_F(ImeTest, CompositionStateAndLongCompositions) {
    NameEntryFocus = 0;
    HeadlessImeStart();
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(NameEntryComposing, 1);
    // The length is given because the bytes contain zeros. Built from the literal alone, the
    // string would end at the first zero, after two bytes.
    HeadlessImeCompose(kA + kI, 1, std::string("\x01\x01\x00\x00", 4));
    ASSERT_TRUE(DispatchPendingEvents());
    EXPECT_EQ(std::string(ImeCompositionText), kA + kI);
    // 64 bytes (32 full-width characters) are never shown or kept.
    std::string longText;
    // 32 times two bytes gives exactly 64, the first length that is refused.
    for (int i = 0; i < 32; ++i) longText += kA;
    HeadlessImeCompose(longText, 0, "");
    ASSERT_TRUE(DispatchPendingEvents());
    // The earlier two-character text has to go as well, so an overlong composition clears the
    // buffer and doesn't leave the old text standing.
    EXPECT_EQ(std::string(ImeCompositionText), "");
    EXPECT_TRUE(PlatformImeIsOpen());  // closed and opened again
}

TEST_F(ImeTest, IgnoredOutsideNameEntry) {
    NameEntryActive = 0;
    // Focus and caret are still 0 from SetUp, so a result that was taken would put the new
    // character in front of this one.
    std::strcpy(FamilyName, kA.c_str());
    Commit(kU);
    EXPECT_EQ(std::string(FamilyName), kA);
    EXPECT_EQ(NameEntryCommitted, 0);
}

}  // namespace
