/*
 * Runs the title screens on generated data instead of the game's own. SetUpScreens writes four
 * archives, points the global index tables at the rows it keeps, and then lets GameDataInit
 * prepare the game. Frame turns the loop once, with input that lasts for that turn only.
 * TearDownScreens must run before the fixture goes, because until then the global tables point
 * into its vectors.
 */
#include "tests/support/title_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/game_main.h"
#include "platform/audio.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_state.h"
#include "scenario/screen_helpers.h"
#include "tests/support/game_setup.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_setup.h"

namespace {

std::vector<uint8_t> Opaque(int32_t w, int32_t h) {
    std::vector<uint8_t> levels(static_cast<size_t>(w) * h, 0xFF);
    return MakeGreyMask(w, h, levels.data());
}

}  // namespace

void TitleFixture::SetUpScreens() {
    ASSERT_EQ(GameSetUp(), 1);
    InstallFakeClock();
    savedSheet = SheetIndex;
    savedTitle = TitleIndex;
    savedSe = SeIndex;
    savedBgm = BgmIndex;
    // These relative paths land in the scratch directory: the dir member is constructed with the
    // fixture and makes its directory the current one.
    std::filesystem::create_directories("PICTURE/SEET");
    std::filesystem::create_directories("PICTURE/TITLE");
    std::filesystem::create_directories("SOUND/SE");
    std::filesystem::create_directories("SOUND/BGM");
    std::filesystem::create_directories("SAVE");

    // The sheets by position; the ones these screens do not use stay tiny.
    const char* const sheets[] = {"gamea", "game",   "bac",    "titlea",  "title",  "setupa",  "setup",
                                  "savea", "save",   "popupa", "popup",   "omake2a", "omake2", "omake1a",
                                  "omake1", "namea", "name",   "generala", "general"};
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> sources;
    // The position in the archive is the sheet's index, so the order of the names above has to
    // agree with the Sheet constants tested here.
    for (int i = 0; i < 19; ++i) {
        names.push_back(std::string("PICTURE/SEET/") + sheets[i] + ".bmp");
        if (i == SheetBackdrop) sources.push_back(PatternBmp24(800, 600, kBackdropSeed));
        else if (i == SheetTitle) sources.push_back(PatternBmp24(224, 240, kTitleSheetSeed));
        else if (i == SheetTitleMask) sources.push_back(Opaque(224, 240));
        else if (i == SheetName) sources.push_back(PatternBmp24(808, 248, kNameSheetSeed));
        else if (i == SheetNameMask) sources.push_back(Opaque(808, 248));
        else if (i == SheetGeneral) sources.push_back(PatternBmp24(512, 512, 77));
        else if (i == SheetGeneralMask) sources.push_back(Opaque(512, 512));
        else sources.push_back(i % 2 ? Opaque(8, 8) : PatternBmp24(8, 8, 1));
    }
    sheetRows = MakeArchive(kSheetArchive, names, sources);
    // The table holds a bare pointer into sheetRows, so the vector must not be resized while the
    // table is in use. The same goes for the other three.
    SheetIndex = {sheetRows.data(), static_cast<int32_t>(sheetRows.size())};

    titleRows = MakeArchive(kTitleArchive,
                            {"PICTURE/TITLE/logo.bmp", "PICTURE/TITLE/008001.bmp", "PICTURE/TITLE/000001.bmp",
                             "PICTURE/TITLE/obi.bmp"},
                            {PatternBmp24(800, 600, kLogoSeed), PatternBmp24(800, 600, kTitleSeed),
                             PatternBmp24(572, 600, kNamePictureSeed), PatternBmp24(8, 8, 1)});
    TitleIndex = {titleRows.data(), static_cast<int32_t>(titleRows.size())};

    names.clear();
    sources.clear();
    // The system sounds go in first, so row i of the archive is kSystemSoundNames[i]; the narrator
    // lines follow them.
    for (size_t i = 0; i < kSystemSoundNames.size(); ++i) {
        names.push_back(kSystemSoundNames[i]);
        sources.push_back(MakeWavImage(1, 22050, 16, ConstantPcm16(2205, 1, 1000)));
    }
    lineBytes.clear();
    // Each line is 441 frames (20 ms) longer than the one before. The 30 lines run from 2205 to
    // 14994 frames, and the length alone tells them apart.
    uint32_t frames = 2205;
    for (int line = 44; line <= 49; ++line)
        for (int n = 1; n <= 5; ++n) {
            char name[64];
            // With n = 1 and line = 44 this gives "SOUND/SE/sv001044.ogg".
            std::snprintf(name, sizeof name, "SOUND/SE/sv00%d%03d.ogg", n, line);
            names.push_back(name);
            sources.push_back(EncodeOggTone(frames, 22050, 1));
            // Mono 16-bit sound decodes to two bytes a frame, so 2205 frames are noted as 4410
            // bytes and the next line's 2646 as 5292. LineIn compares against these numbers.
            lineBytes.push_back({name, frames * 2});
            frames += 441;
        }
    seRows = MakeArchive(kSeArchive, names, sources);
    SeIndex = {seRows.data(), static_cast<int32_t>(seRows.size())};

    bgmRows = MakeArchive(kBgmArchive, {"SOUND/BGM/bgm020.ogg"}, {EncodeOggSeconds(3.0, 22050, 2)});
    BgmIndex = {bgmRows.data(), static_cast<int32_t>(bgmRows.size())};

    // 50 frames a second matches the 20 ms that Frame adds to the clock.
    DrawFps = 50;
    ResetAllTextLayers();  // as the start-up leaves them
    GameDataInit();
    GameState = StateBoot;
}

