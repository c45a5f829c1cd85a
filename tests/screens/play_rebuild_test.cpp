/*
 * Checks that the play screen comes back from the scenario state as the player should see it. The
 * tests fill ScenarioState by hand, by running a short script or from a save file, then call
 * PlayScreenRebuild or PlayLoad and read the outcome from the global sprites, text layers and
 * fade. These globals outlive a test, so the fixture resets the state and the fade first, and a
 * test that swaps an archive index puts the old one back at its end. The last test goes further
 * and compares two rendered frames pixel by pixel.
 */
#include "screens/play_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/picture_names.h"
#include "screens/sys_data.h"
#include "runtime/input.h"
#include "screens/play.h"
#include "screens/confirm.h"
#include "screens/system_menu.h"
#include "screens/save_load.h"
#include "screens/save_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/script_fixture.h"
#include "tests/support/video_setup.h"

namespace {

// Another name for the global record, not a copy: what a test writes here is what the rebuild
// reads.
ScenarioStateRecord& S = ScenarioState;

// Makes text two bytes wide per character, so the byte length is twice the count: TwoByte(24) is
// 48 bytes and, by the positions expected below, fills a message line of 24 cells.
std::string TwoByte(int chars) {
    std::string s;
    for (int i = 0; i < chars; ++i) s += "\x82\xA0";
    return s;
}

// Gives the tests an empty scenario state in play, with a clock that moves only when a test moves
// it. Sprites and text layers are not cleared here, so a test that depends on them being empty has
// to clear them itself.
class PlayRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoSetUp();
        InstallFakeClock(5000);
        std::memset(&S, 0, sizeof S);
        FadeReset();
        FadeState.busy = 0;
        // A draw slot other than the 11 a tint uses, so that a test can tell whether the rebuild
        // moved the fade.
        FadeState.drawSlot = 1058;
        GameState = StatePlay;
    }
    void TearDown() override {
        RemoveFakeClock();
        VideoTearDown();
    }
    const SpriteRecord& Indicator() { return Sprites[337]; }
};

TEST_F(PlayRebuildTest, AMessageBeingTypedComesBackWholeWithTheIndicatorAfterIt) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* speaker;
        int nameHidden;
        double x, y;
    } cases[] = {
        {"after line 2", {"Hello", TwoByte(10)}, "Mio", 0, 32 + 24 * 10, 431 + 36 + 3},
        {"a full line 1: the start of line 2", {TwoByte(24)}, "Mio", 0, 32, 432 + 36},
        {"a full line 3: the start of line 4", {"a", "b", TwoByte(24)}, "Mio", 0, 32, 432 + 36 * 3},
        {"all four lines", {"a", "b", "c", TwoByte(3)}, "Mio", 0, 32 + 24 * 3, 431 + 108 + 3},
        {"no line: after the name", {}, "Mio", 0, 15 + 24 * 1, 368 + 3},
        {"no line, no name", {}, "", 1, 15, 368 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the lines of the case before; otherwise a case with fewer lines would find the
        // indicator behind old text.
        std::memset(&S, 0, sizeof S);
        for (size_t i = 0; i < c.lines.size(); ++i) std::strcpy(S.lines[i], c.lines[i].c_str());
        std::strcpy(S.speakerName, c.speaker);
        S.nameHidden = c.nameHidden;
        // Kind 1 together with waitActive is a message in progress. Both are needed: the last
        // check of this test sets the kind alone and expects nothing to be completed.
        S.waitKind = 1;
        S.waitActive = 1;
        // Differs from the 5000 of SetUp, so a blinkStart of 7000 can only have been read during
        // the rebuild.
        SetFakeTime(7000);
        PlayScreenRebuild();
        EXPECT_EQ(S.messageComplete, 1);
        // Message line i is in text layer 1 + i, because layer 0 belongs to the speaker's name.
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_STREQ(TextLayers[1 + i].text, c.lines[i].c_str());
        EXPECT_EQ(TextLayers[2].y, 431 + 36);
        EXPECT_EQ(Indicator().x, c.x);
        EXPECT_EQ(Indicator().y, c.y);
        EXPECT_EQ(Indicator().visible, 1);
        EXPECT_EQ(Indicator().alpha, 0);
        EXPECT_EQ(Indicator().blinkStart, 7000u);
        // The four line layers are opaque even where a line is empty, so no typing effect is left
        // half way.
        for (int layer = 1; layer <= 4; ++layer) EXPECT_EQ(TextLayers[layer].cornerAlpha[2], 255);
        EXPECT_EQ(Sprites[12].visible, c.nameHidden ? 0 : 1);
        EXPECT_EQ(Sprites[13].visible, 1);
        EXPECT_EQ(Sprites[294].visible, 0);
        EXPECT_EQ(Sprites[287].visible, 0);
        EXPECT_EQ(RebuildOnResume, 1);
        EXPECT_EQ(GameState, StatePlay);
        EXPECT_EQ(DialogReturnState, -1);
    }
    // Without a running wait nothing is marked complete.
    std::memset(&S, 0, sizeof S);
    // waitActive stays 0 from the memset above.
    S.waitKind = 1;
    PlayScreenRebuild();
    EXPECT_EQ(S.messageComplete, 0);
}

