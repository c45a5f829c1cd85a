// A stage that runs every picture, character, motion, sway, fade, flash,
// quake and cut-in keyword, waiting and without a wait, is interrupted at an
// instant of the table: quick-saved and quick-loaded, or taken through the
// configuration and back.  Each time the scene has settled at a message from
// then on, the frame is the one the uninterrupted run draws there.
//
// Left out on purpose: what the rebuild drops by design (a face cut-in and the
// staff roll's strips are gone, a waiting choice stands 2 pixels higher) has
// no instant and no settled message inside it, and the stage draws no random
// number (a load reseeds the generator).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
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
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/name_entry.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/video_setup.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/script_asm.h"

namespace {

namespace fs = std::filesystem;

// Message n is the stage's n-th; the instants name them.  Each part starts
// changes and ends with a message, during which the changes without a wait
// run on.
const char kStage[] = R"(ScriptNo number=1009
BgmPlay name="001" loop=1
BgChange name="bg001a" effects="" ms=0
FadeIn direction="" ms=400
Name name="【リオ☆】"
CharOn name="ch11001" position="BU_L" effects="EF_FADE" ms=300
Message no=1 voice="NO" character=1 line1="「#Family#さん、おはよう」"
CharOn name="ch12001" position="BU_R" effects="EF_RIGHT+NOSYNC" ms=900
Name name="【カナタ】"
Message no=2 voice="NO" character=2 line1="「やあ。」"
CharOff position="BU_R" effects="EF_RIGHT+NOSYNC" ms=1200
CharOff position="BU_L" effects="EF_LEFT+NOSYNC" ms=900
Wait ms=200
CharOn name="ch11002" position="BU_L" effects="EF_FADE" ms=300
Name name="【リオ☆】"
Message no=3 voice="NO" character=1 line1="「やっぱり残る」"
CharOn name="ch12001" position="BU_R" effects="EF_SWAPR+EF_SIPEX" ms=0
CharOn name="ch13001" position="BU_R" effects="EF_FADE" ms=300
Name name="【ミオ】"
Message no=4 voice="NO" character=3 line1="「こんにちは」"
CharOn name="ch13001" position="BU_C" effects="SP_SLOW+NOSYNC" ms=800
CharShakeX position="BU_L" distance=10 repeat="*2" ms=800 speed="SP_LINE+NOSYNC"
Message no=5 voice="NO" character=3 line1="「まんなかへ」"
CharShakeY position="BU_C" distance=8 repeat="*1" ms=400 speed="SP_FAST"
CharShakeX position="BU_ALL" distance=6 repeat="" ms=300 speed="SP_SLOW"
CharOn name="ch11002" position="BU_L" effects="SP_LINE" ms=200
CharShakeY position="BU_L" distance=5 repeat="* 2" ms=300 speed="SP_LOOP+NOSYNC"
Message no=6 voice="NO" character=3 line1="「ゆれる」"
Name name="★"
EventOn name="ev0010" effects="EF_DOWN+SP_FAST" ms=400 gallery=0 variant=0
EventOn name="ev0020" effects="EF_LEFT+NOSYNC" ms=800 gallery=1 variant=0
Message no=7 voice="NO" character=0 line1="港の朝。"
EventOn name="ev0021" effects="EF_FADE+NOSYNC" ms=1200 gallery=1 variant=1
BgChange name="bg002a" effects="" ms=0
Message no=8 voice="NO" character=0 line1="町の通り。"
EventOn name="ev0080" effects="EF_RIGHT+SP_SLOW" ms=300 gallery=2 variant=0
EventOn name="ev0081" effects="TRANS_CIRCLE_OPEN" ms=100 gallery=2 variant=1
EventOn name="ev0190" effects="TRANS_CIRCLE_CLOSE" ms=100 gallery=3 variant=0
EventOn name="ev0370" effects="TRANS_UP" ms=100 gallery=4 variant=0
EventOn name="ev0371" effects="TRANS_DOWN" ms=100 gallery=4 variant=1
EventOn name="ev0580" effects="TRANS_LEFT" ms=100 gallery=5 variant=0
EventOn name="ev0581" effects="TRANS_RIGHT" ms=100 gallery=5 variant=1
EventOn name="ev0010" effects="EF_SWAPL+_EF_FADE" ms=100 gallery=0 variant=0
Message no=9 voice="NO" character=0 line1="思い出の場所。"
EventOff effects="EF_DOWN+NOSYNC" ms=800
Message no=10 voice="NO" character=0 line1="ふりかえる。"
EventOn name="ev0020" effects="EF_FADE" ms=200 gallery=1 variant=0
EventOff effects="EF_LEFT+SP_SLOW" ms=300
EventOn name="ev0021" effects="EF_RIGHT+NOSYNC" ms=600 gallery=1 variant=1
Message no=11 voice="NO" character=0 line1="夕方の港。"
EventOff effects="EF_FADE+NOSYNC" ms=600
Message no=12 voice="NO" character=0 line1="日が暮れる。"
EventOn name="ev0190" effects="EF_FADE+NOSYNC" ms=500 gallery=3 variant=0
Message no=13 voice="NO" character=0 line1="岬が見える。"
EventOff effects="" ms=0
BgChange name="bg003a" effects="EF_LEFT+SP_FAST" ms=400
BgChange name="bg004a" effects="EF_DOWN+NOSYNC" ms=900
Message no=14 voice="NO" character=0 line1="岬へ向かう。"
BgChange name="bg005a/x" effects="" ms=300
CutInOn name="0001" speed="SP_LINE" ms=300
CutInOff speed="SP_FAST" ms=300
CutInOn name="0001" speed="SP_SLOW" ms=200
CutInOff speed="SP_LINE" ms=0
Message no=15 voice="NO" character=0 line1="灯台の下。"
FadeOut direction="EF_UP" color=1 ms=300
FadeWait
Message no=16 voice="NO" character=0 line1="青い夜。"
FadeIn direction="EF_DOWN" ms=300
FadeWait
FadeOut direction="EF_LEFT" color=2 ms=1
FadeIn direction="" ms=1
FadeOut direction="EF_RIGHT" color=3 ms=1
FadeIn direction="" ms=1
FadeOut direction="" color=4 ms=1
FadeIn direction="" ms=1
FadeOut direction="" color=5 ms=1
FadeIn direction="" ms=1
FadeOut direction="EF_FADE" color=6 ms=1
FadeIn direction="" ms=1
FadeOut direction="" color=7 ms=300
FadeWait
Message no=17 voice="NO" character=0 line1="まぶしい。"
FadeIn direction="" ms=600
Message no=18 voice="NO" character=0 line1="目がなれる。"
FadeOut direction="" color=4 ms=600
Message no=19 voice="NO" character=0 line1="赤い空。"
FadeIn direction="" ms=200
FadeWait
Flash color=1 ms=200
Flash color=4 ms=200
Flash color=9 ms=100
Quake dx=10 dy=0 ms=300 swings=2
Quake dx=0 dy=8 ms=300 swings=1
Quake dx=6 dy=6 ms=300 swings=2
SePlay name="088"
Message no=20 voice="NO" character=0 line1="雷が鳴った。"
CharOff position="BU_ALL" effects="EF_DOWN+NOSYNC" ms=900
Message no=21 voice="NO" character=0 line1="みんな帰った。"
CharOn name="ch12001" position="BU_L" effects="EF_FADE+NOSYNC" ms=600
CharOn name="ch11001" position="BU_C" effects="EF_DOWN" ms=300
CharOff position="BU_C" effects="EF_FADE+NOSYNC" ms=800
Message no=22 voice="NO" character=0 line1="ひとり、またひとり。"
CharOn name="ch13001" position="BU_R" effects="_EF_FADE" ms=300
CharOff position="BU_L" effects="" ms=0
CharOn name="ch11001" position="BU_L" effects="EF_LEFT+NOSYNC" ms=700
Message no=23 voice="NO" character=0 line1="また会えた。"
CharOff position="BU_ALL" effects="EF_RIGHT" ms=300
CharOn name="ch13001" position="BU_R" effects="EF_DOWN+SP_SLOW" ms=300
BgmStop
Message no=24 voice="NO" character=0 line1="おしまい。"
GameEnd
)";
constexpr int32_t kLastMessage = 24;

