// The resource loaders over index tables pointed at archives the data kit
// packs in a scratch directory: name search, keywords, voices, sounds,
// music, scripts and pictures.
#include "scenario/loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "tests/support/headless_env.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/sound_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an index row by hand, for cases where no archive is packed. strncpy fills the rest of the
// name with zeros, and a name of the full field width would get no terminator.
ArchiveIndexEntry Row(const char* name, uint32_t offset, uint32_t size) {
    ArchiveIndexEntry e{};
    std::strncpy(e.name, name, sizeof e.name);
    e.offset = offset;
    e.size = size;
    return e;
}

// Every table the loaders read, saved and restored around each test.
struct SavedTables {
    // The copies are taken when the fixture is built, before any test code runs.
    ArchiveIndex sheet = SheetIndex, title = TitleIndex, chr = CharIndex, bg1 = Bg1Index, bg2 = Bg2Index,
                 ev1 = Event1Index, ev2 = Event2Index, ev3 = Event3Index, se = SeIndex, bgm = BgmIndex,
                 script = ScriptIndex;
    VoiceIndex voice = VoiceTable;
    // The rows that tests point the tables at are often locals of the test body and gone by now.
    // Restoring in a destructor means it also happens after a failed assertion has left the test
    // early.
    ~SavedTables() {
        SheetIndex = sheet, TitleIndex = title, CharIndex = chr, Bg1Index = bg1, Bg2Index = bg2;
        Event1Index = ev1, Event2Index = ev2, Event3Index = ev3, SeIndex = se, BgmIndex = bgm;
        ScriptIndex = script, VoiceTable = voice;
    }
};

class LoadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        ASSERT_EQ(StartSteppedSound(), 1);
    }
    // Sounds and textures are released while the platform is still running, and the platform is
    // shut down last.
    void TearDown() override {
        ReleaseSoundSystem();
        for (int s = 0; s < kTextureSlotCount; ++s) DropSlot(s);
        PlatformShutdown();
    }
    // Returns an index that only points at the rows. The caller owns them through keep and must
    // let them live as long as the table is in use.
    ArchiveIndex Pack(const std::string& archive, const std::vector<std::string>& names,
                      const std::vector<Bytes>& sources, std::vector<ArchiveIndexEntry>* keep) {
        *keep = MakeArchive(archive, names, sources);
        return {keep->data(), static_cast<int32_t>(keep->size())};
    }
    // Size of the sound data in a slot, or 0 when there is no buffer. An empty slot can thus be
    // checked with the same comparison as a loaded one, and the size tells which archive member
    // was loaded.
    uint32_t SlotBytes(int32_t slot) {
        AudioFormat f{};
        uint32_t bytes = 0;
        if (!SoundSlots[slot].soundBuffer || !AudioBufferGetFormat(SoundSlots[slot].soundBuffer, &f, &bytes)) return 0;
        return bytes;
    }
    ScratchDir dir;
    SavedTables saved;
};

TEST_F(LoadersTest, NameSearchTakesTheFirstWholeNameAndStartsWhereAsked) {
    // Rows 0 and 2 have the same name, and row 1 differs from them by one extra digit.
    const ArchiveIndexEntry rows[] = {Row("SOUND/SE/se001.wav", 0, 1), Row("SOUND/SE/se0011.wav", 2, 1),
                                      Row("SOUND/SE/se001.wav", 4, 1), Row("SOUND/SE/se002.wav", 6, 1)};
    const ArchiveIndex t{rows, 4};
    EXPECT_EQ(SearchIndex(t, 0, "SOUND/SE/se001.wav"), 0);
    // The result counts from the start of the table and not from the starting row: a search from
    // row 1 finds the repeated name at row 2.
    EXPECT_EQ(SearchIndex(t, 1, "SOUND/SE/se001.wav"), 2);
    EXPECT_EQ(SearchIndex(t, 0, "SOUND/SE/se0011.wav"), 1);
    EXPECT_EQ(SearchIndex(t, 0, "SOUND/SE/se00"), -1);       // a prefix is not the name
    EXPECT_EQ(SearchIndex(t, 0, "sound/se/se001.wav"), -1);  // case counts
    EXPECT_EQ(SearchIndex(t, 0, ""), -1);
    EXPECT_EQ(SearchIndex(ArchiveIndex{}, 0, "SOUND/SE/se001.wav"), -1);
    // A row whose name fills all 64 bytes matches its 64 bytes and no more.
    ArchiveIndexEntry full{};
    // No byte is left for a terminator, so a comparison that relies on one would read on into the
    // row's other fields.
    std::memset(full.name, 'A', sizeof full.name);
    const ArchiveIndex one{&full, 1};
    EXPECT_EQ(SearchIndex(one, 0, std::string(64, 'A').c_str()), 0);
    EXPECT_EQ(SearchIndex(one, 0, std::string(65, 'A').c_str()), -1);
}

