// Messages: voices, name plates, the typewriter, skip and auto, the click
// indicator, speaker names and the backlog records.
#include "scenario/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/audio.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/interpreter.h"
#include "scenario/screen_helpers.h"
#include "screens/name_entry.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/story_ops.h"

namespace {

const std::string kA = "\x82\xA0";  // a full-width character
const std::string kBlank = "\x81\x40";

// Shared state for the message tests: a fake clock, an empty backlog, the default speeds and one
// optional voice. The tests load opcodes and then drive the interpreter frame by frame through
// Frame, so elapsed time is exactly what a test passes in.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        ScenarioInit();
        // The backlog tests index from record 0, so the records, their count and the line total
        // all have to start empty together.
        for (BacklogRecord& r : Backlog) r = BacklogRecord{};
        BacklogCount = 0;
        BacklogLineTotal = 0;
        PlaySubState = SubRun;
        WindowSelection = -1;
        // Speed 10 shows a whole message in one frame, so tests that don't study typing reach a
        // complete message in the frame after its opcode.
        SettingsBlock.textSpeed = 10;
        // In the auto tests this value gives a wait of 2500 ms.
        SettingsBlock.autoWait = 5;
        FamilyName[0] = GivenName[0] = '\0';
        // InstallVoice points the global table at a vector inside this fixture, so the old table
        // is kept here for TearDown to put back.
        savedVoices = VoiceTable;
    }
    void TearDown() override {
        // Must happen before the fixture dies, or the global table would go on pointing into the
        // freed voiceRows.
        VoiceTable = savedVoices;
        RemoveFakeClock();
        ScenarioInit();
        GameTearDown();
    }
    // One interpreter frame after the clock moved.
    void Frame(uint32_t ms = 16, bool click = false) {
        // The clock moves before the interpreter runs, so the opcode or wait handled in this frame
        // already sees the new time. Frame(0) runs the interpreter with no time passing.
        FakeAdvance(ms);
        MouseState.pressed[0] = click ? 1 : 0;
        ScriptMain();
        // The press is taken back after the frame, so one click counts for one frame and cannot
        // also end the message that it completed.
        MouseState.pressed[0] = 0;
    }
    // Voice 123 of one second in a voice archive of the scratch directory.
    void InstallVoice() {
        std::vector<uint8_t> ogg = EncodeOggSeconds(1.0, 22050, 1);
        std::filesystem::create_directories("SOUND/VOICE");
        // The row below takes its offset and size from the writer's result, so the table entry
        // always matches the bytes in the archive.
        std::vector<MemberPlace> places = WriteArchive("SOUND/VOICE/vo1.vrk", {ogg});
        // Held in a member and not in a local, because VoiceTable only keeps a pointer to the
        // rows.
        voiceRows = {{123, 1, places[0].offset, places[0].size}};
        VoiceTable = {voiceRows.data(), 1};
    }
    // Lets the stepped sound device play the voice out.
    void PlayVoiceOut() {
        // Each step renders 4410 sample frames, a tenth of a second at 44100 Hz, so the one-second
        // voice needs about ten. The cap of 50 makes a voice that never stops fail the caller's
        // assertion instead of hanging the test.
        for (int i = 0; i < 50 && IsSoundPlaying(SlotVoice); ++i) AudioNullStep(44100 / 10, nullptr);
        SoundUpdate();
    }
    // Lives from before SetUp until after TearDown, so it spans the whole time in which
    // InstallVoice's relative paths are in use.
    ScratchDir dir;
    VoiceIndex savedVoices{};
    std::vector<VoiceTableRow> voiceRows;
};

