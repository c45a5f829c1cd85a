// Save, quit, start again, load: a game quick-saved at a message in one run of
// the game and quick-loaded in the next one is back in the same interpreter
// state and draws the same frame.  The first run is a child process that
// ends, so nothing of it survives in memory; the second run is this process,
// in which no game has run before.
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
#include "runtime/device.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/screen_helpers.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/bounded_child.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/video_setup.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/script_asm.h"

namespace {

namespace fs = std::filesystem;

// A scene with everything a save keeps: music, a background, a character at
// the left, a name plate, two lines, and a variable and a flag that an
// instruction run twice would change twice.
const char kStory[] =
    "ScriptNo number=1009\n"
    "BgmPlay name=\"020\" loop=1\n"
    "BgChange name=\"bg001a\" effects=\"\" ms=0\n"
    "CharOn name=\"ch11101\" position=\"BU_L\" effects=\"\" ms=0\n"
    "FadeIn direction=\"\" ms=200\n"
    "VarExpr text=\"V3+=2\"\n"
    "FlagSet flag=40\n"
    "Name name=\"リオ\"\n"
    "Message no=1 voice=\"NO\" character=1 line1=\"「おはよう」\" line2=\"「灯台まで行こう」\"\n"
    "VarExpr text=\"V3+=5\"\n"
    "Message no=2 voice=\"NO\" character=0 line1=\"風が吹いた。\"\n"
    "Select id=3 count=2 conditions=\"OK\" text1=\"海へ\" text2=\"山へ\"\n"
    "Message no=3 voice=\"NO\" character=0 line1=\"歩き出した。\"\n"
    "GameEnd\n";

// A character picture of one colour over its whole 400 x 600, and its mask.
std::vector<uint8_t> Solid(KitRgb colour) {
    std::vector<KitRgb> px(400 * 600, colour);
    return MakeBmp24(400, 600, px.data());
}

class PlaySaveLoadTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string data = std::string(QV_BINARY_DIR) + "/demo-data";
        ASSERT_TRUE(fs::exists(data + "/PICTURE/SEET/set.vrk")) << "the build made no demo data set at " << data;
        fs::copy(data, dir.path, fs::copy_options::recursive);
        fs::create_directories("SAVE");
        fs::create_directories("PICTURE/BG");
        fs::create_directories("PICTURE/CHAR");
        std::vector<uint8_t> script;
        std::string error;
        ASSERT_TRUE(AssembleScript(kStory, "", &script, &error)) << error;
        scripts = MakeArchive(kScriptArchive, {kFirstScript}, {script});
        bgs = MakeArchive(kBg1Archive, {"PICTURE/BG/bg001a.bmp"}, {PatternBmp24(800, 600, 3)});
        chars = MakeArchive(kCharArchive, {"PICTURE/CHAR/ch11101.bmp", "PICTURE/CHAR/ch111a.bmp"},
                            {Solid({40, 90, 220}), Solid({255, 255, 255})});
        saved = {SheetIndex, SeIndex, BgmIndex, ScriptIndex, Bg1Index, CharIndex};
        sheet = ReadIndexFile("PICTURE/SEET/set.idx");
        se = ReadIndexFile("SOUND/SE/se.idx");
        bgm = ReadIndexFile("SOUND/BGM/bgm.idx");
        SheetIndex = {sheet.data(), static_cast<int32_t>(sheet.size())};
        SeIndex = {se.data(), static_cast<int32_t>(se.size())};
        BgmIndex = {bgm.data(), static_cast<int32_t>(bgm.size())};
        ScriptIndex = {scripts.data(), static_cast<int32_t>(scripts.size())};
        Bg1Index = {bgs.data(), static_cast<int32_t>(bgs.size())};
        CharIndex = {chars.data(), static_cast<int32_t>(chars.size())};
    }
    void TearDown() override {
        SheetIndex = saved[0];
        SeIndex = saved[1];
        BgmIndex = saved[2];
        ScriptIndex = saved[3];
        Bg1Index = saved[4];
        CharIndex = saved[5];
    }

    // The game's start-up as far as the game's screens see it: the engine,
    // the settings file (defaults when there is none), the system sounds.
    static void StartGame() {
        ASSERT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        GlyphSetSource(GlyphSource::FreeType);
        ASSERT_EQ(TextFontInit(), 1);
        if (LoadSystemData() == 0) SetDefaultSettings();
        else RestoreStoredNames();
        GameDataInit();
        MouseState.x = MouseState.prevX = 300;
        MouseState.y = MouseState.prevY = 200;
    }
    // A new game as the title starts it: the title has faded the screen out
    // to black, and the story's first fade-in brings the scene up.
    static void NewGame() {
        FadeState.drawSlot = 1058;
        FadeOutBlack(0, 0, 0);
        GameState = StatePlayInit;
    }
    static void QuitGame() {
        SaveSystemData();  // as the window's end does
        ReleaseTextResources();
        RemoveFakeClock();
        GameTearDown();
    }
    // One frame of the game with the mouse at (x, y), clicked or not.
    static void Frame(int32_t x = 300, int32_t y = 200, bool click = false) {
        MouseState.prevX = MouseState.x;
        MouseState.prevY = MouseState.y;
        MouseState.x = x;
        MouseState.y = y;
        MouseState.pressed[0] = MouseState.down[0] = click ? 1 : 0;
        GameFrame();
        MouseState.pressed[0] = MouseState.down[0] = 0;
    }
    // Frames until done() holds, a click on every message that waits (it
    // types the message out whole, the next click ends it).
    template <typename Done>
    static bool Until(Done done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            const ScenarioStateRecord& s = ScenarioState;
            bool message = GameState == StatePlay && s.waitActive == 1 && s.waitKind == 1;
            Frame(300, 200, message && FadeState.busy == 0);
        }
        return false;
    }
    static bool MessageTypedOut(int32_t number) {
        const ScenarioStateRecord& s = ScenarioState;
        return GameState == StatePlay && s.waitActive == 1 && s.waitKind == 1 && s.messageNo == number &&
               s.messageComplete == 1;
    }
    static bool ChoiceWaits() {
        return GameState == StatePlay && ScenarioState.waitActive == 1 && ScenarioState.waitKind == 2;
    }
    // The picture of the frame finished last, as the draw thread shows it.
    static std::vector<uint32_t> Picture() {
        FrameReady = 0;
        RenderScene();
        std::vector<uint32_t> pixels;
        pixels.reserve(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) pixels.push_back(BackPixel(x, y));
        return pixels;
    }

    ScratchDir dir;
    std::array<ArchiveIndex, 6> saved{};
    std::vector<ArchiveIndexEntry> sheet, se, bgm, scripts, bgs, chars;
};