// The table follows the bits of kind - 1, with 4 for red, 2 for green and 1 for blue. Kind 6 gives
// 5 = 4 + 1, so red and blue are 255 and green is 0; kind 1 gives 0, which is black and still a
// tint.
TEST_F(PlayRebuildTest, ATintComesBackAtOnceOverTheScene) {
    struct Case {
        int32_t kind;
        int r, g, b;
    } cases[] = {{1, 0, 0, 0},     {2, 0, 0, 255},   {3, 0, 255, 0},     {4, 0, 255, 255},
                 {5, 255, 0, 0},   {6, 255, 0, 255}, {7, 255, 255, 0},   {8, 255, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Undoes the tint of the previous case; without it slot 11 and alpha 255 could be left
        // over and the checks would pass for nothing.
        FadeReset();
        FadeState.drawSlot = 1058;
        S.tintKind = c.kind;
        PlayScreenRebuild();
        EXPECT_EQ(FadeState.drawSlot, 11);
        // Full alpha with busy at 0 means the colour is simply there, not faded in again.
        EXPECT_EQ(FadeState.busy, 0);
        EXPECT_EQ(FadeState.visible, 1);
        EXPECT_EQ(FadeState.currentA, 255);
        EXPECT_EQ(FadeState.currentR, c.r);
        EXPECT_EQ(FadeState.currentG, c.g);
        EXPECT_EQ(FadeState.currentB, c.b);
    }
    // Zero means no tint, and values on either side of 1 to 8 are treated the same way: the fade
    // keeps its slot and stays invisible.
    for (int32_t kind : {0, 9, -1}) {
        FadeReset();
        FadeState.drawSlot = 1058;
        S.tintKind = kind;
        PlayScreenRebuild();
        EXPECT_EQ(FadeState.drawSlot, 1058);
        EXPECT_EQ(FadeState.visible, 0);
    }
}

// The picture is caught at x 100 on its way to 400. The rebuild has to finish the move and clear
// the flag, not start the move over or leave the picture where it was.
TEST_F(PlayRebuildTest, AnUnsynchronisedEventPictureStandsAtItsPlaceAfterAMenu) {
    std::strcpy(S.eventName, "PICTURE/EVENT/ev01.bmp");
    S.eventInUnsynced = 1;
    SetSprite(4, 0x13, 0, 0, 100, 300, 4);
    Sprites[4].moveActive = 1;
    Sprites[4].moveTargetX = 400;
    PlayScreenRebuild();
    EXPECT_EQ(S.eventInUnsynced, 0);
    EXPECT_EQ(Sprites[4].active, 1);
    EXPECT_EQ(Sprites[4].x, 400);
    EXPECT_EQ(Sprites[4].y, 300);
    // The target has to agree with the position too, or a tween still running would pull the
    // picture away during the frames below.
    EXPECT_EQ(Sprites[4].moveTargetX, 400);
    EXPECT_EQ(Sprites[4].moveTargetY, 300);
    for (int frame = 0; frame < 10; ++frame) ScriptMain();  // the tweens run on
    EXPECT_EQ(Sprites[4].x, 400);
    EXPECT_EQ(Sprites[4].y, 300);

    // One on its way out is gone once finished.
    S.eventOutUnsynced = 1;
    PlayScreenRebuild();
    EXPECT_EQ(S.eventOutUnsynced, 0);
    EXPECT_STREQ(S.eventName, "");
    EXPECT_EQ(Sprites[4].active, 0);
}

// Every change that runs without a wait has an end the scene has already
// moved past: a save made while it runs records that end, and the live
// change runs on; a rebuild (with the scene's sprites still there, or after
// another screen has cleared them) shows that end and nothing moves after it.
TEST_F(PlayRebuildTest, AnUnsyncedChangeEndsInTheSaveAndTheRebuild) {
    // These helpers build one instruction each and end it with a newline. The loop below counts
    // newlines to know how many instructions a script has, so a helper without one would throw
    // that count off.
    auto on = [](const char* name, const char* position, const char* effects, int ms) {
        return std::string("CharOn name=\"") + name + "\" position=\"" + position + "\" effects=\"" + effects +
               "\" ms=" + std::to_string(ms) + "\n";
    };
    auto off = [](const char* position, const char* effects, int ms) {
        return std::string("CharOff position=\"") + position + "\" effects=\"" + effects + "\" ms=" +
               std::to_string(ms) + "\n";
    };
    auto event = [](const char* name, const char* effects, int ms) {
        return std::string("EventOn name=\"") + name + "\" effects=\"" + effects + "\" ms=" + std::to_string(ms) +
               " gallery=0 variant=0\n";
    };
    auto bg = [](const char* name, const char* effects, int ms) {
        return std::string("BgChange name=\"") + name + "\" effects=\"" + effects + "\" ms=" + std::to_string(ms) +
               "\n";
    };
    // The building blocks have ms=0 and no effect, so they are finished before the instruction
    // under test starts.
    const std::string scene = bg("bg001a", "", 0), a = on("ch11001", "BU_L", "", 0), b = on("ch12001", "BU_R", "", 0);
    const std::string ev = event("ev0010", "", 0);
    constexpr const char kEv1[] = "PICTURE/EVENT/ev0010.bmp", kEv2[] = "PICTURE/EVENT/ev0020.bmp";
    constexpr const char kBg1[] = "PICTURE/BG/bg001a.bmp", kBg2[] = "PICTURE/BG/bg002a.bmp";
    constexpr const char kA[] = "PICTURE/CHAR/ch11001.bmp", kB[] = "PICTURE/CHAR/ch12001.bmp";
    // The names are those expected both in the save record and in the state after the rebuild; an
    // empty string means the picture is gone. posA is read only when charA is set: 1 expects x
    // 200, anything else x 600.
    struct Case {
        const char* what;
        std::string script;  // the last instruction starts the change
        int frames;          // frames after it, before the save
        const char *event, *bg, *charA, *charB;
        int32_t posA;
    } cases[] = {
        {"the first event picture fading in", scene + event("ev0010", "EF_FADE+NOSYNC", 1000), 0, kEv1, kBg1, "", "",
         0},
        {"an event picture replaced", scene + ev + event("ev0020", "EF_LEFT+NOSYNC", 1000), 3, kEv2, kBg1, "", "", 0},
        {"an event picture leaving", scene + ev + "EventOff effects=\"EF_DOWN+NOSYNC\" ms=1000\n", 3, "", kBg1, "", "",
         0},
        {"the background changing", scene + bg("bg002a", "EF_FADE+NOSYNC", 1000), 3, "", kBg2, "", "", 0},
        {"a character leaving", scene + a + off("BU_L", "EF_LEFT+NOSYNC", 1000), 3, "", kBg1, "", "", 1},
        {"a character coming in", scene + on("ch11001", "BU_R", "EF_FADE+NOSYNC", 1000), 0, "", kBg1, kA, "", 2},
        {"a character coming in with a wait", scene + on("ch11001", "BU_L", "EF_FADE", 1000), 0, "", kBg1, kA, "", 1},
        {"one leaver arrived, waiting for the other",
         scene + a + b + off("BU_L", "EF_LEFT+NOSYNC", 100) + off("BU_R", "EF_RIGHT+NOSYNC", 2000), 10, "", kBg1, "",
         "", 1},
        {"one leaving beside one staying", scene + a + b + off("BU_R", "EF_FADE+NOSYNC", 1000), 3, "", kBg1, kA, "", 1},
        {"a second character coming in", scene + a + on("ch12001", "BU_R", "EF_RIGHT+NOSYNC", 1000), 3, "", kBg1, kA,
         kB, 1},
    };
    // The rebuild shows only characters whose pictures it finds.
    ScratchDir dir;
    const std::vector<ArchiveIndexEntry> chars =
        MakeArchive(kCharArchive, {kA, "PICTURE/CHAR/ch110a.bmp", kB, "PICTURE/CHAR/ch120a.bmp"},
                    {PatternBmp24(40, 60, 1), PatternBmp24(40, 60, 2), PatternBmp24(40, 60, 3),
                     PatternBmp24(40, 60, 4)});
    const ArchiveIndex savedChars = CharIndex;
    // The index holds a plain pointer into chars, so that vector must neither grow nor die before
    // the old index is put back at the end of the test.
    CharIndex = {chars.data(), static_cast<int32_t>(chars.size())};
    // At 50 frames a second a frame lasts 20 ms, the step by which the clock is advanced after the
    // rebuild.
    DrawFps = 50;
    for (const Case& c : cases) {
        // The same end must come out whether the rebuild finds the old sprites, perhaps still
        // moving, or none at all.
        for (bool otherScreen : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (otherScreen ? ", back from another screen" : ""));
            ScenarioInit();
            SettingsBlock.effectsOn = 1;
            for (int sprite = 0; sprite <= 6; ++sprite) ClearSprite(sprite);
            SceneScript(c.script);
            int opcodes = static_cast<int>(std::count(c.script.begin(), c.script.end(), '\n'));
            // Runs all instructions but the last, one a frame. For scene + a + off(...) there are
            // three newlines, so two frames run here and the ScriptMain below starts the leaving.
            // With frames = 0 the save then falls between the script and the sprite update of that
            // same frame.
            for (int f = 1; f < opcodes; ++f) SceneFrame();
            // As a frame of play: the script, then the player's input, then the sprites.
            ScriptMain();
            for (int f = 0; f < c.frames; ++f) SceneFrame();

            // The save: the end of the change, and the change runs on.
            const ScenarioStateRecord state = S;
            // Sprites 0 to 5 are copied before the two calls that prepare the save, so the
            // comparisons below cover both of them: neither may touch the state or a sprite, or
            // saving would visibly cut the change short.
            std::vector<SpriteRecord> sprites(Sprites, Sprites + 6);
            ForgetHiddenPictures();
            SaveRecord r;
            BuildSaveRecord(r, SaveKindQuick);
            EXPECT_STREQ(r.eventName, c.event);
            EXPECT_STREQ(r.bgName, c.bg);
            EXPECT_STREQ(r.charImage[0], c.charA);
            EXPECT_STREQ(r.charImage[1], c.charB);
            EXPECT_EQ(std::memcmp(&S, &state, sizeof S), 0);
            for (int sprite = 0; sprite < 6; ++sprite)
                EXPECT_EQ(std::memcmp(&Sprites[sprite], &sprites[sprite], sizeof(SpriteRecord)), 0) << sprite;

            // The rebuild: that end, at rest.
            if (otherScreen) {
                // Leaving play for another screen, which clears every sprite.
                ForgetLeavingCharacters();
                for (int sprite = 0; sprite <= 6; ++sprite) ClearSprite(sprite);
            }
            PlayScreenRebuild();
            EXPECT_STREQ(S.eventName, c.event);
            EXPECT_STREQ(S.bgName, c.bg);
            EXPECT_STREQ(S.charImage[0], c.charA);
            EXPECT_STREQ(S.charImage[1], c.charB);
            // Sixty steps of 20 ms make 1200 ms, longer than the 1000 ms changes in the table. A
            // tween that survived the rebuild would by then have carried its sprite away from the
            // place checked below.
            for (int f = 0; f < 60; ++f) {
                FakeAdvance(20);
                SceneFrame();
            }
            EXPECT_EQ(S.eventInUnsynced + S.eventOutUnsynced + S.bgMoveUnsynced, 0);
            // At rest the scene uses sprite 0 for the background, 2 and 3 for the characters and 4
            // for the event picture. Sprites 1 and 5 must be empty, or a picture from before the
            // change would still be on the screen.
            EXPECT_EQ(Sprites[1].active, 0);
            EXPECT_EQ(Sprites[5].active, 0);
            EXPECT_EQ(Sprites[0].active, 1);
            EXPECT_EQ(Sprites[4].active, c.event[0] ? 1 : 0);
            EXPECT_EQ(Sprites[2].active, c.charA[0] ? 1 : 0);
            EXPECT_EQ(Sprites[3].active, c.charB[0] ? 1 : 0);
            for (int sprite : {0, 4}) {
                if (!Sprites[sprite].active) continue;
                EXPECT_EQ(Sprites[sprite].x, 400) << sprite;
                EXPECT_EQ(Sprites[sprite].y, 300) << sprite;
                EXPECT_EQ(Sprites[sprite].alpha, 255) << sprite;
            }
            if (c.charA[0]) {
                EXPECT_EQ(Sprites[2].x, c.posA == 1 ? 200 : 600);
                EXPECT_EQ(Sprites[2].alpha, 255);
            }
            if (c.charB[0]) {
                EXPECT_EQ(Sprites[3].x, 600);
            }
        }
    }
    SceneScript("");
    // Must happen before the function returns, since chars is destroyed then and the index would
    // point at freed memory.
    CharIndex = savedChars;
}