void TitleFixture::TearDownScreens() {
    for (int s = 0; s < kSoundSlotCount; ++s) ReleaseSoundSlot(s);
    SheetIndex = savedSheet;
    TitleIndex = savedTitle;
    SeIndex = savedSe;
    BgmIndex = savedBgm;
    RemoveFakeClock();
    GameTearDown();
}

void TitleFixture::Frame(std::initializer_list<uint8_t> keys, bool click, bool draw) {
    for (uint8_t k : keys) KeyboardState.pressed[k] = 1;
    MouseState.pressed[0] = click ? 1 : 0;
    // The build side is emptied before anything is queued, so the rendered picture holds this
    // frame only. Without draw, the text and sprite passes are skipped, but the game, sound and
    // fade still advance.
    if (draw) ResetBuildSide(WriteIndex);
    GameMain();
    SoundUpdate();
    if (draw) {
        TextUpdateAll();
        DrawAllSprites();
    }
    FadeUpdate();
    if (draw) VideoRenderBuilt();
    std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
    MouseState.pressed[0] = 0;
    // The clock moves after the work, so the first frame still sees the time set at installation.
    FakeAdvance(20);
}

void TitleFixture::FramesUntilFadeEnds() {
    // Gives up after 200 frames, 4 s of game time, without failing the test; a caller that depends
    // on the end of the fade must check FadeState.busy itself.
    for (int i = 0; i < 200 && FadeState.busy; ++i) Frame();
}

void TitleFixture::ArmSounds() {
    for (int s = 0; s <= 12; ++s) StopSoundSlot(s);
}

bool TitleFixture::Playing(int32_t slot) const { return IsSoundPlaying(slot) == 1; }

std::string TitleFixture::LineIn(int32_t slot) const {
    if (!SoundSlots[slot].soundBuffer) return "";
    AudioFormat format{};
    uint32_t bytes = 0;
    if (!AudioBufferGetFormat(SoundSlots[slot].soundBuffer, &format, &bytes)) return "";
    for (const auto& [name, size] : lineBytes)
        if (size == bytes) return name;
    // A length that matches no line is returned as a question mark and the byte count, such as
    // "?8000", so a failed comparison shows what the slot held.
    return "?" + std::to_string(bytes);
}