TEST_F(MessageTest, TypewriterSpeedsRevealOneCharacterPerDelayAndAtMostOnePerFrame) {
    struct Case {
        uint32_t speed, frameMs;
        std::vector<size_t> typedAfterFrame;  // bytes in TypeBuffer after each frame following the opcode
    };
    // With 60 ms per character and 20 ms frames, the first character is due at 60 ms (third
    // frame), the second at 120 and the third at 180. With 5 ms per character, three would be due
    // after a 16 ms frame, but only one is typed.
    const Case cases[] = {
        // 60 ms per character, frames of 20 ms: a character every third frame.
        {5, 20, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
        // 5 ms per character, frames of 16 ms: one per frame, never two.
        {9, 16, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ScenarioInit();
        SettingsBlock.textSpeed = c.speed;
        LoadOps({MessageOp(1, "NO", 0, {"ABCDEFGH"})});
        // Runs the opcode only. It starts the message at the current time, so the frames in the
        // loop below count from zero.
        Frame(0);
        ASSERT_EQ(ScenarioState.waitKind, 1);
        for (size_t expect : c.typedAfterFrame) {
            Frame(c.frameMs);
            EXPECT_EQ(std::strlen(TypeBuffer), expect);
        }
        // Message line n is drawn by text layer n; layer 0 belongs to the name plate.
        EXPECT_STREQ(TextLayers[1].text, std::string("ABCDEFGH").substr(0, c.typedAfterFrame.back()).c_str());
    }
}

// Values above 10 must act like 10 and not fall outside the range of typing delays.
TEST_F(MessageTest, SpeedTenAndSpeedsAboveShowTheWholeMessageInTheFirstFrame) {
    for (uint32_t speed : {10u, 11u, 200u}) {
        SCOPED_TRACE(speed);
        ScenarioInit();
        SettingsBlock.textSpeed = speed;
        LoadOps({MessageOp(1, "NO", 0, {"one", "two", "three", "four"})});
        Frame(0);
        Frame(16);
        EXPECT_EQ(ScenarioState.messageComplete, 1);
        EXPECT_STREQ(TextLayers[1].text, "one");
        EXPECT_STREQ(TextLayers[4].text, "four");
        // The rows are 36 pixels apart, so the fourth lies 3 * 36 = 108 below the first at 431.
        // The draw slot is 650 plus the layer number.
        EXPECT_EQ(TextLayers[4].y, 539);
        EXPECT_EQ(TextLayers[4].drawSlot, 654);
        for (int l = 1; l <= 4; ++l)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(TextLayers[l].cornerAlpha[k], 255);
    }
}

TEST_F(MessageTest, AnEmptyFirstLineRampsOverHalfASecondFromTheStart) {
    SettingsBlock.textSpeed = 9;
    LoadOps({MessageOp(1, "NO", 0, {"", "AB"})});
    Frame(0);
    Frame(100);
    EXPECT_EQ(ScenarioState.typeLine, 1);
    EXPECT_EQ(TextLayers[1].cornerAlpha[1], 100 * 255 / 500);
    Frame(300);
    EXPECT_EQ(ScenarioState.typeLine, 1);
    EXPECT_EQ(TextLayers[1].cornerAlpha[2], 400 * 255 / 500);
    Frame(100);  // 500 ms after the start
    EXPECT_EQ(ScenarioState.typeLine, 2);
    Frame(16);
    EXPECT_STREQ(TypeBuffer, "A");
}

// The last byte looks like the first half of a two-byte character but has no second half. It has
// to be typed as one byte, because taking two would step over the line's terminating zero.
TEST_F(MessageTest, ALeadByteBeforeTheEndOfALineIsTypedAlone) {
    SettingsBlock.textSpeed = 9;
    LoadOps({MessageOp(1, "NO", 0, {"A" + kA + "\x82"})});
    Frame(0);
    for (int i = 0; i < 3; ++i) Frame(16);
    EXPECT_EQ(std::string(TypeBuffer), "A" + kA + "\x82");
    // The index counts bytes and not characters: 1 for "A", 2 for the full-width character and 1
    // for the lone lead byte.
    EXPECT_EQ(TypeCharIndex, 4);
    // The line ends: its ramp, then the three empty lines, then complete.
    for (int i = 0; i < 40 && ScenarioState.messageComplete == 0; ++i) Frame(16);
    EXPECT_EQ(ScenarioState.messageComplete, 1);
    EXPECT_EQ(std::string(TextLayers[1].text), "A" + kA + "\x82");
}

TEST_F(MessageTest, TheClickIndicatorStandsBehindTheLastLineBeforeTheFirstEmptyOne) {
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        double x, y;
    };
    std::string full;
    for (int i = 0; i < 24; ++i) full += kA;
    // The indicator moves 12 pixels right per byte, so "AB" gives 24 and a two-byte character
    // counts the same as two letters. The full line is 48 bytes; there the indicator wraps to the
    // left edge, 36 pixels further down.
    const Case cases[] = {
        {"", {"AB", "", "CD", "EF"}, 32 + 24, 431 + 3},      // line 2 empty: after line 1
        {"ABCD", {}, 15 + 48, 368 + 3},                      // no lines: after the plate
        {"", {full}, 32, 432 + 36},                          // a full line: start of the next
        {"", {"A", "B", "C", "ABCDEF"}, 32 + 72, 539 + 3},  // all four lines
        {"", {kA + kA, "", "x"}, 32 + 48, 431 + 3},         // bytes halved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? c.name : c.lines[0]);
        ScenarioInit();
        LoadOps({NameOp(c.name), MessageOp(1, "NO", 0, c.lines)});
        // Three frames: the name opcode, the message opcode, and the frame that shows the text and
        // places the indicator.
        Frame(0);
        Frame(0);
        Frame(16);
        ASSERT_EQ(ScenarioState.messageComplete, 1);
        const SpriteRecord& ind = Sprites[337];
        EXPECT_EQ(ind.x, c.x);
        EXPECT_EQ(ind.y, c.y);
        EXPECT_EQ(ind.visible, 1);
        // The blink starts from transparent, so in the frame that places it the indicator is
        // visible but has alpha 0.
        EXPECT_EQ(ind.alpha, 0);
    }
}

TEST_F(MessageTest, TheIndicatorBlinksHalfASecondEachWayAndAClickEndsTheMessage) {
    // The halt gives the interpreter something to stop on once the click has ended the message.
    LoadOps({MessageOp(1, "NO", 0, {"AB"}), HaltOp()});
    Frame(0);
    Frame(16);
    ASSERT_EQ(ScenarioState.messageComplete, 1);
    Frame(250);
    // Integer arithmetic: 250 * 255 / 500 is 127 on the way up, and 255 - 127 = 128 at the same
    // point on the way down.
    EXPECT_EQ(Sprites[337].alpha, 250 * 255 / 500);
    Frame(250);
    EXPECT_EQ(Sprites[337].alpha, 255);
    Frame(250);
    EXPECT_EQ(Sprites[337].alpha, 255 - 250 * 255 / 500);
    Frame(250);
    EXPECT_EQ(Sprites[337].alpha, 0);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    // A click while a button has the focus does not advance.
    WindowSelection = ButtonAuto;
    Frame(16, true);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    WindowSelection = -1;
    Frame(16, true);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[337].visible, 0);
}