// The longest option sets the width W of all boxes, and x = 400 - 12 * W centres them: W 6 gives
// 328. The left end is then at 304, the right end at 328 + 144 = 472 and the last middle tile at
// 448.
TEST_F(PlayRebuildTest, AWaitingChoiceIsDrawnTwoPixelsHigherWithEarlierPicksGrey) {
    S.waitKind = 2;
    S.waitActive = 1;
    S.choiceCount = 3;
    std::strcpy(S.choiceText[0], TwoByte(4).c_str());
    std::strcpy(S.choiceText[1], TwoByte(6).c_str());  // the longest: W 6
    std::strcpy(S.choiceText[2], "ab");
    // These codes are not numbered like the tint kinds: red is 4 here and 5 there.
    S.choiceColor[0] = 4;  // red
    S.choiceColor[1] = 2;  // green, but picked before
    S.choiceColor[2] = 9;  // no such colour: white
    // Option 2 of the script is hidden: the second shown is option 3.
    S.choiceHiddenMask = 0x02;
    S.choiceId = 17;
    // The two masks count differently. In the history, bit n stands for script option n, so bit 3
    // is option 3; in the hidden mask option n is bit n - 1, so 0x02 is option 2. The history also
    // goes by script number and not by place on the screen, which is why the second text shown
    // turns grey.
    S.choiceHistory[17] = 1u << 3;
    PlayScreenRebuild();
    const int x = 400 - 12 * 6;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TextLayers[6 + i].x, x);
        EXPECT_EQ(TextLayers[6 + i].y, 111 + 60 * i);
        // Text slots follow the option's place on the screen, 656 to 658 here.
        EXPECT_EQ(TextLayers[6 + i].drawSlot, 656 + i);
        EXPECT_EQ(Sprites[27 + i].x, x - 24);
        EXPECT_EQ(Sprites[27 + i].y, 105 + 60 * i);
        EXPECT_EQ(Sprites[27 + i].visible, 1);
        EXPECT_EQ(Sprites[157 + i].visible, 0);
        EXPECT_EQ(Sprites[32 + i].x, x + 24 * 6);
        // Middle tiles lie W to an option without gaps: with W 6, option 1 starts at sprite 37 + 6
        // = 43 and its last tile is 48. A change of W therefore moves the sprites of the later
        // options.
        EXPECT_EQ(Sprites[37 + 6 * i + 5].x, x + 24 * 5);
        EXPECT_EQ(Sprites[37 + 6 * i + 5].cell, 62);
        EXPECT_EQ(Sprites[167 + 6 * i].cell, 65);
    }
    EXPECT_EQ(TextLayers[6].red, 255);
    EXPECT_EQ(TextLayers[6].green, 0);
    EXPECT_EQ(TextLayers[7].red, 128);  // script option 3, picked before
    EXPECT_EQ(TextLayers[7].green, 128);
    EXPECT_EQ(TextLayers[8].blue, 255);

    // An id past the history greys nothing; a count past five draws five at
    // the five-option place; a long text is held to 24 tiles.
    S.choiceId = 250;
    S.choiceCount = 7;
    S.choiceHiddenMask = 0;
    std::memset(S.choiceColor, 0, sizeof S.choiceColor);
    for (int i = 0; i < 5; ++i) std::strcpy(S.choiceText[i], TwoByte(3).c_str());
    // Sixty single bytes are 30 tiles, above the limit of 24. No terminator is written: the string
    // ends because SetUp zeroed the bytes behind it.
    std::memset(S.choiceText[4], 'x', 60);
    PlayScreenRebuild();
    EXPECT_EQ(TextLayers[6].y, 51);
    EXPECT_EQ(TextLayers[10].y, 51 + 240);
    // The history bit set for id 17 is still there, so this also shows that it is not applied to
    // another id.
    EXPECT_EQ(TextLayers[7].red, 255);
    EXPECT_EQ(TextLayers[6].x, 400 - 12 * 24);
    EXPECT_EQ(Sprites[32 + 4].x, 400 - 12 * 24 + 24 * 24);
    // Five options of 24 tiles take sprites 37 to 156 exactly, and sprite 157 already has another
    // use. One tile more would overwrite it, hence the limit.
    EXPECT_EQ(Sprites[37 + 5 * 24 - 1].cell, 62);  // the last middle tile, sprite 156
    EXPECT_EQ(Sprites[157].cell, 63);
}