TEST_F(LoadersTest, KeywordsCompareFirstTokens) {
    // The keyword ends at a blank, tab, comma or line end, and that first token has to match
    // completely and in the same case. "EF_FADE,x" therefore gives 0, but "EF_FADEX" gives -1, and
    // a leading blank makes the token empty. Each text goes through both searches, so an effect
    // name must not be taken for a position or the reverse.
    struct Case {
        const char* text;
        int32_t effect, position;
    } cases[] = {
        {"EF_FADE", 0, -1},       {"_EF_FADE", 12, -1},  {"EF_FADEX", -1, -1}, {"EF_FADE,x", 0, -1},
        {"EF_FADE\tEF_UP", 0, -1}, {"EF_UP", 19, -1},     {"ef_fade", -1, -1},  {" EF_FADE", -1, -1},
        {"TRANS_RIGHT", 18, -1},  {"BU_C", -1, 0},       {"BU_C BU_L", -1, 0}, {"BU_CC", -1, -1},
        {"BU_", -1, -1},          {"BU_ALL\r\n", -1, 5}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindEffectKeyword(c.text), c.effect) << c.text;
        EXPECT_EQ(FindPositionKeyword(c.text), c.position) << c.text;
    }
}

TEST_F(LoadersTest, VoiceSearchFindsEdgesFirstOfRepeatsAndNothingBetween) {
    // Members of different lengths, so the slot tells which row was loaded.
    std::vector<ArchiveIndexEntry> kept;
    // The tones have 1000 to 4000 samples of two bytes each, so the sizes 2000, 4000, 6000 and
    // 8000 identify the four rows.
    Pack("SOUND/VOICE/vo1.vrk", {"a.ogg", "b.ogg", "c.ogg", "d.ogg"},
         {EncodeOggTone(1000, 22050, 1), EncodeOggTone(2000, 22050, 1), EncodeOggTone(3000, 22050, 1),
          EncodeOggTone(4000, 22050, 1)},
         &kept);
    std::vector<VoiceTableRow> rows;
    // Ascending, with 40 twice. Voice 40 must load row 1 with 4000 bytes, not row 2 with 6000,
    // wherever the search happens to hit first. The ids looked up below include both ends, gaps,
    // and values under the first and over the last.
    const int ids[] = {2, 40, 40, 13996};
    // The second number picks the archive: 1 means vo1.vrk.
    for (int i = 0; i < 4; ++i) rows.push_back({ids[i], 1, kept[i].offset, kept[i].size});
    VoiceTable = {rows.data(), 4};

    struct Case {
        int32_t id, result;
        uint32_t bytes;  // 16-bit mono
    } cases[] = {{2, 1, 2000}, {40, 1, 4000}, {13996, 1, 8000}, {1, -1, 0}, {3, -1, 0}, {41, -1, 0}, {14000, -1, 0}};
    for (const Case& c : cases) {
        // Emptied before each case, so a sound left by the previous one cannot count as this one's
        // result.
        ReleaseSoundSlot(3);
        EXPECT_EQ(LoadVoice(3, c.id, 1), c.result) << c.id;
        EXPECT_EQ(SlotBytes(3), c.bytes) << c.id;
    }
    // Presence only: the answer without touching the slot.
    ReleaseSoundSlot(3);
    EXPECT_EQ(LoadVoice(3, 40, 0), 1);
    EXPECT_EQ(LoadVoice(3, 41, 0), -1);
    EXPECT_EQ(SoundSlots[3].loaded, 0);
    // One row, and none at all.
    VoiceTable = {rows.data(), 1};
    EXPECT_EQ(LoadVoice(3, 2, 0), 1);
    EXPECT_EQ(LoadVoice(3, 40, 0), -1);
    VoiceTable = {rows.data(), 0};
    EXPECT_EQ(LoadVoice(3, 2, 0), -1);
    VoiceTable = {};
    EXPECT_EQ(LoadVoice(3, 2, 1), -1);
}