// The first click only finishes the typing, the second ends the wait, and the next opcode runs in
// the frame after that. Each stage takes its own frame, so a single click can't skip an unread
// message.
TEST_F(MessageTest, AClickCompletesATypingMessageAndTheNextOneEndsIt) {
    SettingsBlock.textSpeed = 0;
    LoadOps({MessageOp(1, "NO", 0, {"ABCDEFGH", "IJ"}), MessageOp(2, "NO", 0, {"next"})});
    Frame(0);
    Frame(200);
    EXPECT_EQ(ScenarioState.messageComplete, 0);
    Frame(16, true);
    EXPECT_EQ(ScenarioState.messageComplete, 1);
    EXPECT_STREQ(TextLayers[2].text, "IJ");
    Frame(16, true);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    Frame(16);
    EXPECT_EQ(ScenarioState.messageNo, 2);
}

TEST_F(MessageTest, AutoWaitsFromCompletionAndForTheVoiceToStop) {
    InstallVoice();
    SettingsBlock.autoWait = 5;
    // The message speaks as character 0, whose voice switch must be on for the voice to play at
    // all.
    ScenarioState.voiceOn[0] = 1;
    ScenarioState.messageMode = MsgAuto;
    LoadOps({MessageOp(1, "123", 0, {"AB"}), HaltOp()});
    Frame(0);
    ASSERT_EQ(IsSoundPlaying(SlotVoice), 1);
    Frame(16);  // complete
    ASSERT_EQ(ScenarioState.messageComplete, 1);
    // The wait is counted from the frame after completion and not from the start of the message,
    // so slow typing doesn't eat into it.
    Frame(16);  // the wait starts
    uint32_t start = ScenarioState.waitStart;
    EXPECT_EQ(start, FakeNow());
    // The comparison is strict: at exactly 2500 ms the message stays, and one more millisecond is
    // needed.
    Frame(2500);  // now == start + 2500: not yet
    EXPECT_EQ(ScenarioState.waitActive, 1);
    Frame(1);  // past the wait, but the voice still plays
    EXPECT_EQ(ScenarioState.waitActive, 1);
    // The fake clock and the sound device advance separately. The one-second voice is still
    // playing after 2.5 s of fake time, until the device itself is stepped.
    PlayVoiceOut();
    ASSERT_EQ(IsSoundPlaying(SlotVoice), 0);
    // No time passes here, so it is the voice's end alone that releases the message.
    Frame(0);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.autoArmed, 0);
}