// PlayLoad picks its file in two ways: the quick save when QuickLoadPending is set, otherwise the
// list's page and row, with ConfirmKind choosing between the save and a_save names. A record that
// cannot be read must lead to the title with an empty state, never to a half-filled scene.
TEST_F(PlayRebuildTest, ALoadAppliesOnlyARecordThatReadsAndOtherwiseGoesToTheTitle) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    std::filesystem::create_directory("SCRIPT");
    std::vector<uint8_t> script(400, 1);
    std::vector<ArchiveIndexEntry> rows = MakeArchive(kScriptArchive, {"SCRIPT/sc1009.bin"}, {script});
    const ArchiveIndex saved = ScriptIndex;
    ScriptIndex = {rows.data(), static_cast<int32_t>(rows.size())};
    LoadSystemData();
    // Set after LoadSystemData, so that nothing the call writes to the settings can replace it.
    SettingsBlock.flag115Bit = 1;
    SaveRecord r{};
    std::strcpy(r.version, kSaveVersion);
    std::strcpy(r.scriptName, "SCRIPT/sc1009.bin");
    r.opOffset = 120;
    r.vars[3] = 33;
    std::strcpy(r.speakerName, "Mio");
    WriteBytes("SAVE/save14.sav", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    // Changed between the two writes, so only the quick save is tinted and the tint tells which
    // file was read.
    r.tintKind = 5;
    WriteBytes("SAVE/q_save.sav", std::string(reinterpret_cast<const char*>(&r), sizeof r));

    // The list's slot: page 2, row 3.
    ConfirmKind = 4;
    // Pages and rows count from 0 and file numbers from 1. With five rows to a page, 2 * 5 + 3 + 1
    // = 14 names save14.sav, and page 0, row 0 below names number 1.
    SlotListPage = 2;
    SlotListSelection = 3;
    QuickLoadPending = 0;
    // Both values are deliberately not 0, so the checks after the load prove that it resets them.
    PlaySubState = 6;
    WindowHidden = 1;
    PlayLoad();
    EXPECT_EQ(GameState, StatePlay);
    EXPECT_EQ(S.pc, 120);
    EXPECT_EQ(S.vars[3], 33);
    EXPECT_EQ(ScriptFlag(115), 1);
    EXPECT_EQ(Sprites[12].visible, 1);
    EXPECT_STREQ(TextLayers[0].text, "Mio");
    EXPECT_EQ(FadeState.drawSlot, 1058);
    // Without a tint the load starts a fade of 16 frames; with the tint further down the colour is
    // in place at once instead.
    EXPECT_EQ(FadeState.busy, 1);
    EXPECT_EQ(FadeState.frames, 16);
    EXPECT_EQ(PlaySubState, 0);
    EXPECT_EQ(WindowHidden, 0);
    EXPECT_EQ(Sprites[294].visible, 0);

    // The quick save, tinted.
    QuickLoadPending = 1;
    PlayLoad();
    EXPECT_EQ(QuickLoadPending, 0);
    EXPECT_EQ(S.tintKind, 5);
    EXPECT_EQ(FadeState.drawSlot, 11);
    EXPECT_EQ(FadeState.currentR, 255);
    EXPECT_EQ(FadeState.currentA, 255);

    // A slot with no record, or one that does not read, is never applied.
    for (const char* content : {"", "short"}) {
        SCOPED_TRACE(content);
        if (*content) WriteBytes("SAVE/a_save1.sav", content);
        GameState = StatePlay;
        ConfirmKind = 5;
        SlotListPage = 0;
        SlotListSelection = 0;
        PlayLoad();
        EXPECT_EQ(GameState, StateTitleInit);
        // The quick save before this left 33 here, so 0 shows that the old game was cleared and
        // not just left behind.
        EXPECT_EQ(S.vars[3], 0);
    }
    ScriptIndex = saved;
}

