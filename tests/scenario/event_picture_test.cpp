/*
 * Runs short scenario scripts frame by frame and checks how event pictures, backgrounds and
 * cut-ins arrive, move and leave. A helper builds the script text, SceneScript loads it and
 * SceneFrame advances it, one instruction per frame while no wait is active. A picture at rest
 * sits on sprite 4 (event) or 0 (background); its replacement comes in on sprite 5 or 1 through
 * texture slot 2, and is then handed to the resting sprite. Cut-ins use sprite 6 alone. The
 * expected numbers follow from 20 ms per frame, so 100 ms means five steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "scenario/motion.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/video_setup.h"

namespace {

// The seen bits live in SettingsBlock, outside ScenarioState, so the fixture clears them before
// and after the test body; otherwise a bit set by one test could satisfy or spoil a check in
// another.
class EventPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneSetUp();
        std::memset(SettingsBlock.cgSeen, 0, sizeof SettingsBlock.cgSeen);
    }
    void TearDown() override {
        std::memset(SettingsBlock.cgSeen, 0, sizeof SettingsBlock.cgSeen);
        SceneTearDown();
    }
};

// Builds one line of script source. The closing newline lets calls be joined with + into a longer
// script, and the texts go in unescaped, so a quote inside a name would break the line. The
// defaults are not neutral: gallery 0 with variant 0 sets bit 0 of cgSeen[0], as the first row of
// the seen-bit test shows.
std::string EventOn(const char* name, const char* effects, int ms, int gallery = 0, int variant = 0) {
    return std::string("EventOn name=\"") + name + "\" effects=\"" + effects + "\" ms=" + std::to_string(ms) +
           " gallery=" + std::to_string(gallery) + " variant=" + std::to_string(variant) + "\n";
}
std::string EventOff(const char* effects, int ms) {
    return std::string("EventOff effects=\"") + effects + "\" ms=" + std::to_string(ms) + "\n";
}
std::string Bg(const char* name, const char* effects, int ms) {
    return std::string("BgChange name=\"") + name + "\" effects=\"" + effects + "\" ms=" + std::to_string(ms) + "\n";
}
std::string CutInOn(const char* name, const char* speed, int ms) {
    return std::string("CutInOn name=\"") + name + "\" speed=\"" + speed + "\" ms=" + std::to_string(ms) + "\n";
}
std::string CutInOff(const char* speed, int ms) {
    return std::string("CutInOff speed=\"") + speed + "\" ms=" + std::to_string(ms) + "\n";
}

// The picture travels 1200 pixels, from -800 to 400. Without a speed keyword, 100 ms gives five
// equal steps of 240. SP_SLOW over 80 ms holds one frame, then takes four shrinking steps of 480,
// 360, 240 and 120 (4:3:2:1); SP_FAST takes the same steps in reverse order.
TEST_F(EventPictureTest, FirstEventSlidesIn) {
    struct Case {
        const char* effects;
        int ms;
        std::vector<double> x;  // frames 0 to 5
        // Number of the frame in which the wait is found over, with the instruction's own frame as
        // 0. It is one more than the frame that reaches x = 400.
        int ends;
    } cases[] = {
        {"EF_LEFT", 100, {-800, -560, -320, -80, 160, 400}, 6},
        {"EF_LEFT+SP_SLOW", 80, {-800, -800, -320, 40, 280, 400}, 6},
        {"EF_LEFT+SP_FAST", 80, {-800, -800, -680, -440, -80, 400}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        // Sprites are not part of ScenarioState. One left active by the previous case would make
        // this picture a second event, which comes in on sprite 5 instead.
        ClearSprite(4);
        SceneScript(EventOn("ev0101", c.effects, c.ms, 3, 2));
        int ended = -1;
        for (int f = 0; f < 10 && ended < 0; ++f) {
            SceneFrame();
            if (f < static_cast<int>(c.x.size())) {
                EXPECT_EQ(Sprites[4].x, c.x[f]) << f;
            }
            EXPECT_EQ(Sprites[4].y, 300);
            // Frame 0 runs the instruction that starts the wait, so the end is looked for from
            // frame 1 on.
            if (f > 0 && ScenarioState.waitActive == 0) ended = f;
        }
        EXPECT_EQ(ended, c.ends);
        EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0101.bmp");
        // Gallery selects the word and variant the bit: variant 2 gives 1 << 2 = 4 in word 3.
        EXPECT_EQ(SettingsBlock.cgSeen[3], 4);
        EXPECT_EQ(Cells[4].textureSlot, 1);
    }
}

TEST_F(EventPictureTest, SecondEventComesInOnSpriteFiveAndTakesOver) {
    // The first picture has no effect and so needs no wait, which lets the second instruction run
    // in the very next frame.
    SceneScript(EventOn("ev0101", "", 0) + EventOn("ev0202", "EF_RIGHT", 100));
    SceneFrame();
    EXPECT_EQ(Sprites[4].active, 1);
    SceneFrame();
    EXPECT_EQ(Sprites[5].active, 1);
    // EF_RIGHT starts 1200 pixels to the right of the resting place: 400 + 1200 = 1600.
    EXPECT_EQ(Sprites[5].x, 1600);
    EXPECT_EQ(Cells[5].textureSlot, 2);
    // While the slide runs, both names are held: eventName stays with the old picture until the
    // new one has taken over, so code that reads it in between sees the picture at rest.
    EXPECT_STREQ(ScenarioState.eventIncoming, "PICTURE/EVENT/ev0202.bmp");
    EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0101.bmp");
    // Counting starts at 0 in the frame after the instruction's own. Five frames move the sprite
    // by 240 each, and the sixth, number 5, ends the wait and does the takeover.
    EXPECT_EQ(FramesUntilWaitEnds(10), 5);
    EXPECT_EQ(Sprites[5].active, 0);
    EXPECT_EQ(Sprites[4].active, 1);
    EXPECT_EQ(Sprites[4].x, 400);
    EXPECT_EQ(Sprites[4].cell, 4);
    // After the takeover the new picture is in texture slot 1 and on sprite 4, which leaves slot 2
    // and sprite 5 free for the next change.
    EXPECT_EQ(Cells[4].textureSlot, 1);
    EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0202.bmp");
    // The picture already shown again: nothing at all, no seen bit.
    SceneScript(EventOn("ev0202", "EF_FADE", 100, 7, 1));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(SettingsBlock.cgSeen[7], 0);
}

TEST_F(EventPictureTest, SeenBitsStayInsideTheGallery) {
    struct Case {
        int picture, variant;
        int word;
        // The expected words match a shift count taken modulo 32 with the result cut to 16 bits.
        // Variant 33 acts as 1 and gives 2; variant 16 gives 0x10000, which is lost; -1 acts as 31
        // and is lost as well.
        uint16_t bits;
    } cases[] = {{0, 0, 0, 1}, {195, 15, 195, 0x8000}, {5, 16, 5, 0}, {6, 33, 6, 2}, {7, -1, 7, 0}};
    for (const Case& c : cases) {
        std::memset(SettingsBlock.cgSeen, 0, sizeof SettingsBlock.cgSeen);
        ClearSprite(4);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        SceneScript(EventOn("ev0101", "", 0, c.picture, c.variant));
        SceneFrame();
        EXPECT_EQ(SettingsBlock.cgSeen[c.word], c.bits) << c.picture << " " << c.variant;
    }
    // Past the table nothing is written, not even the bytes behind it.
    const SettingsBlockRecord before = SettingsBlock;
    // Valid picture numbers run from 0 to 195, so 196 is the first one outside. The copy was taken
    // with effectsOn already 1 from the loop above, so setting it again here cannot upset the
    // comparison of the whole block.
    for (int picture : {196, 1000, 65535}) {
        ClearSprite(4);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        SceneScript(EventOn("ev0101", "", 0, picture, 0));
        SceneFrame();
    }
    EXPECT_EQ(std::memcmp(&before, &SettingsBlock, sizeof before), 0);
}

TEST_F(EventPictureTest, SlidesOutAfterARebuild) {
    // As a menu's rebuild leaves it: shown at rest, its target (0, 0).
    std::strcpy(ScenarioState.eventName, "PICTURE/EVENT/ev0101.bmp");
    // The cell and sprite are set up by hand, without an EventOn, so no earlier move has filled in
    // a target. The removal has to start from the sprite's position (400, 300), not from its stale
    // target.
    SetCellPivot(4, 1, 0, 0, 800, 600, 400, 300);
    SetSprite(4, 0x13, 0, 0, 400, 300, 4);
    SceneScript(EventOff("EF_LEFT", 100));
    SceneFrame();
    // The added 1 stands for the instruction's own frame, which makes the result comparable with
    // the frame numbers of the slide-in test: 6 for 100 ms in both directions.
    const int ended = 1 + FramesUntilWaitEnds(20);
    EXPECT_EQ(ended, 6);
    EXPECT_EQ(Sprites[4].active, 0);
    EXPECT_STREQ(ScenarioState.eventName, "");
}

TEST_F(EventPictureTest, FadeOutKeepsItsPlaceWhateverTheStep) {
    SceneScript(EventOn("ev0101", "EF_LEFT", 100) + EventOff("EF_FADE+SP_LINE", 100));
    // Here the count includes the frame of EventOn itself, hence 6 and not 5. The slide must be
    // over before the next SceneFrame can reach EventOff.
    ASSERT_EQ(FramesUntilWaitEnds(10), 6);
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitKind, 8);
    const int ended = 1 + FramesUntilWaitEnds(20);
    // A fade ends one frame sooner than a slide of the same length, 5 against 6, because its first
    // step is already taken in the instruction's own frame.
    EXPECT_EQ(ended, 5);
    EXPECT_EQ(Sprites[4].active, 0);
}

TEST_F(EventPictureTest, OffWithNothingShownEndsInTheNextFrame) {
    // The name is set without showing a picture, so there is nothing to move. The 1000 ms must not
    // be waited out, but the wait still takes one handler frame, and that frame also clears the
    // stale name.
    std::strcpy(ScenarioState.eventName, "PICTURE/EVENT/stale.bmp");
    SceneScript(EventOff("EF_DOWN", 1000));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 1);
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_STREQ(ScenarioState.eventName, "");
}

TEST_F(EventPictureTest, NoShowingKeywordShowsAtOnce) {
    // EF_UP, a speed alone, an empty text and NOSYNC alone do not select a way of showing, so the
    // 100 ms are ignored. NOSYNC must not leave eventInUnsynced set either, since no move is
    // running that could clear it.
    for (const char* effects : {"EF_UP", "SP_SLOW", "", "NOSYNC"}) {
        SCOPED_TRACE(effects);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        ClearSprite(4);
        ClearSprite(5);
        SceneScript(EventOn("ev0101", "", 0) + EventOn("ev0202", effects, 100));
        // Two frames for two instructions: the first shows ev0101 at once, the second replaces it
        // without a stop on sprite 5.
        SceneFrame();
        SceneFrame();
        EXPECT_EQ(ScenarioState.waitActive, 0);
        EXPECT_EQ(ScenarioState.eventInUnsynced, 0);
        EXPECT_EQ(Sprites[5].active, 0);
        EXPECT_EQ(Sprites[4].x, 400);
        EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0202.bmp");
    }
}

TEST_F(EventPictureTest, UnsyncedIncomingPictureIsCommitted) {
    SceneScript(EventOn("ev0101", "", 0) + EventOn("ev0202", "EF_LEFT+NOSYNC", 100));
    SceneFrame();
    SceneFrame();
    // With NOSYNC the script goes on at once, and eventInUnsynced takes the place of the wait: it
    // stays set until the incoming picture has been moved to sprite 4.
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(ScenarioState.eventInUnsynced, 1);
    // Five frames of movement and one that commits the picture, the same six frames a waited slide
    // needs.
    for (int f = 0; f < 6; ++f) SceneFrame();
    EXPECT_EQ(ScenarioState.eventInUnsynced, 0);
    EXPECT_EQ(Sprites[5].active, 0);
    EXPECT_EQ(Sprites[4].x, 400);
    EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0202.bmp");
    // A change that comes while one still runs finishes that one first.
    SceneScript(EventOn("ev0303", "EF_FADE+NOSYNC", 1000) + EventOn("ev0404", "", 0));
    // The first frame starts a fade of 1000 ms, about 50 frames long. The second runs ev0404 while
    // that fade has barely begun, so sprite 5 can only be free if the fade was finished early.
    SceneFrame();
    SceneFrame();
    EXPECT_EQ(Sprites[5].active, 0);
    EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0404.bmp");
    // Removal without a wait ends as its wait would.
    SceneScript(EventOff("EF_DOWN+NOSYNC", 100));
    // Eight frames are numbers 0 to 7, and 7 is the latest end allowed for 100 ms: 100 / 20 + 2.
    for (int f = 0; f < 8; ++f) SceneFrame();
    EXPECT_EQ(ScenarioState.eventOutUnsynced, 0);
    EXPECT_EQ(Sprites[4].active, 0);
    EXPECT_STREQ(ScenarioState.eventName, "");
}

TEST_F(EventPictureTest, MaskTransitionCrossfadesToTheNewPicture) {
    SceneScript(EventOn("ev0101", "", 0) + EventOn("ev0202", "TRANS_UP", 100));
    SceneFrame();
    SceneFrame();
    EXPECT_EQ(Sprites[5].active, 1);
    // A mask transition does not move the picture: it stands at its resting place from the first
    // frame, with the old one still active on sprite 4 until the end. Its timing is that of a
    // fade.
    EXPECT_EQ(Sprites[5].x, 400);
    EXPECT_EQ(Sprites[4].active, 1);
    EXPECT_EQ(FramesUntilWaitEnds(10), 4);
    EXPECT_EQ(Sprites[5].active, 0);
    EXPECT_EQ(Sprites[4].alpha, 255);
    EXPECT_STREQ(ScenarioState.eventName, "PICTURE/EVENT/ev0202.bmp");
}

TEST_F(EventPictureTest, BackgroundNameWithSlashFadesIn) {
    ScratchDir dir;
    std::vector<KitRgb> px(800 * 600, KitRgb{200, 100, 50});
    // Bg1Index is made to point into this vector without owning it, so the vector has to live as
    // long as the index is in use.
    std::vector<ArchiveIndexEntry> rows =
        MakeArchive("PICTURE/BG/bg1.vrk", {"PICTURE/BG/bg002d.bmp"}, {MakeBmp24(800, 600, px.data())});
    const ArchiveIndex saved = Bg1Index;
    Bg1Index = {rows.data(), static_cast<int32_t>(rows.size())};
    SceneScript(Bg("bg002d/x", "EF_LEFT", 100));
    SceneFrame();
    // The picture is loaded in the instruction's own frame, so the real index can go back after
    // one SceneFrame, before any expectation runs.
    Bg1Index = saved;
    EXPECT_STREQ(ScenarioState.bgName, "PICTURE/BG/bg002d.bmp");
    // A slash in the name does two things: the name is cut there, giving bg002d, and EF_LEFT is
    // overridden by a fade. The sprite therefore stands at 400 at once, with alpha 255 / 5 = 51
    // after the first of five steps.
    EXPECT_EQ(Sprites[0].x, 400);
    EXPECT_EQ(Sprites[0].alpha, 51);
    EXPECT_EQ(Texel(0, 10, 10) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(FramesUntilWaitEnds(10), 4);
    EXPECT_EQ(Sprites[0].alpha, 255);
}

TEST_F(EventPictureTest, IncomingBackgroundTakesOverSpriteZero) {
    SceneScript(Bg("bg001", "", 0) + Bg("bg002", "EF_DOWN+SP_SLOW", 80));
    SceneFrame();
    SceneFrame();
    EXPECT_EQ(Sprites[1].y, 1200);
    EXPECT_EQ(Cells[1].textureSlot, 2);
    // The way from 1200 to 300 is 900 pixels. After one held frame, SP_SLOW covers it in steps of
    // 360, 270, 180 and 90, and one further frame ends the wait.
    const double want[] = {1200, 840, 570, 390, 300};
    for (double y : want) {
        SceneFrame();
        EXPECT_EQ(Sprites[1].y, y);
    }
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_EQ(Sprites[1].active, 0);
    EXPECT_EQ(Sprites[0].y, 300);
    EXPECT_STREQ(ScenarioState.bgName, "PICTURE/BG/bg002.bmp");
    // Without a wait the background tween finishes the change.
    SceneScript(Bg("bg003", "EF_RIGHT+NOSYNC", 100));
    SceneFrame();
    EXPECT_EQ(ScenarioState.bgMoveUnsynced, 1);
    for (int f = 0; f < 6; ++f) SceneFrame();
    EXPECT_EQ(ScenarioState.bgMoveUnsynced, 0);
    EXPECT_EQ(Sprites[1].active, 0);
    EXPECT_EQ(Sprites[0].x, 400);
    EXPECT_STREQ(ScenarioState.bgName, "PICTURE/BG/bg003.bmp");
}

// The background and the event picture both bring a picture in through
// texture slot 2: a change of one kind finishes a change of the other that
// still runs without a wait, so that neither shows the other's picture.
TEST_F(EventPictureTest, AChangeOfOneKindFinishesAnUnsyncedChangeOfTheOther) {
    ScratchDir dir;
    struct Picture {
        const char* name;
        KitRgb rgb;
    } pictures[] = {{"PICTURE/BG/bg001.bmp", {10, 20, 30}},
                    {"PICTURE/BG/bg002.bmp", {200, 100, 50}},
                    {"PICTURE/EVENT/ev0010.bmp", {0, 160, 0}},
                    {"PICTURE/EVENT/ev0020.bmp", {250, 250, 0}}};
    std::vector<std::vector<uint8_t>> bmps;
    for (const Picture& p : pictures) {
        std::vector<KitRgb> px(800 * 600, p.rgb);
        bmps.push_back(MakeBmp24(800, 600, px.data()));
    }
    const std::vector<ArchiveIndexEntry> bgRows =
        MakeArchive(kBg1Archive, {pictures[0].name, pictures[1].name}, {bmps[0], bmps[1]});
    const std::vector<ArchiveIndexEntry> evRows =
        MakeArchive(kEvent1Archive, {pictures[2].name, pictures[3].name}, {bmps[2], bmps[3]});
    // Both indexes are global and point into local vectors, so they must be restored before the
    // test returns.
    const ArchiveIndex savedBg = Bg1Index, savedEvent = Event1Index;
    Bg1Index = {bgRows.data(), 2};
    Event1Index = {evRows.data(), 2};
    // Packs a colour as 0xRRGGBB, the form in which the screen and texture reads are compared:
    // {200, 100, 50} becomes 0xC86432.
    auto rgb = [](KitRgb c) { return static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b; };
    struct Case {
        const char* what;
        std::string script;
        // Number of frames to run, one for each instruction. This works because an instruction
        // here either acts at once or carries NOSYNC, so no frame is spent on a wait.
        int opcodes;
        const char* event;  // the names once the script has run
        const char* bg;
        uint32_t centre;  // what the middle of the screen shows
        uint32_t shown;   // the background shown, in slot 0
    } cases[] = {
        {"an event coming in, the background changed at once",
         Bg("bg001", "", 0) + EventOn("ev0010", "", 0) + EventOn("ev0020", "EF_FADE+NOSYNC", 3000) +
             Bg("bg002", "", 0),
         4, "PICTURE/EVENT/ev0020.bmp", "PICTURE/BG/bg002.bmp", rgb(pictures[3].rgb), rgb(pictures[1].rgb)},
        {"an event coming in, the background faded in",
         Bg("bg001", "", 0) + EventOn("ev0010", "", 0) + EventOn("ev0020", "EF_LEFT+NOSYNC", 3000) +
             Bg("bg002", "EF_FADE+NOSYNC", 3000),
         4, "PICTURE/EVENT/ev0020.bmp", "PICTURE/BG/bg001.bmp", rgb(pictures[3].rgb), rgb(pictures[0].rgb)},
        {"a background coming in, an event changed at once",
         Bg("bg001", "", 0) + EventOn("ev0010", "", 0) + Bg("bg002", "EF_FADE+NOSYNC", 3000) +
             EventOn("ev0020", "", 0) + EventOff("", 0),
         5, "", "PICTURE/BG/bg002.bmp", rgb(pictures[1].rgb), rgb(pictures[1].rgb)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioInit();
        SettingsBlock.effectsOn = 1;
        // Covers the resting and incoming sprites of both kinds, so that every case begins with an
        // empty screen.
        for (int sprite = 0; sprite <= 5; ++sprite) ClearSprite(sprite);
        SceneScript(c.script);
        for (int f = 0; f < c.opcodes; ++f) SceneFrame();
        VideoRenderBuilt();
        EXPECT_EQ(BackPixel(400, 300), c.centre) << std::hex << BackPixel(400, 300);
        EXPECT_STREQ(ScenarioState.eventName, c.event);
        EXPECT_STREQ(ScenarioState.bgName, c.bg);
        EXPECT_EQ(Texel(0, 5, 5) & 0xFFFFFF, c.shown);
    }
    Bg1Index = savedBg;
    Event1Index = savedEvent;
}

TEST_F(EventPictureTest, CutInSlidesAcrossTheTop) {
    SceneScript(CutInOn("0001", "SP_LINE", 100) + CutInOff("SP_LINE", 100));
    SceneFrame();
    EXPECT_EQ(Sprites[6].x, 1000);
    EXPECT_EQ(Sprites[6].y, 204);
    EXPECT_STREQ(ScenarioState.cutInPicture, "PICTURE/CHAR/ct0001.bmp");
    EXPECT_STREQ(ScenarioState.cutInMask, "PICTURE/CHAR/ct0001a.bmp");
    EXPECT_EQ(Cells[6].width, 200);
    // From 1000 to 400 in five steps of 120. The picture then leaves on the left in steps of 100,
    // from 400 to -100.
    const double in[] = {880, 760, 640, 520, 400};
    for (double x : in) {
        SceneFrame();
        EXPECT_EQ(Sprites[6].x, x);
    }
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    SceneFrame();  // the removal
    const double out[] = {300, 200, 100, 0, -100};
    for (double x : out) {
        SceneFrame();
        EXPECT_EQ(Sprites[6].x, x);
    }
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    // Unlike EventOff, which deactivates sprite 4, the cut-in's removal leaves sprite 6 active at
    // its last position.
    EXPECT_EQ(Sprites[6].active, 1);
}

TEST_F(EventPictureTest, CutInWithoutSpeedIsLinearAndOneWithoutPictureGoesAtOnce) {
    SceneScript(CutInOn("0002", "", 100));
    SceneFrame();
    // An empty speed takes as long as SP_LINE: five moving frames, then frame number 5 of the
    // count ends the wait.
    EXPECT_EQ(FramesUntilWaitEnds(10), 5);
    EXPECT_EQ(Sprites[6].x, 400);
    // As a menu's rebuild leaves it: no cut-in sprite.
    ClearSprite(6);
    // With no sprite to slide out there is no wait at all, not even one frame, yet the stored
    // picture name must still be cleared.
    SceneScript(CutInOff("SP_SLOW", 100));
    SceneFrame();
    EXPECT_EQ(ScenarioState.waitActive, 0);
    EXPECT_STREQ(ScenarioState.cutInPicture, "");
}

TEST_F(EventPictureTest, CutInNamesThatLeaveTheDirectoryAreRefused) {
    // The name becomes part of a file path under PICTURE/CHAR, so separators and dot-dot are
    // refused as a whole, not shortened. A refused cut-in leaves no name, no sprite and no wait,
    // and the script simply goes on.
    for (const char* name : {"../sys", "a/b", "a\\\\b", ".."}) {
        ScenarioInit();
        SceneScript(CutInOn(name, "SP_LINE", 100));
        SceneFrame();
        EXPECT_EQ(ScenarioState.waitActive, 0) << name;
        EXPECT_STREQ(ScenarioState.cutInPicture, "") << name;
        EXPECT_EQ(Sprites[6].active, 0);
    }
}

// Every wait of these opcodes ends within its length (at least one frame)
// + 2 frames, and a change without a wait is over in the same time.
TEST_F(EventPictureTest, EveryCombinationEndsInTime) {
    const char* keys[] = {"",        "EF_FADE", "EF_LEFT", "EF_RIGHT", "EF_DOWN",  "SP_LINE",
                          "SP_SLOW", "SP_FAST", "NOSYNC",  "TRANS_UP", "EF_UP",    "junk"};
    const int lengths[] = {0, 1, 10, 100, 5000};
    int checked = 0;
    for (int scene = 0; scene < 7; ++scene)
        for (const char* k1 : keys)
            for (const char* k2 : keys)
                for (int ms : lengths) {
                    // The plus sign depends on the second keyword only, so an empty first one
                    // yields a text such as "+NOSYNC", which has to be coped with too.
                    std::string effects = std::string(k1) + (k2[0] ? "+" : "") + k2;
                    SCOPED_TRACE(std::to_string(scene) + " " + effects + " " + std::to_string(ms));
                    ScenarioInit();
                    SettingsBlock.effectsOn = 1;
                    for (int i = 0; i < 8; ++i) ClearSprite(i);
                    std::string setUp, script;
                    switch (scene) {
                        case 0: script = EventOn("ev0101", effects.c_str(), ms); break;
                        case 1:
                            setUp = EventOn("ev0101", "", 0);
                            script = EventOn("ev0202", effects.c_str(), ms);
                            break;
                        case 2:
                            setUp = EventOn("ev0101", "EF_LEFT", 100);
                            script = EventOff(effects.c_str(), ms);
                            break;
                        case 3: script = Bg("bg001", effects.c_str(), ms); break;
                        case 4:
                            setUp = Bg("bg001", "", 0);
                            script = Bg("bg002", effects.c_str(), ms);
                            break;
                        // Cut-ins take one speed keyword, so scenes 5 and 6 use k1 alone and
                        // repeat the same run for each k2. The final count includes these repeats.
                        case 5: script = CutInOn("0001", k1, ms); break;
                        case 6:
                            setUp = CutInOn("0001", "", 0);
                            script = CutInOff(k1, ms);
                            break;
                    }
                    if (!setUp.empty()) {
                        SceneScript(setUp);
                        // The preparing script has to be over first. Loading the next script in
                        // the middle of a wait would measure the wrong change.
                        ASSERT_GE(FramesUntilWaitEnds(20), 0);
                    }
                    SceneScript(script);
                    // Lengths below one frame count as one: 10 ms gives 1 + 2 = 3, and 5000 ms
                    // gives 250 + 2 = 252. The two extra frames are both needed by SP_SLOW and
                    // SP_FAST, where 80 ms ends in frame 4 + 2 = 6.
                    const int bound = std::max(1, ms / 20) + 2;
                    int ended = -1;
                    // Runs five frames past the bound, so a change that is slightly late is
                    // reported with its frame number instead of -1.
                    for (int f = 0; f <= bound + 5 && ended < 0; ++f) {
                        SceneFrame();
                        const bool unsynced = ScenarioState.eventInUnsynced || ScenarioState.eventOutUnsynced ||
                                              ScenarioState.bgMoveUnsynced;
                        if (ScenarioState.waitActive == 0 && !unsynced) ended = f;
                    }
                    EXPECT_GE(ended, 0);
                    EXPECT_LE(ended, bound);
                    // Nothing is left coming in: slot 2's sprites are free.
                    EXPECT_EQ(Sprites[1].active, 0);
                    EXPECT_EQ(Sprites[5].active, 0);
                    // What remains on the resting sprites must have arrived: position equal to
                    // target means no move was cut short.
                    for (int s : {0, 4, 6})
                        if (Sprites[s].active) {
                            EXPECT_EQ(Sprites[s].x, Sprites[s].moveTargetX);
                            EXPECT_EQ(Sprites[s].y, Sprites[s].moveTargetY);
                        }
                    ++checked;
                }
    // Guards the loops themselves: 5040 runs are expected, so a case that is skipped by accident
    // shows up here.
    EXPECT_EQ(checked, 7 * 12 * 12 * 5);
}

}  // namespace