// The same frames as with a voice: opcode, completion, start of the wait, then 2500 ms still
// waiting and 2501 ms done.
TEST_F(MessageTest, AutoWithoutAVoiceEndsAtTheFirstFrameAfterTheWait) {
    SettingsBlock.autoWait = 5;
    ScenarioState.messageMode = MsgAuto;
    LoadOps({MessageOp(1, "NO", 0, {"AB"}), HaltOp()});
    Frame(0);
    Frame(16);
    Frame(16);
    Frame(2500);
    EXPECT_EQ(ScenarioState.waitActive, 1);
    Frame(1);
    EXPECT_EQ(ScenarioState.waitActive, 0);
}

TEST_F(MessageTest, SkipKindZeroStopsAtTheFirstUnreadMessageAndTypesItWithItsVoice) {
    InstallVoice();
    ScenarioState.voiceOn[0] = 1;
    // A typing speed is needed here; at speed 10 the unread message could be complete too soon to
    // tell it apart from a skipped one.
    SettingsBlock.textSpeed = 5;
    SetMessageRead(7);
    ScenarioState.messageMode = MsgSkip;
    LoadOps({MessageOp(7, "123", 0, {"read"}), MessageOp(8, "123", 0, {"unread"}), HaltOp()});
    Frame(0);
    EXPECT_EQ(ScenarioState.waitActive, 0);  // shown at once, no wait
    EXPECT_STREQ(TextLayers[1].text, "read");
    // A skipped message must not even load its voice, although the voice exists and character 0 is
    // switched on.
    EXPECT_EQ(SoundSlots[SlotVoice].loaded, 0);
    Frame(16);
    EXPECT_EQ(ScenarioState.messageNo, 8);
    // Meeting an unread message drops skip mode for good, so the message types, waits and speaks
    // as in normal mode.
    EXPECT_EQ(ScenarioState.messageMode, MsgNormal);
    EXPECT_EQ(ScenarioState.waitKind, 1);
    EXPECT_EQ(ScenarioState.messageComplete, 0);
    EXPECT_EQ(IsSoundPlaying(SlotVoice), 1);
    // The message counts as read as soon as its opcode runs, before its text is complete. Skip
    // therefore has to test the flag before setting it, or no message would ever look unread.
    EXPECT_TRUE(MessageRead(8));
}

// Neither message is marked as read beforehand, and skip mode still survives both.
TEST_F(MessageTest, SkipKindOneSkipsUnreadMessagesToo) {
    SettingsBlock.skipKind = 1;
    ScenarioState.messageMode = MsgSkip;
    LoadOps({MessageOp(30, "NO", 0, {"a"}), MessageOp(31, "NO", 0, {"b"}), HaltOp()});
    Frame(0);
    Frame(16);
    EXPECT_EQ(ScenarioState.messageNo, 31);
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.messageMode, MsgSkip);
}

TEST_F(MessageTest, VoiceSwitchesOfAnyNonZeroValueAndUnknownCharactersAreHeard) {
    InstallVoice();
    struct Case {
        int16_t character;
        int32_t switchValue;
        int playing;
    };
    // The switch counts only for characters 0 to 7, and any non-zero value means on. Characters 9
    // and -1 have no switch, so they are heard even with every switch at zero.
    const Case cases[] = {{2, 1, 1}, {2, 2, 1}, {2, 0, 0}, {9, 0, 1}, {-1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " " << c.switchValue);
        ScenarioInit();
        // Stops the voice of the case before, which would otherwise still be playing and hide a
        // silent result.
        ReleaseSoundSlot(SlotVoice);
        for (int32_t& v : ScenarioState.voiceOn) v = 0;
        if (c.character >= 0 && c.character < 8) ScenarioState.voiceOn[c.character] = c.switchValue;
        LoadOps({MessageOp(1, "123", c.character, {"x"})});
        Frame(0);
        EXPECT_EQ(IsSoundPlaying(SlotVoice), c.playing);
        // The voice id is logged even when the switch kept it silent, as in the case {2, 0, 0}.
        EXPECT_EQ(Backlog[BacklogCount - 1].voiceId, 123);
    }
}