// Every pixel the same; otherwise both pictures are written beside the
// build to look at.
void ExpectSamePicture(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
    size_t differ = 0;
    int minX = 800, minY = 600, maxX = -1, maxY = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            ++differ;
            int x = static_cast<int>(i % 800), y = static_cast<int>(i / 800);
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    if (differ != 0) {
        auto dump = [](const char* name, const std::vector<uint32_t>& px) {
            std::string out = "P6\n800 600\n255\n";
            for (uint32_t v : px) out += {char(v >> 16), char(v >> 8), char(v)};
            WriteBytes(std::string(QV_BINARY_DIR) + "/" + name, out);
        };
        dump("save_load_before.ppm", before);
        dump("save_load_after.ppm", after);
    }
    EXPECT_EQ(differ, 0u) << "pixels from " << minX << "," << minY << " to " << maxX << "," << maxY;
}

// Where the first run quick-saves, and where both runs are compared: a few
// frames after that place is reached, the same number in both runs (the
// click indicator blinks by the clock).
enum class SaveAt { MessageTypedOut, BetweenInstructions, ChoiceWaiting };
constexpr int kFramesAtThePlace = 4;

bool AtThePlace(SaveAt at) {
    switch (at) {
        case SaveAt::MessageTypedOut: return PlaySaveLoadTest::MessageTypedOut(1);
        case SaveAt::BetweenInstructions: return PlaySaveLoadTest::MessageTypedOut(2);
        case SaveAt::ChoiceWaiting: return PlaySaveLoadTest::ChoiceWaits();
    }
    return false;
}

