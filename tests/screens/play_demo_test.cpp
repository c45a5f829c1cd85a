// A new game on the demo data set the build made, in process on the headless
// device: the first script types its first message into the window, a click
// completes it and the next ends it, the speaker's plate and voice come with
// the next message, and Space hides and shows the window.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/glyph.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_main.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/video_setup.h"

namespace {

namespace fs = std::filesystem;

// 潮の香りで目が覚めた。 as the script assembler writes it, and the plate
// 【リオ】 gives: its brackets turned into full-width blanks.
const char kFirstLine[] = "\x92\xaa\x82\xcc\x8d\x81\x82\xe8\x82\xc5\x96\xda\x82\xaa\x8a\x6f\x82\xdf\x82\xbd\x81\x42";
const char kRio[] = "\x81\x40\x83\x8a\x83\x49\x81\x40";

class PlayDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string data = std::string(QV_BINARY_DIR) + "/demo-data";
        ASSERT_TRUE(fs::exists(data + "/SCRIPT/scr.vrk")) << "the build made no demo data set at " << data;
        fs::copy(data, dir.path, fs::copy_options::recursive);
        saved = {SheetIndex, SeIndex, BgmIndex, ScriptIndex};
        savedVoices = VoiceTable;
        sheet = ReadIndexFile("PICTURE/SEET/set.idx");
        se = ReadIndexFile("SOUND/SE/se.idx");
        bgm = ReadIndexFile("SOUND/BGM/bgm.idx");
        script = ReadIndexFile("SCRIPT/scr.idx");
        // The voices' rows, by the number in their member names.
        for (const ArchiveIndexEntry& e : ReadIndexFile("SOUND/VOICE/vo1.idx")) {
            const char* digits = std::strrchr(e.name, 'v');
            voices.push_back({std::atoi(digits ? digits + 1 : "0"), 1, e.offset, e.size});
        }
        SheetIndex = {sheet.data(), static_cast<int32_t>(sheet.size())};
        SeIndex = {se.data(), static_cast<int32_t>(se.size())};
        BgmIndex = {bgm.data(), static_cast<int32_t>(bgm.size())};
        ScriptIndex = {script.data(), static_cast<int32_t>(script.size())};
        VoiceTable = {voices.data(), static_cast<int32_t>(voices.size())};
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        GlyphSetSource(GlyphSource::FreeType);
        ASSERT_EQ(TextFontInit(), 1);
        SetDefaultSettings();
        GameDataInit();
        ReplayMode = 0;
        WindowHidden = 0;
        MouseState.x = MouseState.prevX = 300;
        MouseState.y = MouseState.prevY = 200;
    }
    void TearDown() override {
        ReleaseTextResources();
        RemoveFakeClock();
        ScenarioInit();
        FadeReset();
        GameTearDown();
        SheetIndex = saved[0];
        SeIndex = saved[1];
        BgmIndex = saved[2];
        ScriptIndex = saved[3];
        VoiceTable = savedVoices;
    }
    void Frame(bool click = false, uint8_t key = 0) {
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        if (key) KeyboardState.pressed[key] = 1;
        MouseState.pressed[0] = click ? 1 : 0;
        FakeAdvance(16);
        GameMain();
        FadeUpdate();
        MouseState.pressed[0] = 0;
        if (key) KeyboardState.pressed[key] = 0;
    }
    // Pixels of line 1's place that change when its text is not drawn.
    int TextPixels() {
        auto render = [] {
            TextUpdateAll();
            DrawAllSprites();
            VideoRenderBuilt();
        };
        render();
        std::vector<uint32_t> with;
        for (int y = 431; y < 455; ++y)
            for (int x = 32; x < 300; ++x) with.push_back(BackPixel(x, y));
        TextLayers[1].visible = 0;
        render();
        TextLayers[1].visible = 1;
        int changed = 0, i = 0;
        for (int y = 431; y < 455; ++y)
            for (int x = 32; x < 300; ++x) changed += BackPixel(x, y) != with[i++];
        return changed;
    }
    ScratchDir dir;
    std::array<ArchiveIndex, 4> saved{};
    VoiceIndex savedVoices{};
    std::vector<ArchiveIndexEntry> sheet, se, bgm, script;
    std::vector<VoiceTableRow> voices;
};

TEST_F(PlayDemoTest, TheFirstScriptTypesItsMessagesIntoTheWindow) {
    GameState = StatePlayInit;
    // ScriptNo, BgmPlay, the window's fade-in, Name, then the first message
    // and a few characters.
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(GameState, StatePlay);
    ASSERT_EQ(ScenarioState.waitKind, 1) << ScriptLength << " pc " << ScenarioState.pc << " op " << ScenarioState.opcode
                                         << " sub " << PlaySubState << " halted " << ScriptHalted << " hidden "
                                         << WindowHidden << " busy " << FadeState.busy;
    EXPECT_EQ(ScenarioState.messageNo, 0);
    EXPECT_EQ(ScenarioState.messageComplete, 0);
    size_t typed = std::strlen(TextLayers[1].text);
    EXPECT_GT(typed, 0u);
    EXPECT_LT(typed, std::strlen(kFirstLine));
    EXPECT_EQ(std::memcmp(TextLayers[1].text, kFirstLine, typed), 0);
    for (int s : {13, 14, 16, 18, 19, 26}) EXPECT_EQ(Sprites[s].visible, 1) << s;
    // Narration: no name plate, as a load of this line shows it.
    EXPECT_EQ(ScenarioState.nameHidden, 1);
    EXPECT_EQ(Sprites[12].visible, 0);

    Frame(true);  // completes it
    EXPECT_EQ(ScenarioState.messageComplete, 1);
    EXPECT_STREQ(TextLayers[1].text, kFirstLine);
    EXPECT_GT(TextPixels(), 200);
    EXPECT_EQ(Sprites[337].visible, 1);

    Frame(true);  // ends it
    EXPECT_EQ(ScenarioState.waitActive, 0);
    Frame();      // the speaker's name
    Frame();      // her message, with her voice
    EXPECT_EQ(ScenarioState.messageNo, 1);
    EXPECT_STREQ(ScenarioState.speakerName, kRio);
    EXPECT_STREQ(TextLayers[0].text, kRio);
    EXPECT_EQ(Sprites[12].visible, 1);
    EXPECT_EQ(IsSoundPlaying(SlotVoice), 1);

    Frame(false, DIK_SPACE);
    EXPECT_EQ(WindowHidden, 1);
    EXPECT_EQ(Sprites[13].visible, 0);
    EXPECT_EQ(TextLayers[0].visible, 0);
    int32_t pc = ScenarioState.pc;
    for (int i = 0; i < 30; ++i) Frame(i == 10);
    EXPECT_EQ(ScenarioState.pc, pc);
    EXPECT_EQ(ScenarioState.messageComplete, 0);
    Frame(false, DIK_SPACE);
    EXPECT_EQ(WindowHidden, 0);
    EXPECT_EQ(Sprites[13].visible, 1);
    EXPECT_EQ(TextLayers[0].visible, 1);
}

}  // namespace