TEST_F(MessageTest, NarratorIsTheSpeakingHeroine) {
    SettingsBlock.navigator = 1;
    LoadOps({MessageOp(1, "NO", 4, {"x"}), MessageOp(2, "NO", 6, {"y"})});
    Frame(0);
    EXPECT_EQ(SettingsBlock.navigator, 4);
    // Ends the message wait by hand in place of a click, so that the next frame runs the next
    // opcode.
    ScenarioState.waitActive = 0;
    Frame(0);
    EXPECT_EQ(SettingsBlock.navigator, 4);
}

// Only the heroines 1 to 5 become the narrator; any other speaker leaves it.
TEST_F(MessageTest, TheNarratorIsAHeroineOneToFive) {
    // Pairs of speaker and expected narrator. Each case starts from 3, so a 3 means that the
    // narrator was left alone.
    const int16_t cases[][2] = {{1, 1}, {5, 5}, {0, 3}, {6, 3}, {7, 3}, {-1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        ScenarioInit();
        SettingsBlock.navigator = 3;
        LoadOps({MessageOp(1, "NO", c[0], {"x"})});
        Frame(0);
        EXPECT_EQ(SettingsBlock.navigator, c[1]);
    }
}

TEST_F(MessageTest, ReadBitsStayInsideTheBlock) {
    // Taken before any message runs. Speaker 0 doesn't change the narrator, so a read bit is the
    // only difference the messages may make to the block.
    SettingsBlockRecord before = SettingsBlock;
    LoadOps({MessageOp(19199, "NO", 0, {"last"}), MessageOp(19200, "NO", 0, {"beyond"}),
             MessageOp(0xFFFFFFFFu, "NO", 0, {"far"})});
    Frame(0);
    // Message n uses bit n % 32 of word n / 32, so 19199 is bit 31 of word 599, the last bit of
    // the flags.
    EXPECT_EQ(SettingsBlock.readFlags[599], 1u << 31);
    before.readFlags[599] = 1u << 31;
    for (int i = 0; i < 2; ++i) {
        ScenarioState.waitActive = 0;
        Frame(0);
    }
    // Comparing the whole block also catches a bit written into a neighbouring setting, which a
    // look at readFlags alone would miss.
    EXPECT_EQ(std::memcmp(&before, &SettingsBlock, sizeof before), 0);
    EXPECT_FALSE(MessageRead(19200));
    EXPECT_TRUE(MessageRead(19199));
}

TEST_F(MessageTest, SpeakerNames) {
    std::strcpy(FamilyName, "\x8E\x52\x93\x63");  // two full-width characters
    std::strcpy(GivenName, "Taro");
    struct Case {
        std::string name;
        int32_t v5;
        std::string plate;
        int hidden;
    };
    // A plate holds at most 15 bytes and never half a character. Text around a "#" pair is
    // dropped, an unknown word between the marks is shown as it is, and "#Kirisato#" is chosen by
    // script variable 5. One two-byte mark is simply removed, another cuts the name there and
    // hides the plate.
    const Case cases[] = {
        {"\x81\x79" "A" "\x81\x7A", 0, kBlank + "A" + kBlank, 0},
        {"A\x81\x99" "B", 0, "AB", 0},
        {"AB\x81\x9A" "CD", 0, "AB", 1},
        {"#Kirisato#", 0, kBlank + "\x83\x7D\x83\x58\x83\x5E\x81\x5B", 0},
        {"#Kirisato#", 1, kBlank + "Kirisato", 0},
        {"#Kirisato#", 2, kBlank + "Souma", 0},
        {"#Kirisato#", 3, "Kirisato", 0},
        {"x#Family#y", 0, kBlank + "\x8E\x52\x93\x63", 0},
        {"#First#", 0, kBlank + "Taro", 0},
        {"#Other#", 0, "Other", 0},
        {"#Family", 0, kBlank + "\x8E\x52\x93\x63", 0},  // no second "#": the rest
        {"ABCDEFGHIJKLMNOPQRST", 0, "ABCDEFGHIJKLMNO", 0},
        // 20 bytes: "AB" and nine two-byte characters; the eighth would split.
        {"AB" + kA + kA + kA + kA + kA + kA + kA + kA + kA, 0, "AB" + kA + kA + kA + kA + kA + kA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioInit();
        SetScriptVar(5, c.v5);
        LoadOps({NameOp(c.name), MessageOp(1, "NO", 0, {"line"})});
        Frame(0);
        // After the name opcode alone, a hidden name is still stored in its cut form; only the
        // message opcode in the next frame empties it.
        EXPECT_EQ(std::string(ScenarioState.speakerName), c.hidden ? "AB" : c.plate);
        EXPECT_EQ(ScenarioState.nameHidden, c.hidden);
        Frame(0);
        if (c.hidden) {
            EXPECT_EQ(Sprites[12].visible, 0);
            EXPECT_STREQ(TextLayers[0].text, "");
            EXPECT_STREQ(ScenarioState.speakerName, "");
        } else {
            EXPECT_EQ(Sprites[12].visible, 1);
            EXPECT_EQ(std::string(TextLayers[0].text), c.plate);
            EXPECT_EQ(TextLayers[0].x, 15);
            EXPECT_EQ(TextLayers[0].y, 368);
            EXPECT_EQ(TextLayers[0].drawSlot, 650);
        }
    }
}

// The limit applies after substitution: 20 bytes of name plus the 2-byte blank make 22, which have
// to be cut down.
TEST_F(MessageTest, LongFamilyNamesInAPlateAreCutOnACharacterBoundary) {
    std::string family;
    for (int i = 0; i < 10; ++i) family += kA;
    std::strcpy(FamilyName, family.c_str());
    LoadOps({NameOp("#Family#")});
    Frame(0);
    // The blank and six characters: 14 bytes, the seventh would make 16.
    EXPECT_EQ(std::string(ScenarioState.speakerName), kBlank + family.substr(0, 12));
}

// Unlike on a plate, the text around the marks stays. A line takes one name: with two pairs the
// first is filled in and the text resumes behind the last "#". A single "#" leaves the line as it
// is.
TEST_F(MessageTest, PlayerNamesInMessageLines) {
    std::strcpy(FamilyName, "Yamada");
    std::strcpy(GivenName, "Taro");
    LoadOps({MessageOp(1, "NO", 0, {"#Family#ab", "x#First#y", "#Family# and #First#!", "#none"})});
    Frame(0);
    EXPECT_STREQ(ScenarioState.lines[0], "Yamadaab");
    EXPECT_STREQ(ScenarioState.lines[1], "xTaroy");
    EXPECT_STREQ(ScenarioState.lines[2], "Yamada!");
    EXPECT_STREQ(ScenarioState.lines[3], "#none");
}

TEST_F(MessageTest, ASubstitutedLineStaysBelow256BytesAndItsBacklogLineBelow64) {
    std::string family;
    for (int i = 0; i < 127; ++i) family += kA;  // 254 bytes
    std::strcpy(FamilyName, family.c_str());
    // Substitution would give 1 + 254 + 55 = 310 bytes. The leading "Q" makes the offsets odd, so
    // a cut at 255 or 63 bytes falls exactly between two characters.
    LoadOps({MessageOp(1, "NO", 0, {"Q#Family#" + std::string(55, 'z')})});
    Frame(0);
    std::string got = ScenarioState.lines[0];
    EXPECT_LE(got.size(), 255u);
    EXPECT_EQ(got.substr(0, 1), "Q");
    EXPECT_EQ(got.size(), 1u + 254u);  // the name's last whole character fits, nothing after it
    std::string logged = Backlog[0].lines[0];
    EXPECT_EQ(logged.size(), 63u);     // "Q" and 31 characters
    EXPECT_EQ(logged, "Q" + family.substr(0, 62));
}

TEST_F(MessageTest, BacklogRecordsOfMessages) {
    struct Case {
        std::string name, voice;
        std::vector<std::string> lines;
        int32_t lineCount, voiceId;
        std::vector<std::string> shown;
    };
    // The line count is an optional name line, the non-empty message lines and one closing blank.
    // "Aki" with "one" and "three" gives 1 + 2 + 1 = 4; the empty line between them is not logged.
    const Case cases[] = {
        {"Aki", "NO", {"one", "", "three"}, 4, -1, {"Aki", "one", "three", ""}},
        {"", "NO", {"one"}, 2, -1, {"one", ""}},
        // A voice that is there and no name: a blank first line for the icon.
        {"", "123", {"one"}, 3, 123, {"", "one", ""}},
        // A voice that is not there: no name line.
        {"", "999", {"one"}, 2, -1, {"one", ""}},
    };
    InstallVoice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + c.voice);
        ScenarioInit();
        ScenarioState.voiceOn[0] = 1;
        BacklogCount = BacklogLineTotal = 0;
        LoadOps({NameOp(c.name), MessageOp(1, c.voice, 0, c.lines)});
        Frame(0);
        Frame(0);
        ASSERT_EQ(BacklogCount, 1);
        const BacklogRecord& r = Backlog[0];
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.lineCount, c.lineCount);
        EXPECT_EQ(r.voiceId, c.voiceId);
        EXPECT_EQ(r.choiceIndex, 0);
        EXPECT_EQ(BacklogLineTotal, c.lineCount);
        for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_STREQ(r.lines[i], c.shown[i].c_str()) << i;
    }
}