// The first run: a new game to the place, quick-saved there, and the state
// and picture as the player then sees them written beside the save.
int FirstRun(SaveAt at) {
    using T = PlaySaveLoadTest;
    // Failures of this child only, not those the test had before the fork.
    auto reported = [] { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
    const int reportedBefore = reported();
    T::StartGame();
    T::NewGame();
    int framesThere = kFramesAtThePlace;
    if (at == SaveAt::BetweenInstructions) {
        if (!T::Until([] { return T::MessageTypedOut(1); })) return 2;
        T::Frame(300, 200, true);  // ends message 1
        // The next frame runs the variable instruction and then takes the
        // click on the quick save button: a save between instructions.
        T::Frame(700, 520, true);
        if (ScenarioState.opcode != OpVarExpr || ScenarioState.waitActive != 0) return 4;
        if (ScenarioState.vars[3] != 7) return 5;
    } else {
        if (!T::Until([at] { return AtThePlace(at); })) return 2;
        T::Frame(700, 520);        // onto the quick save button
        T::Frame(700, 520, true);  // quick save
        framesThere -= 2;
    }
    if (!fs::exists(kQuickSavePath)) return 3;
    if (!T::Until([at] { return AtThePlace(at); })) return 6;
    for (int i = 0; i < framesThere; ++i) T::Frame();
    std::vector<uint32_t> picture = T::Picture();
    WriteBytes("state1.bin", std::string(reinterpret_cast<const char*>(&ScenarioState), sizeof ScenarioState));
    WriteBytes("picture1.bin", std::string(reinterpret_cast<const char*>(picture.data()), picture.size() * 4));
    T::QuitGame();
    return reported() != reportedBefore ? 1 : 0;
}

// The second run: a new game, then the quick load button; at the place the
// state and the picture are those of the first run.
void CompareWithTheFirstRun(SaveAt at, int32_t v3) {
    using T = PlaySaveLoadTest;
    ScenarioStateRecord before{};
    const std::string stateBytes = ReadBytes("state1.bin");
    ASSERT_EQ(stateBytes.size(), sizeof before);
    std::memcpy(&before, stateBytes.data(), sizeof before);
    const std::string pictureBytes = ReadBytes("picture1.bin");
    ASSERT_EQ(pictureBytes.size(), 800u * 600u * 4u);
    std::vector<uint32_t> pictureBefore(800 * 600);
    std::memcpy(pictureBefore.data(), pictureBytes.data(), pictureBytes.size());
    // What the first run saw: the scene and its variable.
    EXPECT_EQ(before.vars[3], v3);
    EXPECT_STREQ(before.bgName, "PICTURE/BG/bg001a.bmp");
    EXPECT_STREQ(before.charImage[0], "PICTURE/CHAR/ch11101.bmp");

    T::StartGame();
    T::NewGame();
    ASSERT_TRUE(T::Until([] { return T::MessageTypedOut(1); }));
    T::Frame(700, 550);        // onto the quick load button
    T::Frame(700, 550, true);  // quick load: the screen fades out, the save is read, the scene fades in
    ASSERT_EQ(PlaySubState, SubLoad);
    for (int i = 0; i < 100 && PlaySubState == SubLoad; ++i) T::Frame();
    ASSERT_NE(PlaySubState, SubLoad);
    ASSERT_EQ(GameState, StatePlay);
    ASSERT_TRUE(T::Until([at] { return AtThePlace(at); }));
    for (int i = 0; i < kFramesAtThePlace; ++i) T::Frame();
    const std::vector<uint32_t> pictureAfter = T::Picture();
    ScenarioStateRecord after = ScenarioState;

    // Only the clock's readings may differ, and two fields no save keeps
    // and nothing reads after their own instruction: the number the
    // script-number instruction noted, and the sprite the last character
    // instruction worked on (the next one sets it anew).
    after.lastTime = before.lastTime;
    after.waitStart = before.waitStart;
    EXPECT_EQ(after.scriptNo, 0);
    after.scriptNo = before.scriptNo;
    after.charOnSprite = before.charOnSprite;
    if (at == SaveAt::ChoiceWaiting) {
        // Loaded at a choice, no message has run yet: the message
        // instruction's own number and voice field, which only it reads
        // right after setting them, are still empty.
        EXPECT_EQ(after.messageNo, 0);
        after.messageNo = before.messageNo;
        std::memcpy(after.voiceText, before.voiceText, sizeof after.voiceText);
    }
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&before);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&after);
    size_t stateDiffers = 0;
    for (size_t i = 0; i < sizeof before; ++i)
        if (a[i] != b[i] && stateDiffers++ < 8) ADD_FAILURE() << "state byte " << i << ": " << int{a[i]} << " then " << int{b[i]};
    EXPECT_EQ(stateDiffers, 0u);
    EXPECT_EQ(after.vars[3], v3);
    EXPECT_EQ(after.flags[40 / 8] >> (40 % 8) & 1, 1);
    EXPECT_EQ(IsSoundPlaying(SlotBgm), 1);
    EXPECT_STREQ(CurrentBgmName, before.bgmName);

    ExpectSamePicture(pictureBefore, pictureAfter);
    // The picture is the scene: the background beside the character.
    EXPECT_NE(pictureAfter[100 * 800 + 700], 0u);
    EXPECT_EQ(pictureAfter[100 * 800 + 200], 0x285ADCu);
    T::QuitGame();
}