// A load, like a new game, carries the progress the settings keep into the
// scenario's flags: flag 115, flag 116 and, from the all-flowers bit, flag 1.
TEST_F(PlayRebuildTest, ALoadCarriesTheProgressBitsIntoTheirFlags) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    std::vector<ArchiveIndexEntry> rows =
        MakeArchive(kScriptArchive, {"SCRIPT/sc1009.bin"}, {std::vector<uint8_t>(400, 1)});
    const ArchiveIndex saved = ScriptIndex;
    ScriptIndex = {rows.data(), static_cast<int32_t>(rows.size())};
    SaveRecord r{};
    std::strcpy(r.version, kSaveVersion);
    std::strcpy(r.scriptName, "SCRIPT/sc1009.bin");
    r.opOffset = 120;
    WriteBytes("SAVE/q_save.sav", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    // Only the value 1 counts as set: the row with 2 in the three settings expects the flags to
    // stay 0. The rows also follow one another on purpose, as flag 115 set by the first must be
    // gone again in the second.
    struct Case {
        uint8_t flag115Bit, flag116Bit, allFlowersBit;
        int flag115, flag116, flag1;
    } cases[] = {{1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}, {2, 2, 2, 0, 0, 0}, {1, 1, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.flag115Bit} << int{c.flag116Bit} << int{c.allFlowersBit});
        SettingsBlock.flag115Bit = c.flag115Bit;
        SettingsBlock.flag116Bit = c.flag116Bit;
        SettingsBlock.allFlowersBit = c.allFlowersBit;
        GameState = StatePlay;
        QuickLoadPending = 1;
        PlayLoad();
        // A load that failed would have gone to the title, and the flag checks would then say
        // nothing about carrying the bits over.
        ASSERT_EQ(GameState, StatePlay);
        EXPECT_EQ(ScriptFlag(115), c.flag115);
        EXPECT_EQ(ScriptFlag(116), c.flag116);
        EXPECT_EQ(ScriptFlag(1), c.flag1);
    }
    ScriptIndex = saved;
}