// A quick save and its load; the configuration and back; a quick save and
// then the configuration (the save must leave the running scene as it is).
enum class Interruption { QuickSaveLoad, Configuration, QuickSaveThenConfiguration };

// The player acts in the frame in which message `message` has waited `frame`
// frames (0: the frame after the one that started it), or, for a negative
// frame -k, in the k-th frame after the click that ended the message before
// it (the instructions between the two run then).
struct Instant {
    const char* name;
    int32_t message;
    int32_t frame;
};

constexpr Instant kInstants[] = {
    {"FadeInFromBlack", 1, 0},
    {"CharacterArrivingUnsynced", 2, 8},
    {"BetweenInstructionsArriving", 2, -1},
    {"TwoLeaving", 3, -2},
    {"ShownAgainWhileTheOtherLeaves", 3, 4},
    {"ShowWithAWaitStarting", 3, -17},
    {"ThirdCharacter", 4, 2},
    {"EasedMoveAndSway", 5, 6},
    {"UnsyncedVerticalSway", 6, 3},
    {"EventReplacedUnsynced", 7, 10},
    {"EventComingInUnsynced", 8, -1},
    {"BackgroundChangeFinishedTheEvent", 8, -2},
    {"AfterMaskTransitions", 9, 2},
    {"EventLeavingUnsynced", 10, 8},
    {"FirstEventSlidingInUnsynced", 11, 4},
    {"EventFadingOutUnsynced", 12, 5},
    {"FirstEventFadingInFromNothing", 13, -1},
    {"FirstEventFadingInUnsynced", 13, 3},
    {"BackgroundRisingUnsynced", 14, 12},
    {"AfterCutIns", 15, 2},
    {"BlueTint", 16, 2},
    {"WhiteTint", 17, 2},
    {"FadeInFromWhite", 18, 5},
    {"RedFadeOut", 19, 4},
    {"AfterFlashesAndQuakes", 20, 1},
    {"AllLeavingUnsynced", 21, 5},
    {"BetweenAllLeaving", 21, -1},
    {"CharacterFadingInFromNothing", 22, -1},
    {"FadingOutUnsynced", 22, 8},
    {"SlidingInUnsynced", 23, 6},
};