// The answer says whether the id is in the table, not whether a sound was loaded. A caller that
// needs the sound has to look at the slot as well.
TEST_F(LoadersTest, VoiceOfAMissingArchiveStillAnswersFound) {
    const VoiceTableRow row = {7, 2, 0, 100};  // vo2.vrk does not exist
    VoiceTable = {&row, 1};
    EXPECT_EQ(LoadVoice(3, 7, 1), 1);
    EXPECT_EQ(SoundSlots[3].loaded, 0);
}

TEST_F(LoadersTest, SoundEffectsLoadWavAsWaveAndOggAsDecodedSound) {
    std::vector<ArchiveIndexEntry> kept;
    Bytes wav = MakeWavImage(1, 22050, 16, ConstantPcm16(500, 1, 1000));
    SeIndex = Pack("SOUND/SE/se.vrk", {"SOUND/SE/se054.wav", "SOUND/SE/sv001001.ogg"},
                   {wav, EncodeOggTone(3000, 22050, 1)}, &kept);
    // The result is the row number, so 0 is a success here and only -1 means that the name is
    // missing. The wave has 500 samples of two bytes, hence 1000 bytes; the decoded tone of 3000
    // samples gives 6000.
    EXPECT_EQ(LoadSe(5, "SOUND/SE/se054.wav"), 0);
    EXPECT_EQ(SoundSlots[5].loaded, 1);
    EXPECT_EQ(SoundSlots[5].isOgg, 0);
    EXPECT_EQ(SlotBytes(5), 1000u);
    EXPECT_EQ(LoadSe(12, "SOUND/SE/sv001001.ogg"), 1);
    EXPECT_EQ(SoundSlots[12].loaded, 1);
    EXPECT_EQ(SoundSlots[12].isOgg, 1);
    EXPECT_EQ(SlotBytes(12), 6000u);
    EXPECT_EQ(LoadSe(6, "SOUND/SE/se999.wav"), -1);
    EXPECT_EQ(SoundSlots[6].loaded, 0);
}

TEST_F(LoadersTest, SoundRowsThatCannotBeReadAreFoundButLoadNothing) {
    // A row past the archive's end, and one larger than the staging buffer.
    const ArchiveIndexEntry rows[] = {Row("SOUND/SE/se001.wav", 1u << 30, 64),
                                      Row("SOUND/SE/se002.wav", 0, kPictureBufferSize + 1u)};
    WriteBytes("SOUND/SE/se.vrk", std::string(64, '\0'));
    SeIndex = {rows, 2};
    // Both names are found, so the row numbers 0 and 1 come back although the slots stay empty.
    EXPECT_EQ(LoadSe(5, "SOUND/SE/se001.wav"), 0);
    EXPECT_EQ(LoadSe(6, "SOUND/SE/se002.wav"), 1);
    EXPECT_EQ(SoundSlots[5].loaded, 0);
    EXPECT_EQ(SoundSlots[6].loaded, 0);
}

TEST_F(LoadersTest, MusicIsPreparedAsAStreamOrRefused) {
    std::vector<ArchiveIndexEntry> kept;
    // Bytes that are no Ogg stream under a valid name. Unlike LoadSe, LoadBgm answers -1 for a row
    // that exists but cannot be opened.
    Bytes notOgg(4096, 0x5A);
    BgmIndex = Pack("SOUND/BGM/bgm.vrk", {"SOUND/BGM/bgm008.ogg", "SOUND/BGM/bgm020.ogg"},
                    {notOgg, EncodeOggSeconds(3.0, 44100, 2)}, &kept);
    EXPECT_EQ(LoadBgm("SOUND/BGM/bgm020.ogg"), 1);
    EXPECT_EQ(SoundSlots[0].loaded, 1);
    EXPECT_EQ(SoundSlots[0].isOgg, 1);
    EXPECT_GT(SoundSlots[0].bufferBytes, 0);
    // Emptied again, so the two refused loads do not meet the stream that is already prepared.
    ReleaseSoundSlot(0);
    EXPECT_EQ(LoadBgm("SOUND/BGM/bgm008.ogg"), -1);  // found, but no stream opens
    EXPECT_EQ(LoadBgm("SOUND/BGM/bgm001.ogg"), -1);
}