// A scene saved faded out to a colour comes back in that colour: its next
// fade-in starts from it, and a screen the player leaves it for does not
// show the hidden scene through the fade to black.
TEST_F(PlayRebuildTest, ALoadedTintIsTheColourOfTheNextFadeInAndHidesTheScene) {
    ScratchDir dir;
    std::filesystem::create_directory("SAVE");
    const std::vector<uint8_t> script = LoadTestScript("FadeIn direction=\"\" ms=100\n");
    std::vector<ArchiveIndexEntry> rows = MakeArchive(kScriptArchive, {"SCRIPT/sc1009.bin"}, {script});
    const ArchiveIndex saved = ScriptIndex;
    ScriptIndex = {rows.data(), static_cast<int32_t>(rows.size())};
    DrawFps = 50;
    // The tint column is the saved value after loading: 1 to 8 are kept, while 9 is out of range
    // and becomes 0. fadeType follows the tint, or is 1 when there is none. An rgb of -1 marks
    // red, the one case whose channels differ.
    struct Case {
        uint32_t saved;
        int32_t tint, fadeType;
        int rgb;  // the colour the fade-in starts from, each channel
    } cases[] = {{0, 0, 1, 0}, {1, 1, 1, 0}, {5, 5, 5, -1}, {8, 8, 8, 255}, {9, 0, 1, 0}};
    for (const Case& c : cases) {
        for (bool menu : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tint " << c.saved << (menu ? ", a screen change" : ", a fade-in"));
            SaveRecord r{};
            std::strcpy(r.version, kSaveVersion);
            std::strcpy(r.scriptName, "SCRIPT/sc1009.bin");
            std::strcpy(r.bgName, "PICTURE/BG/bg01.bmp");
            // The place of the script's single instruction, so the first ScriptMain after the load
            // runs the FadeIn.
            r.opOffset = 32;
            r.tintKind = c.saved;
            r.fadeActive = 0;  // never read: an old writer may leave anything there
            WriteBytes("SAVE/q_save.sav", std::string(reinterpret_cast<const char*>(&r), sizeof r));
            GameState = StatePlay;
            QuickLoadPending = 1;
            PlayLoad();
            ASSERT_EQ(GameState, StatePlay);
            EXPECT_EQ(S.tintKind, c.tint);
            EXPECT_EQ(S.fadeType, c.fadeType);
            EXPECT_EQ(S.fadeActive, c.tint != 0 ? 1 : 0);
            // Drops the fade the load itself set up. The colour found after ScriptMain must then
            // come from the scenario state, not from what was left in FadeState.
            FadeReset();
            if (!menu) {
                ScriptMain();  // the fade-in
                EXPECT_EQ(FadeState.currentA, 255);
                EXPECT_EQ(FadeState.currentR, c.rgb < 0 ? 255 : c.rgb);
                EXPECT_EQ(FadeState.currentG, c.rgb < 0 ? 0 : c.rgb);
                EXPECT_EQ(FadeState.currentB, c.rgb < 0 ? 0 : c.rgb);
                // The fade-in uses the tint up as it starts; if it stayed set, a later rebuild
                // would cover the scene again.
                EXPECT_EQ(S.tintKind, 0);
                continue;
            }
            PlayKeyboardMode = 0;
            SystemMenuInit();
            Sprites[287].alphaFadeActive = 0;  // the menu's panel faded in
            MouseState.x = 400;
            // The third row of the menu: 190 + 96 = 286.
            MouseState.y = 190 + 48 * 2;  // the configuration
            MouseState.pressed[0] = 1;
            SystemMenuMain();
            MouseState.pressed[0] = 0;
            ASSERT_EQ(GameState, StateConfigInit);
            // Sprite 0 is the background. Under a tint it has to be gone before the screen change,
            // while an untinted scene keeps it.
            EXPECT_EQ(Sprites[0].active, c.tint != 0 ? 0 : 1);
        }
    }
    ScriptIndex = saved;
}