// A character picture: a figure in its colour, lighter toward the top, and a
// mask that keeps an upright oval of it.
void CharacterPictures(KitRgb colour, std::vector<uint8_t>* picture, std::vector<uint8_t>* mask) {
    std::vector<KitRgb> px(400 * 600), alpha(400 * 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 400; ++x) {
            const int lift = (600 - y) / 8;
            px[y * 400 + x] = {static_cast<uint8_t>(std::min(255, colour.r + lift)),
                               static_cast<uint8_t>(std::min(255, colour.g + lift)),
                               static_cast<uint8_t>(std::min(255, colour.b + lift + (x / 40) * 4))};
            const double dx = (x - 200) / 150.0, dy = (y - 340) / 250.0;
            const uint8_t a = dx * dx + dy * dy <= 1.0 ? 255 : 0;
            alpha[y * 400 + x] = {a, a, a};
        }
    }
    *picture = MakeBmp24(400, 600, px.data());
    *mask = MakeBmp24(400, 600, alpha.data());
}

// A settled message: its frame, and where the click indicator stands (its
// blink, which goes by the clock, is left out of the picture).
struct Settled {
    std::vector<uint32_t> pixels;
    int32_t indicatorX = 0, indicatorY = 0;
};

class PlayInterruptTest : public ::testing::TestWithParam<std::tuple<Instant, Interruption>> {
public:
    // The data set: the demo's pictures and sounds, the stage as the first
    // script, three characters of our own and a loose cut-in picture, in a
    // directory of the suite's own.
    static void SetUpTestSuite() {
        const fs::path data = fs::path(QV_BINARY_DIR) / "demo-data";
        if (!fs::exists(data / "PICTURE/SEET/set.vrk")) return;
        Dir() = std::make_unique<ScratchDir>();
        for (const char* d : {"PICTURE/BG", "PICTURE/EVENT", "PICTURE/SEET", "SOUND"}) {
            if (fs::path(d).has_parent_path()) fs::create_directories(fs::path(d).parent_path());
            fs::create_directory_symlink(data / d, d);
        }
        fs::create_directories("PICTURE/CHAR");
        fs::create_directories("SAVE");
        std::vector<uint8_t> script;
        std::string error;
        ASSERT_TRUE(AssembleScript(kStage, "", &script, &error)) << error;
        Scripts() = MakeArchive(kScriptArchive, {kFirstScript}, {script});
        std::vector<std::string> names;
        std::vector<std::vector<uint8_t>> files;
        const struct {
            const char* name;
            KitRgb colour;
        } characters[] = {{"ch110", {200, 60, 60}}, {"ch120", {60, 90, 200}}, {"ch130", {40, 160, 70}}};
        for (const auto& c : characters) {
            std::vector<uint8_t> picture, mask;
            CharacterPictures(c.colour, &picture, &mask);
            for (const char* expression : {"01", "02"}) {
                names.push_back(std::string("PICTURE/CHAR/") + c.name + expression + ".bmp");
                files.push_back(picture);
                for (size_t i = 54; i < picture.size(); i += 3) picture[i] = static_cast<uint8_t>(255 - picture[i]);
            }
            names.push_back(std::string("PICTURE/CHAR/") + c.name + "a.bmp");
            files.push_back(mask);
        }
        Characters() = MakeArchive(kCharArchive, names, files);
        // The cut-in is a loose picture with its mask.
        std::vector<KitRgb> cut(200 * 300, KitRgb{230, 200, 90}), opaque(200 * 300, KitRgb{255, 255, 255});
        const std::vector<uint8_t> cutIn = MakeBmp24(200, 300, cut.data());
        const std::vector<uint8_t> cutMask = MakeBmp24(200, 300, opaque.data());
        WriteBytes("PICTURE/CHAR/ct0001.bmp", std::string(cutIn.begin(), cutIn.end()));
        WriteBytes("PICTURE/CHAR/ct0001a.bmp", std::string(cutMask.begin(), cutMask.end()));
        for (const auto& [index, path] : std::vector<std::pair<ArchiveIndex*, const char*>>{
                 {&SheetIndex, "PICTURE/SEET/set.idx"}, {&SeIndex, "SOUND/SE/se.idx"}, {&BgmIndex, "SOUND/BGM/bgm.idx"},
                 {&Bg1Index, "PICTURE/BG/bg1.idx"}, {&Event1Index, "PICTURE/EVENT/ev1.idx"},
                 {&Event3Index, "PICTURE/EVENT/ev3.idx"}}) {
            Rows().push_back(ReadIndexFile(path));
            *index = {Rows().back().data(), static_cast<int32_t>(Rows().back().size())};
        }
        ScriptIndex = {Scripts().data(), static_cast<int32_t>(Scripts().size())};
        CharIndex = {Characters().data(), static_cast<int32_t>(Characters().size())};
    }