TEST_F(PlaySaveLoadTest, AQuickSaveLoadedInTheNextRunIsTheSameStateAndTheSameFrame) {
    struct Case {
        const char* name;
        SaveAt at;
        int32_t v3;  // 2, then 7 once the instruction after message 1 has run
    } cases[] = {
        {"a message typed out", SaveAt::MessageTypedOut, 2},
        {"between two instructions", SaveAt::BetweenInstructions, 7},
        {"a choice waiting", SaveAt::ChoiceWaiting, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("SAVE");
        fs::create_directory("SAVE");
        ASSERT_EQ(RunInBoundedChild([&] { return FirstRun(c.at); }, 60), 0);
        CompareWithTheFirstRun(c.at, c.v3);
        if (HasFatalFailure()) return;
    }
}

// A menu or another screen over the game and back: the rebuilt picture is
// the one the story drew, and the interpreter goes on where it was.
TEST_F(PlaySaveLoadTest, AReturnFromAnotherScreenRebuildsThePictureTheStoryDrew) {
    StartGame();
    NewGame();
    constexpr int kFramesThere = 40;  // past the return's fade-in
    ASSERT_TRUE(Until([] { return MessageTypedOut(1); }));
    for (int i = 0; i < kFramesThere; ++i) Frame();
    const std::vector<uint32_t> before = Picture();
    const ScenarioStateRecord stateBefore = ScenarioState;

    // Another screen: its own pictures in the slots, its own sprites and texts.
    for (int32_t slot = 0; slot <= 4; ++slot) FillSlot(slot, 1024, 1024, [](int, int) { return 0xFFFF00FFu; });
    ClearScreenCells();
    ClearScreenSprites();
    ResetAllTextLayers();
    Frame();
    // Back to the game, as every screen returns to it.
    GameState = StatePlay;
    PlaySubState = SubResume;
    RebuildOnResume = 1;
    // The first frame back rebuilds the scene, as the frame that typed the
    // message out placed the indicator: one frame more to the same blink.
    for (int i = 0; i < kFramesThere + 1; ++i) Frame();
    EXPECT_EQ(FadeState.busy, 0);
    const std::vector<uint32_t> after = Picture();
    ScenarioStateRecord stateAfter = ScenarioState;
    stateAfter.lastTime = stateBefore.lastTime;
    stateAfter.waitStart = stateBefore.waitStart;
    EXPECT_EQ(std::memcmp(&stateAfter, &stateBefore, sizeof stateAfter), 0);
    ExpectSamePicture(before, after);
    EXPECT_EQ(after[100 * 800 + 200], 0x285ADCu);

    // And the story goes on: a click ends the message, the next one comes.
    ASSERT_TRUE(Until([] { return MessageTypedOut(2); }));
    EXPECT_EQ(ScenarioState.vars[3], 7);
    QuitGame();
}

}  // namespace