TEST_F(LoadersTest, ScriptLoadsFillTheBufferOrLeaveItZeroed) {
    std::vector<ArchiveIndexEntry> kept;
    Bytes script(200, 0);
    // The values run from 1 to 200 and none of them is zero, so the zero expected at offset 200
    // can only come from clearing the buffer.
    for (size_t i = 0; i < script.size(); ++i) script[i] = static_cast<uint8_t>(i + 1);
    ScriptIndex = Pack("SCRIPT/scr.vrk", {"SCRIPT/sc1009.bin", "SCRIPT/sc1010.bin"}, {script, Bytes(50, 7)}, &kept);
    auto zeroed = [] {
        for (uint8_t b : ScriptBuffer)
            if (b) return false;
        return true;
    };

    // Stale bytes over the whole buffer. A load that only copied its own 200 bytes would leave
    // 0xEE behind them.
    std::memset(ScriptBuffer, 0xEE, sizeof ScriptBuffer);
    EXPECT_EQ(LoadScript("SCRIPT/sc1009.bin"), 1);
    EXPECT_EQ(std::memcmp(ScriptBuffer, script.data(), script.size()), 0);
    EXPECT_EQ(ScriptBuffer[script.size()], 0);  // the rest of the old bytes are gone
    EXPECT_EQ(ScriptLength, 200);
    EXPECT_EQ(ScenarioState.pc, 32);

    std::memset(ScriptBuffer, 0xEE, sizeof ScriptBuffer);
    // A missing script answers 0, not -1 as the other loaders do, and still wipes the old one.
    // With a length of 0 nothing of the previous script can run on.
    EXPECT_EQ(LoadScript("SCRIPT/sc9999.bin"), 0);
    EXPECT_TRUE(zeroed());
    EXPECT_EQ(ScriptLength, 0);

    // A member larger than the buffer is not read over what follows it.
    const ArchiveIndexEntry huge = Row("SCRIPT/sc2000.bin", 0, kScriptBufferSize + 1u);
    ScriptIndex = {&huge, 1};
    EXPECT_EQ(LoadScript("SCRIPT/sc2000.bin"), 0);
    EXPECT_TRUE(zeroed());
    EXPECT_EQ(ScriptLength, 0);
}