    static void TearDownTestSuite() { Dir().reset(); }

    void SetUp() override {
        if (Scripts().empty()) GTEST_SKIP() << "the build made no demo data set";
    }

    static std::unique_ptr<ScratchDir>& Dir() {
        static std::unique_ptr<ScratchDir> dir;
        return dir;
    }
    static std::vector<ArchiveIndexEntry>& Scripts() {
        static std::vector<ArchiveIndexEntry> rows;
        return rows;
    }
    static std::vector<ArchiveIndexEntry>& Characters() {
        static std::vector<ArchiveIndexEntry> rows;
        return rows;
    }
    static std::vector<std::vector<ArchiveIndexEntry>>& Rows() {
        static std::vector<std::vector<ArchiveIndexEntry>> rows;
        return rows;
    }

    // One frame of the game with the mouse at (x, y) and a button pressed
    // (0 left, 1 right, 2 middle) or none.
    static void Frame(int32_t x = kRestX, int32_t y = kRestY, int32_t button = -1) {
        MouseState.prevX = MouseState.x;
        MouseState.prevY = MouseState.y;
        MouseState.x = x;
        MouseState.y = y;
        for (int32_t b = 0; b < 3; ++b) MouseState.pressed[b] = MouseState.down[b] = b == button ? 1 : 0;
        GameFrame();
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
        std::memset(MouseState.down, 0, sizeof MouseState.down);
    }

