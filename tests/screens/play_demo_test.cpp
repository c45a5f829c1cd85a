// A new game on the demo data set the build made, in process on the headless
// device: the first script types its first message into the window, a click
// completes it and the next ends it, the speaker's plate and voice come with
// the next message, and Space hides and shows the window.  Every replay of the
// extras brings its scene in from the black the extras left, and the
// configuration draws each slider's handle where its level puts it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "game/game_main.h"
#include "platform/glyph.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/screen_helpers.h"
#include "screens/config.h"
#include "screens/play.h"
#include "screens/replay_list.h"
#include "screens/sheet_cells.h"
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
        savedVoices = VoiceTable;
        for (size_t i = 0; i < kIndexes.size(); ++i) {
            saved[i] = *kIndexes[i].table;
            rows[i] = ReadIndexFile(kIndexes[i].path);
            *kIndexes[i].table = {rows[i].data(), static_cast<int32_t>(rows[i].size())};
        }
        // The voices' rows, by the number in their member names.
        for (const ArchiveIndexEntry& e : ReadIndexFile("SOUND/VOICE/vo1.idx")) {
            const char* digits = std::strrchr(e.name, 'v');
            voices.push_back({std::atoi(digits ? digits + 1 : "0"), 1, e.offset, e.size});
        }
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
        for (size_t i = 0; i < kIndexes.size(); ++i) *kIndexes[i].table = saved[i];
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
    // Frames as the loop runs them, for ms of game time, each drawn: the
    // game, then text, sprites and the fade quad.
    void DrawnFrames(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 16) {
            std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
            MouseState.pressed[0] = 0;
            FakeAdvance(16);
            GameMain();
            TextUpdateAll();
            DrawAllSprites();
            FadeUpdate();
            VideoRenderBuilt();
        }
    }
    // The set's archives whose rows the game looks its members up in.
    struct IndexFile {
        ArchiveIndex* table;
        const char* path;
    };
    static constexpr std::array<IndexFile, 9> kIndexes = {{
        {&SheetIndex, "PICTURE/SEET/set.idx"}, {&TitleIndex, "PICTURE/TITLE/tai.idx"},
        {&CharIndex, "PICTURE/CHAR/ch.idx"},   {&Bg1Index, "PICTURE/BG/bg1.idx"},
        {&Event1Index, "PICTURE/EVENT/ev1.idx"}, {&Event3Index, "PICTURE/EVENT/ev3.idx"},
        {&SeIndex, "SOUND/SE/se.idx"},         {&BgmIndex, "SOUND/BGM/bgm.idx"},
        {&ScriptIndex, "SCRIPT/scr.idx"},
    }};
    ScratchDir dir;
    std::array<ArchiveIndex, kIndexes.size()> saved{};
    VoiceIndex savedVoices{};
    std::array<std::vector<ArchiveIndexEntry>, kIndexes.size()> rows;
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

TEST_F(PlayDemoTest, EveryReplayShowsItsSceneWithinASecondOfItsStart) {
    struct Replay {
        int32_t mode;
        const char* script;
    };
    std::vector<Replay> replays;
    for (const auto& name : SceneScripts)
        if (SearchScriptIndex(name.data()) >= 0) replays.push_back({1, name.data()});
    for (const auto& name : EndingScripts)
        if (SearchScriptIndex(name.data()) >= 0) replays.push_back({2, name.data()});
    ASSERT_GE(replays.size(), 5u) << "the demo set holds three scene replays and two ending replays";
    for (const Replay& r : replays) {
        SCOPED_TRACE(r.script);
        // As the extras start a replay: the screen faded out to black, the
        // replay's list and script set, the game's set-up next.
        FadeOutBlack(31, 0, 0);
        while (FadeState.busy) FadeUpdate();
        ReplayMode = r.mode;
        std::memset(ReplayScript, 0, sizeof ReplayScript);
        std::strncpy(ReplayScript, r.script, sizeof ReplayScript - 1);
        GameState = StatePlayInit;
        DrawnFrames(1000);
        ASSERT_EQ(GameState, StatePlay);
        // The scene above the message window: most of it lit, not black.
        int lit = 0, all = 0;
        for (int y = 0; y < 400; y += 4)
            for (int x = 0; x < 800; x += 4, ++all) {
                uint32_t p = BackPixel(x, y);
                lit += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) > 90;
            }
        EXPECT_GT(lit, all * 3 / 4) << "lit samples " << lit << " of " << all;
        ScenarioInit();
        FadeReset();
    }
}

// The back buffer's pixels in a box round a point.
std::vector<uint32_t> Around(int32_t cx, int32_t cy, int32_t half) {
    std::vector<uint32_t> out;
    for (int32_t y = cy - half; y <= cy + half; ++y)
        for (int32_t x = cx - half; x <= cx + half; ++x) out.push_back(BackPixel(x, y));
    return out;
}

int32_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_F(PlayDemoTest, EachSliderOfTheConfigurationDrawsItsHandleWhereItsLevelIs) {
    struct Slider {
        const char* name;
        uint32_t SettingsBlockRecord::*setting;
        bool environment;
        int32_t x0, step, y, low, high;
    };
    const Slider sliders[] = {
        {"music", &SettingsBlockRecord::bgmVolume, false, kVolumeHandleX0, kVolumeHandleStep, kVolumeHandleY[0], 0, 6},
        {"effects", &SettingsBlockRecord::seVolume, false, kVolumeHandleX0, kVolumeHandleStep, kVolumeHandleY[1], 1, 5},
        {"voices", &SettingsBlockRecord::voiceVolume, false, kVolumeHandleX0, kVolumeHandleStep, kVolumeHandleY[2], 6, 2},
        {"text speed", &SettingsBlockRecord::textSpeed, true, kEnvHandleX0, kEnvHandleStep, kEnvHandleY[0], 0, 10},
        {"auto wait", &SettingsBlockRecord::autoWait, true, kEnvHandleX0, kEnvHandleStep, kEnvHandleY[1], 9, 3},
    };
    // The pointer rests clear of every row.
    MouseState.x = MouseState.prevX = 600;
    MouseState.y = MouseState.prevY = 585;
    ReturnState = StateTitleInit;
    // The page as it is drawn with the slider at a level.
    auto drawnAt = [this](const Slider& s, uint32_t level) {
        SettingsBlock.*s.setting = level;
        GameState = StateConfigInit;
        DrawnFrames(700);
        if (s.environment) {
            ConfigPage = ConfigEnvSetUp;
            DrawnFrames(100);
        }
        EXPECT_EQ(GameState, StateConfig);
    };
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.name);
        const int32_t lowX = s.x0 + s.step * s.low, highX = s.x0 + s.step * s.high;
        drawnAt(s, static_cast<uint32_t>(s.low));
        const std::vector<uint32_t> lowAtLow = Around(lowX, s.y, 10), highAtLow = Around(highX, s.y, 10);
        drawnAt(s, static_cast<uint32_t>(s.high));
        const std::vector<uint32_t> lowAtHigh = Around(lowX, s.y, 10), highAtHigh = Around(highX, s.y, 10);
        // The handle leaves the low step and stands on the high one.
        EXPECT_GT(Differing(lowAtLow, lowAtHigh), 100);
        EXPECT_GT(Differing(highAtLow, highAtHigh), 100);
    }
    FadeReset();
}

}  // namespace