TEST_F(LoadersTest, BackgroundsAndEventsComeFromTheFirstTableHoldingTheName) {
    std::vector<ArchiveIndexEntry> b1, b2, e1, e3;
    // bg101a is in both background tables and ev0001 in two event tables, each time with a
    // different seed. The blue value of the loaded picture therefore tells which table it came
    // from: 11 and not 20, 30 and not 31.
    Bg1Index = Pack("PICTURE/BG/bg1.vrk", {"PICTURE/BG/bg001a.bmp", "PICTURE/BG/bg101a.bmp"},
                    {PatternBmp24(4, 4, 10), PatternBmp24(4, 4, 11)}, &b1);
    Bg2Index = Pack("PICTURE/BG/bg2.vrk", {"PICTURE/BG/bg101a.bmp", "PICTURE/BG/bg106l.bmp"},
                    {PatternBmp24(4, 4, 20), PatternBmp24(4, 4, 21)}, &b2);
    Event1Index = Pack("PICTURE/EVENT/ev1.vrk", {"PICTURE/EVENT/ev0001.bmp"}, {PatternBmp24(4, 4, 30)}, &e1);
    Event3Index = Pack("PICTURE/EVENT/ev3.vrk", {"PICTURE/EVENT/ev0001.bmp", "PICTURE/EVENT/trans_up.bmp"},
                       {PatternBmp24(4, 4, 31), PatternBmp24(4, 4, 32)}, &e3);
    struct Case {
        // Both loaders take a name and a texture slot, so one table of cases can serve them both.
        int32_t (*load)(const char*, int32_t);
        const char* name;
        int32_t result;
        uint8_t seed;  // of the picture that must land in the slot
    } cases[] = {
        {LoadBgImage, "PICTURE/BG/bg001a.bmp", 1, 10},     {LoadBgImage, "PICTURE/BG/bg101a.bmp", 1, 11},
        {LoadBgImage, "PICTURE/BG/bg106l.bmp", 1, 21},     {LoadEventImage, "PICTURE/EVENT/ev0001.bmp", 1, 30},
        {LoadEventImage, "PICTURE/EVENT/trans_up.bmp", 1, 32},
    };
    for (const Case& c : cases) {
        // The slot is cleared for each case, otherwise the picture of the case before could pass
        // for a successful load.
        PrepareSlot(0, 8, 8, 0);
        EXPECT_EQ(c.load(c.name, 0), c.result) << c.name;
        EXPECT_EQ(Texel(0, 1, 2), Argb(255, 1 * 16 + 1, 2 * 16 + 2, c.seed)) << c.name;
    }
    // A recognisable fill that must still be there after two failed loads. The second one asks the
    // event loader for a background's name, which it must not look up in the background tables.
    PrepareSlot(0, 8, 8, 0x12345678);
    EXPECT_EQ(LoadBgImage("PICTURE/BG/bg999a.bmp", 0), -1);
    EXPECT_EQ(LoadEventImage("PICTURE/BG/bg001a.bmp", 0), -1);
    EXPECT_EQ(Texel(0, 0, 0), 0x12345678u);

    // Both names have to exist. The second call has a valid first name and a missing second one,
    // and that is enough for -1.
    EXPECT_EQ(CheckEventImage("PICTURE/EVENT/ev0001.bmp", "PICTURE/EVENT/trans_up.bmp", 0), 1);
    EXPECT_EQ(CheckEventImage("PICTURE/EVENT/ev0001.bmp", "PICTURE/EVENT/trans_down.bmp", 0), -1);
}

TEST_F(LoadersTest, SheetImagesAreSearchedPastTheInterfaceSheets) {
    // These take rows 0 to 18, and LoadSheetImage starts its search behind them. The first row and
    // the last one, gamea and general, are therefore reported as missing although they are in the
    // archive, while op02 in row 19 is found.
    const char* fixed[] = {"gamea", "game",    "bac",     "titlea",  "title",   "setupa", "setup",
                           "savea", "save",    "popupa",  "popup",   "omake2a", "omake2", "omake1a",
                           "omake1", "namea",  "name",    "generala", "general"};
    std::vector<std::string> names;
    std::vector<Bytes> sources;
    for (const char* f : fixed) {
        names.push_back(std::string("PICTURE/SEET/") + f + ".bmp");
        sources.push_back(PatternBmp24(2, 2, 1));
    }
    names.push_back("PICTURE/SEET/op02.bmp");
    sources.push_back(PatternBmp24(3, 3, 40));
    names.push_back("PICTURE/SEET/ev0101.bmp");
    sources.push_back(PatternBmp24(3, 3, 41));
    std::vector<ArchiveIndexEntry> kept;
    SheetIndex = Pack("PICTURE/SEET/set.vrk", names, sources, &kept);

    PrepareSlot(2, 16, 16, 0);
    EXPECT_EQ(LoadSheetImage("PICTURE/SEET/general.bmp", 2, 0, 0), -1);
    EXPECT_EQ(LoadSheetImage("PICTURE/SEET/gamea.bmp", 2, 0, 0), -1);
    EXPECT_EQ(Texel(2, 0, 0), 0u);
    EXPECT_EQ(LoadSheetImage("PICTURE/SEET/op02.bmp", 2, 4, 5), 1);
    // The picture is placed with its corner at (4, 5), so its texel (1, 2) lands at (5, 7) with
    // red 17, green 34 and the seed 40. With no mask the alpha is 255.
    EXPECT_EQ(Texel(2, 4 + 1, 5 + 2), Argb(255, 17, 34, 40));
    EXPECT_EQ(LoadSheetImage("PICTURE/SEET/ev0101.bmp", 2, 8, 8), 1);
    // The corner texel of the second picture: 0 * 16 + 1 = 1, 0 * 16 + 2 = 2, and its own seed 41.
    EXPECT_EQ(Texel(2, 8, 8), Argb(255, 1, 2, 41));
}

}  // namespace