    // The run: a new game through the stage, the player ending every message
    // once it has settled; interrupted at the instant when one is given.
    static std::map<int32_t, Settled> Run(const Instant* at, Interruption how) {
        std::map<int32_t, Settled> settled;
        EXPECT_EQ(GameSetUp(), 1);
        InstallFakeClock(1000);
        GlyphSetSource(GlyphSource::FreeType);
        EXPECT_EQ(TextFontInit(), 1);
        fs::remove(kSystemDataPath);
        fs::remove(kQuickSavePath);
        LoadSystemData();
        SetDefaultSettings();
        GameDataInit();
        DrawFps = 60;
        std::strcpy(FamilyName, "\x90\xC2\x96\xD8");  // 青木
        std::strcpy(GivenName, "\x8F\x43");          // 修
        MouseState.x = MouseState.prevX = kRestX;
        MouseState.y = MouseState.prevY = kRestY;
        FadeState.drawSlot = 1058;
        FadeOutBlack(0, 0, 0);
        GameState = StatePlayInit;

        const ScenarioStateRecord& s = ScenarioState;
        bool acted = at == nullptr;
        int32_t ended = 0, sinceEnded = 0, waited = 0, waitedOn = -1;
        for (int i = 0; i < 20000 && !::testing::Test::HasFatalFailure(); ++i) {
            const bool message =
                GameState == StatePlay && PlaySubState == SubRun && s.waitActive == 1 && s.waitKind == 1;
            if (message && static_cast<int32_t>(s.messageNo) != waitedOn) {
                waitedOn = static_cast<int32_t>(s.messageNo);
                waited = 0;
            }
            if (!acted && ((at->frame >= 0 && message && waitedOn == at->message && waited == at->frame) ||
                           (at->frame < 0 && ended == at->message - 1 && sinceEnded == -at->frame - 1))) {
                acted = true;
                Interrupt(how);
                waitedOn = -1;
                continue;
            }
            if (message && SceneSettled()) {
                const int32_t n = static_cast<int32_t>(s.messageNo);
                if (acted && settled.count(n) == 0) settled[n] = Picture();
                if (n == kLastMessage) break;
                Frame(kRestX, kRestY, 0);  // ends the message
                ended = n;
                sinceEnded = 0;
                continue;
            }
            Frame();
            ++sinceEnded;
            if (message) ++waited;
        }
        EXPECT_TRUE(acted) << "the instant never came";
        EXPECT_EQ(settled.count(kLastMessage), 1u) << "the stage did not reach its end";
        ReleaseTextResources();
        RemoveFakeClock();
        GameTearDown();
        return settled;
    }

private:
    static constexpr int32_t kRestX = 300, kRestY = 200;

    // The player's interruption, from the frame of the instant until play
    // goes on again.
    static void Interrupt(Interruption how) {
        auto until = [](auto done, const char* what) {
            for (int i = 0; i < 300; ++i) {
                if (done()) return true;
                Frame();
            }
            ADD_FAILURE() << "never " << what;
            return false;
        };
        if (how != Interruption::Configuration) {
            fs::remove(kQuickSavePath);
            Frame(700, 520, 0);  // the quick-save button
            ASSERT_TRUE(fs::exists(kQuickSavePath)) << "the instant takes no quick save";
        }
        // The next button, until play takes it (an instruction that started a
        // wait in between may hold it off).
        if (how == Interruption::QuickSaveLoad) {
            for (int i = 0; i < 200 && PlaySubState != SubLoad; ++i) Frame(700, 550, 0);
            ASSERT_EQ(PlaySubState, SubLoad);
        } else {
            if (how == Interruption::Configuration) {
                Frame(kRestX, kRestY, 2);  // the middle button opens the system menu
                ASSERT_EQ(PlaySubState, SubSystemMenuInit) << "the instant takes no menu";
            }
            for (int i = 0; i < 200 && PlaySubState == SubRun; ++i) Frame(kRestX, kRestY, 2);
            ASSERT_EQ(PlaySubState, SubSystemMenuInit);
            if (!until([] { return PlaySubState == SubSystemMenu && !Sprites[287].alphaFadeActive; }, "the menu"))
                return;
            Frame(400, 190 + 48 * 2, 0);  // the configuration
            ASSERT_EQ(GameState, StateConfigInit);
            if (!until([] { return GameState == StateConfig && FadeState.busy == 0; }, "the configuration")) return;
            Frame(kRestX, kRestY, 1);  // the right button goes back
            ASSERT_EQ(GameState, StatePlay);
        }
        until([] { return GameState == StatePlay && PlaySubState == SubRun; }, "back in play");
    }