TEST_F(MessageTest, The81stMessageDropsTheOldestRecord) {
    std::vector<OpBytes> ops;
    ops.push_back(NameOp("first"));
    // Deliberately longer than the others: name, four lines and the closing blank. The total below
    // comes out as 80 * 3 only if the dropped record's own 6 lines are subtracted.
    ops.push_back(MessageOp(0, "NO", 0, {"a", "b", "c", "d"}));  // 6 lines
    ops.push_back(NameOp("N"));
    for (uint32_t i = 1; i <= 80; ++i) ops.push_back(MessageOp(i, "NO", 0, {"m" + std::to_string(i)}));
    LoadOps(ops);
    // Two name opcodes and 81 messages make 83 frames, one opcode per frame.
    for (int i = 0; i < 83; ++i) {
        ScenarioState.waitActive = 0;
        Frame(0);
    }
    EXPECT_EQ(BacklogCount, 80);
    EXPECT_EQ(BacklogLineTotal, 80 * 3);
    EXPECT_STREQ(Backlog[0].lines[1], "m1");
    EXPECT_STREQ(Backlog[79].lines[1], "m80");
    EXPECT_STREQ(Backlog[79].lines[0], "N");
}

TEST_F(MessageTest, WindowOffClosesTheWindowAndTheNextMessageShowsIt) {
    // Puts the window's sprites up first, so that finding them invisible later proves that the
    // opcode hid them.
    for (int s : {13, 14, 16, 18}) SetSprite(s, 0x13, 0, 0, 0, 0, 67);
    SetSprite(12, 0x13, 0, 0, 0, 0, 51);
    ScenarioState.messageMode = MsgAuto;
    LoadOps({NameOp("Aki"), MessageOp(1, "NO", 0, {"x"}), WindowOffOp(), MessageOp(2, "NO", 0, {"y"})});
    Frame(0);
    Frame(0);
    ScenarioState.waitActive = 0;
    Frame(0);
    EXPECT_EQ(ScenarioState.windowClosed, 1);
    EXPECT_EQ(ScenarioState.effectBusy, 1);
    EXPECT_EQ(Sprites[13].visible, 0);
    EXPECT_EQ(Sprites[12].visible, 0);
    EXPECT_STREQ(ScenarioState.speakerName, "");
    EXPECT_EQ(TextLayers[1].active, 0);
    // The second message brings the window back by itself, with no opcode in between to open it.
    Frame(0);
    EXPECT_EQ(ScenarioState.windowClosed, 0);
    EXPECT_EQ(ScenarioState.effectBusy, 0);
    for (int s : {13, 14, 16, 18, 19, 22, 26}) EXPECT_EQ(Sprites[s].visible, 1) << s;
    EXPECT_EQ(Sprites[25].cell, 55);
}

}  // namespace