// The back buffer after the frame the main thread has built.
std::vector<uint32_t> DrawFrame() {
    TextUpdateAll();
    DrawAllSprites();
    FadeUpdate();
    VideoRenderBuilt();
    std::vector<uint32_t> pixels;
    pixels.reserve(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) pixels.push_back(BackPixel(x, y));
    return pixels;
}

TEST_F(PlayRebuildTest, ASavedSceneLoadedAfterARestartLooksTheSame) {
    ScratchDir dir;
    for (const char* d : {"SAVE", "SCRIPT", "PICTURE", "PICTURE/BG", "PICTURE/CHAR"}) std::filesystem::create_directory(d);
    const ArchiveIndex savedScript = ScriptIndex, savedBg = Bg1Index, savedChar = CharIndex;
    std::vector<ArchiveIndexEntry> scripts = MakeArchive(kScriptArchive, {"SCRIPT/sc1009.bin"}, {std::vector<uint8_t>(400, 1)});
    std::vector<ArchiveIndexEntry> bgs = MakeArchive(kBg1Archive, {"PICTURE/BG/bg01.bmp"}, {PatternBmp24(64, 48, 3)});
    std::vector<ArchiveIndexEntry> chars =
        MakeArchive(kCharArchive, {"PICTURE/CHAR/a1.bmp", "PICTURE/CHAR/a1m.bmp"}, {PatternBmp24(40, 60, 9), PatternBmp24(40, 60, 200)});
    ScriptIndex = {scripts.data(), 1};
    Bg1Index = {bgs.data(), 1};
    CharIndex = {chars.data(), 2};
    LoadSystemData();
    // Textures are released before the records are zeroed, because the records are what leads to
    // them. Slots 0 to 4 are then created empty, as a picture left in one could hide a load that
    // failed to fetch it.
    auto freshSlots = [] {
        ReleaseAllTextures();
        for (TextureSlotRecord& slot : TextureSlots) std::memset(&slot, 0, sizeof slot);
        for (int32_t slot = 0; slot <= 4; ++slot) CreateTextureSlot(slot, 1024, 1024);
    };
    freshSlots();

    std::strcpy(S.scriptName, "SCRIPT/sc1009.bin");
    S.opPc = 100;
    S.waitActive = 1;
    S.waitKind = 1;
    std::strcpy(S.bgName, "PICTURE/BG/bg01.bmp");
    std::strcpy(S.charImage[0], "PICTURE/CHAR/a1.bmp");
    std::strcpy(S.charMask[0], "PICTURE/CHAR/a1m.bmp");
    S.charPos[0] = 1;
    std::strcpy(S.speakerName, "Mio");
    std::strcpy(S.lines[0], "Good morning.");
    S.tintKind = 0;
    PlayScreenRebuild();
    const std::vector<uint32_t> before = DrawFrame();
    // A real copy, not a reference: ScenarioInit below wipes the global record, and the loaded
    // state is compared with this.
    const ScenarioStateRecord saved = S;
    ASSERT_EQ(SaveGameData(0, SaveKindQuick, 0, nullptr), 1);

    // Quit and start again: everything on the screen and in the state gone.
    ScenarioInit();
    for (int sprite = 0; sprite < kSpriteCount; ++sprite) ClearSprite(sprite);
    ResetAllTextLayers();
    freshSlots();
    // Draws the emptied screen once, so the back buffer no longer holds the first picture when the
    // loaded scene is drawn.
    DrawFrame();

    QuickLoadPending = 1;
    PlayLoad();
    ASSERT_EQ(GameState, StatePlay);
    // The load goes back to the start of the instruction that was waiting, so that it runs again
    // and sets up its own wait.
    EXPECT_EQ(S.pc, saved.opPc);
    EXPECT_EQ(std::memcmp(S.lines, saved.lines, sizeof S.lines), 0);
    EXPECT_STREQ(S.bgName, saved.bgName);
    EXPECT_STREQ(S.charImage[0], saved.charImage[0]);
    EXPECT_EQ(S.charPos[0], 1);
    FadeReset();  // the load's fade-in done
    S.waitActive = 1;  // the message opcode waits again, as it will when it runs
    S.waitKind = 1;
    PlayScreenRebuild();
    const std::vector<uint32_t> after = DrawFrame();
    size_t differ = 0;
    int minX = 800, minY = 600, maxX = -1, maxY = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            ++differ;
            int x = static_cast<int>(i % 800), y = static_cast<int>(i / 800);
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    // The values after << are evaluated only on failure, when at least one pixel has pulled minX
    // and minY into range. From their starting values the index would be 600 * 800 + 800, beyond
    // the last pixel. The corner printed is that of the box around the differences and need not
    // differ itself.
    EXPECT_EQ(differ, 0u) << minX << "," << minY << " - " << maxX << "," << maxY << " before " << std::hex
                          << before[minY * 800 + minX] << " after " << after[minY * 800 + minX];
    // The scene is there: the background's pattern and the character on it.
    EXPECT_NE(before[10 * 800 + 10], before[300 * 800 + 700]);

    // The three vectors die with this function, so the indexes must stop pointing into them first.
    ScriptIndex = savedScript;
    Bg1Index = savedBg;
    CharIndex = savedChar;
}

}  // namespace