    // Nothing moves or fades any more: no change runs without a wait, no
    // alpha or screen fade, no popup balloon, and the message is typed out.
    static bool SceneSettled() {
        const ScenarioStateRecord& s = ScenarioState;
        if (s.messageComplete != 1 || s.eventInUnsynced || s.eventOutUnsynced || s.bgMoveUnsynced) return false;
        if (FadeState.busy || PopupHelpState.phase > 1 || Sprites[kPopupSprite].visible) return false;
        for (int32_t sprite = 0; sprite < kSpriteCount; ++sprite) {
            const SpriteRecord& r = Sprites[sprite];
            if (r.alphaFadeActive || r.moveActive || r.swayNoSync) return false;
        }
        for (const TextLayer& l : TextLayers)
            if (l.alphaFadeActive) return false;
        return true;
    }

    static Settled Picture() {
        Settled out;
        FrameReady = 0;
        RenderScene();
        out.pixels.reserve(800 * 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) out.pixels.push_back(BackPixel(x, y));
        const SpriteRecord& indicator = Sprites[337];
        out.indicatorX = static_cast<int32_t>(indicator.x);
        out.indicatorY = static_cast<int32_t>(indicator.y);
        const int32_t w = Cells[indicator.cell].width, h = Cells[indicator.cell].height;
        for (int y = std::max(0, out.indicatorY - h); y < std::min(600, out.indicatorY + h); ++y)
            for (int x = std::max(0, out.indicatorX - w); x < std::min(800, out.indicatorX + w); ++x)
                out.pixels[y * 800 + x] = 0;
        return out;
    }
};

// Every pixel the same; otherwise both pictures are written beside the build
// to look at.
void ExpectSamePicture(const Settled& want, const Settled& got, const std::string& name) {
    EXPECT_EQ(got.indicatorX, want.indicatorX);
    EXPECT_EQ(got.indicatorY, want.indicatorY);
    size_t differ = 0;
    int minX = 800, minY = 600, maxX = -1, maxY = -1;
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        if (want.pixels[i] == got.pixels[i]) continue;
        ++differ;
        const int x = static_cast<int>(i % 800), y = static_cast<int>(i / 800);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (differ == 0) return;
    auto dump = [&](const char* which, const std::vector<uint32_t>& px) {
        std::string out = "P6\n800 600\n255\n";
        for (uint32_t v : px) out += {char(v >> 16), char(v >> 8), char(v)};
        WriteBytes(std::string(QV_BINARY_DIR) + "/interrupt_" + name + "_" + which + ".ppm", out);
    };
    dump("want", want.pixels);
    dump("got", got.pixels);
    ADD_FAILURE() << differ << " pixels differ, from " << minX << "," << minY << " to " << maxX << "," << maxY;
}

TEST_P(PlayInterruptTest, TheSettledSceneIsTheOneTheUninterruptedRunDraws) {
    static const std::map<int32_t, Settled> reference = Run(nullptr, Interruption::QuickSaveLoad);
    ASSERT_EQ(reference.size(), static_cast<size_t>(kLastMessage));
    const auto& [instant, how] = GetParam();
    const std::map<int32_t, Settled> interrupted = Run(&instant, how);
    ASSERT_FALSE(interrupted.empty());
    for (const auto& [message, picture] : interrupted) {
        SCOPED_TRACE(testing::Message() << "message " << message);
        ExpectSamePicture(reference.at(message), picture, std::string(instant.name) + "_" + std::to_string(message));
        if (HasFailure()) break;
    }
}

std::string CaseName(const testing::TestParamInfo<std::tuple<Instant, Interruption>>& info) {
    static const char* const kHow[] = {"_QuickSaveLoad", "_Configuration", "_QuickSaveThenConfiguration"};
    return std::string(std::get<0>(info.param).name) + kHow[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Instants, PlayInterruptTest,
                         testing::Combine(testing::ValuesIn(kInstants),
                                          testing::Values(Interruption::QuickSaveLoad, Interruption::Configuration,
                                                          Interruption::QuickSaveThenConfiguration)),
                         CaseName);

}  // namespace
