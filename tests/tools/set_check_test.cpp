// What vrkset refuses because the game could not show or play it as meant,
// each refusal naming the member, its manifest line and the reason; and the
// voices and music given as WAVE files, encoded to Ogg Vorbis on the way in.
#include "tools/kit/set_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/ogg_source.h"
#include "tests/support/headless_env.h"
#include "tests/support/kit_set_fixture.h"
#include "tests/support/sound_fixtures.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/data_set.h"
#include "tools/kit/vrk_write.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Put(const std::string& path, const Bytes& bytes) { ASSERT_TRUE(KitWriteFile(path, bytes)) << path; }
void PutText(const std::string& path, const std::string& text) { Put(path, Bytes(text.begin(), text.end())); }

Bytes Solid24(int32_t w, int32_t h, KitRgb c, bool topDown = false) {
    std::vector<KitRgb> px(static_cast<size_t>(w) * static_cast<size_t>(h), c);
    return MakeBmp24(w, h, px.data(), topDown);
}
Bytes Grey8(int32_t w, int32_t h, uint8_t level) {
    std::vector<uint8_t> levels(static_cast<size_t>(w) * static_cast<size_t>(h), level);
    return MakeGreyMask(w, h, levels.data());
}
// An 8-bit picture whose pixels all use palette entry 0, pure black.
Bytes Black8(int32_t w, int32_t h) { return Grey8(w, h, 0); }
// An 8-bit picture written with the 124-byte header some editors use.
Bytes Grey8LongHeader(int32_t w, int32_t h) {
    Bytes b = Grey8(w, h, 200);
    // The 14-byte file header and 40-byte picture header end at 54. The 84 bytes put in there
    // stretch the second one to 124, and b[14], its size field, is set to match. The pixel offset
    // in bytes 10 to 13 has to grow by the same 84, or it would no longer reach the pixels.
    b.insert(b.begin() + 54, 124 - 40, 0);
    b[14] = 124;
    uint32_t offset = ReadLe32(&b[10]) + 84;
    for (int k = 0; k < 4; ++k) b[10 + k] = static_cast<uint8_t>(offset >> (8 * k));
    return b;
}
// The picture is passed by value, so the caller's own copy stays as it was. The index must lie
// inside it.
Bytes WithByte(Bytes b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}
Bytes Wav(int channels, int rate, int bits, uint32_t frames) {
    return MakeWavImage(channels, rate, bits, Bytes(static_cast<size_t>(frames) * channels * bits / 8, 0x10));
}

// The required rows of a view with the one named taken from another source
// ("" leaves it out).
std::string Replaced(const std::string& view, const std::string& name, const std::string& source) {
    std::string rows = RequiredRows(view);
    // The space after the name keeps it from matching a longer name that starts the same way. The
    // row goes together with its newline, so leaving one out moves the later rows up a line, while
    // a replacement keeps their numbers. A name that is not found changes nothing.
    size_t at = rows.find(name + " ");
    if (at != std::string::npos)
        rows.replace(at, rows.find('\n', at) + 1 - at, source.empty() ? "" : name + " " + source + "\n");
    return rows;
}

// The case's lines (its "@VIEW" replaced by that view's required rows), then
// the required archives it does not name or leave out ("!VIEW").
std::string ManifestFor(std::string text) {
    // The case's lines stay at the top and the required archives are added below them, so the line
    // in a refusal can be counted from the case's own text. The views in skip are those that must
    // not be added.
    std::string skip;
    for (const char* view : {"SheetIndex", "TitleIndex", "SeIndex", "BgmIndex", "ScriptIndex"}) {
        for (const char* mark : {"@", "!"}) {
            std::string token = std::string(mark) + view;
            size_t at = text.find(token);
            if (at != std::string::npos) text.replace(at, token.size(), *mark == '@' ? RequiredRows(view) : "");
            if (at != std::string::npos && *mark == '!') skip += std::string(view) + " ";
        }
        // A case that opens one of these archives itself has it in the manifest already, so it
        // must not be added a second time.
        if (text.find(std::string("archive ") + view + "\n") != std::string::npos) skip += std::string(view) + " ";
    }
    return text + RequiredArchives(skip);
}

void WriteCaseSources() {
    WriteRequiredSources("src");
    Put("src/bg.bmp", Solid24(800, 600, {40, 80, 120}));
    Put("src/bg_small.bmp", Solid24(640, 480, {40, 80, 120}));
    Put("src/bg_topdown.bmp", Solid24(800, 600, {40, 80, 120}, true));
    // Byte 28 of a BMP is the low byte of its bits per pixel. The header now says 32 while the
    // pixels are still stored as 24 bits, so the refusal has to come from the header.
    Put("src/bg_32bit.bmp", WithByte(Solid24(800, 600, {40, 80, 120}), 28, 32));
    Bytes cut = Solid24(800, 600, {1, 2, 3});
    // What is left holds the headers and fewer than four of the 600 rows, at 800 x 3 = 2400 bytes
    // a row.
    cut.resize(9000);
    Put("src/bg_cut.bmp", cut);
    Put("src/ev_black8.bmp", Black8(800, 600));
    // Byte 30 is the compression field, where 1 means 8-bit run-length coding; the pixels
    // themselves stay uncompressed.
    Put("src/ev_rle.bmp", WithByte(Grey8(800, 600, 90), 30, 1));
    Put("src/ev_header.bmp", Grey8LongHeader(800, 600));
    Put("src/ev_grey8.bmp", Grey8(800, 600, 90));
    Put("src/char.bmp", Solid24(400, 600, {200, 150, 120}));
    Put("src/char_narrow.bmp", Solid24(300, 600, {200, 150, 120}));
    Put("src/char_mask.bmp", Grey8(400, 600, 255));
    Put("src/char_mask_half.bmp", Grey8(200, 300, 255));
    Put("src/char_mask_red.bmp", Solid24(400, 600, {255, 0, 0}));
    Put("src/thumb.bmp", Solid24(116, 85, {9, 9, 9}));
    Put("src/thumb_big.bmp", Solid24(120, 90, {9, 9, 9}));
    Put("src/cut.bmp", Solid24(200, 300, {9, 9, 9}));
    Put("src/cut_mask.bmp", Grey8(200, 300, 255));
    Put("src/logo_small.bmp", Solid24(640, 480, {9, 9, 9}));
    Put("src/general_big.bmp", Grey8(1024, 512, 90));
    Put("src/general_mask_other.bmp", Grey8(16, 16, 255));
    Put("src/wav24.wav", Wav(1, 22050, 24, 100));
    Bytes badRate = Wav(2, 22050, 16, 100);
    // Two channels of 16 bits at 22050 Hz make 88200 bytes a second, and the field is overwritten
    // with 44100, which is 0xAC44, low byte first. As 88200 is 0x15888, the third byte has to be
    // cleared too.
    badRate[28] = 0x44;  // the byte rate of a mono image
    badRate[29] = 0xAC;
    badRate[30] = 0;
    Put("src/wav_bad_rate.wav", badRate);
    Put("src/wav_3ch.wav", Wav(3, 22050, 16, 100));
    Put("src/ogg.ogg", EncodeOggSeconds(0.2, 22050, 1));
    PutText("src/not_ogg.ogg", "ID3\x03 an mp3 file");
}

TEST(SetCheck, RefusesWhatTheGameCannotUseNamingMemberLineAndReason) {
    struct Case {
        const char* what;
        std::string text;    // the author's lines of the manifest
        // A member that has a row is refused at that row's line. A missing member is refused at
        // its archive's line, or with no line when the archive is absent too. A missing mask is
        // refused at the line of the picture that needs it, as is a sheet mask of another size,
        // but a character mask of the wrong size is named at its own line.
        const char* where;   // "m:LINE: MEMBER" of the refusal
        const char* reason;  // in it
    } cases[] = {
        {"no sheets", "# no sheets!SheetIndex\n", "m: PICTURE/SEET/gamea.bmp is missing as row 0",
         "no \"archive SheetIndex\""},
        {"no title pictures", "archive SheetIndex\n@SheetIndex!TitleIndex", "m: PICTURE/TITLE/logo.bmp is missing",
         "the logo screen"},
        {"a system sound left out", "archive SeIndex\n" + Replaced("SeIndex", "SOUND/SE/se088.wav", ""),
         "m:1: SOUND/SE/se088.wav is missing", "decide"},
        {"no title music", "archive BgmIndex\nSOUND/BGM/bgm001.ogg ogg.ogg\n", "m:1: SOUND/BGM/bgm020.ogg is missing",
         "title"},
        {"no first script", "archive ScriptIndex\nSCRIPT/sc1010.bin req/sc1009.txt\n",
         "m:1: SCRIPT/sc1009.bin is missing", "first script"},
        {"a small background", "archive Bg1Index\nPICTURE/BG/bg001a.bmp bg_small.bmp\n",
         "m:2: PICTURE/BG/bg001a.bmp: 640 x 480", "a background is 800 x 600"},
        {"a top-down background", "archive Bg1Index\nPICTURE/BG/bg001a.bmp bg_topdown.bmp\n",
         "m:2: PICTURE/BG/bg001a.bmp:", "top-down"},
        {"a 32-bit background", "archive Bg2Index\n\nPICTURE/BG/bg002a.bmp bg_32bit.bmp\n",
         "m:3: PICTURE/BG/bg002a.bmp:", "32 bits"},
        {"a cut-short background", "archive Bg1Index\nPICTURE/BG/bg001a.bmp bg_cut.bmp\n",
         "m:2: PICTURE/BG/bg001a.bmp:", "ends before its last row"},
        {"an 8-bit event with pure black", "archive Event1Index\nPICTURE/EVENT/ev0010.bmp ev_black8.bmp\n",
         "m:2: PICTURE/EVENT/ev0010.bmp:", "transparent"},
        {"a compressed event", "archive Event2Index\nPICTURE/EVENT/ev0020.bmp ev_rle.bmp\n",
         "m:2: PICTURE/EVENT/ev0020.bmp:", "compressed"},
        {"an 8-bit event with a long header", "archive Event3Index\nPICTURE/EVENT/ev0030.bmp ev_header.bmp\n",
         "m:2: PICTURE/EVENT/ev0030.bmp:", "palette"},
        {"a character without its mask", "archive CharIndex\nPICTURE/CHAR/ch11001.bmp char.bmp\n",
         "m:2: PICTURE/CHAR/ch11001.bmp:", "its mask PICTURE/CHAR/ch110a.bmp is missing"},
        {"a narrow character",
         "archive CharIndex\nPICTURE/CHAR/ch110a.bmp char_mask.bmp\nPICTURE/CHAR/ch11001.bmp char_narrow.bmp\n",
         "m:3: PICTURE/CHAR/ch11001.bmp: 300 x 600", "400 x 600"},
        {"a character mask of another size",
         "archive CharIndex\nPICTURE/CHAR/ch110a.bmp char_mask_half.bmp\nPICTURE/CHAR/ch11002.bmp char.bmp\n",
         "m:2: PICTURE/CHAR/ch110a.bmp: 200 x 300", "a character mask is 400 x 600"},
        {"a coloured character mask",
         "archive CharIndex\nPICTURE/CHAR/ch11001.bmp char.bmp\nPICTURE/CHAR/ch110a.bmp char_mask_red.bmp\n",
         "m:3: PICTURE/CHAR/ch110a.bmp:", "coloured"},
        {"a cut-in in the character archive",
         "archive CharIndex\nPICTURE/CHAR/ct0001.bmp cut.bmp\nPICTURE/CHAR/ct0001a.bmp cut_mask.bmp\n",
         "m:2: PICTURE/CHAR/ct0001.bmp:", "loose file"},
        {"a loose cut-in without the shared mask", "archive files\nPICTURE/CHAR/ct0002.bmp cut.bmp\n",
         "m:2: PICTURE/CHAR/ct0002.bmp:", "its mask PICTURE/CHAR/ct0001a.bmp is missing"},
        {"a small slide", "archive files\nPICTURE/OPENING/1.bmp bg_small.bmp\n",
         "m:2: PICTURE/OPENING/1.bmp:", "a slideshow picture is 800 x 600"},
        {"a thumbnail of the wrong size", "archive SheetIndex\n@SheetIndexPICTURE/SEET/ev0010.bmp thumb_big.bmp\n",
         "m:21: PICTURE/SEET/ev0010.bmp: 120 x 90", "a thumbnail is 116 x 85"},
        {"a common sheet larger than its slot",
         "archive SheetIndex\n" + Replaced("SheetIndex", "PICTURE/SEET/general.bmp", "general_big.bmp"),
         "m:20: PICTURE/SEET/general.bmp: 1024 x 512", "fits 512 x 512"},
        {"a sheet smaller than the rectangles its screen cuts from it",
         "archive SheetIndex\n" + Replaced("SheetIndex", "PICTURE/SEET/setup.bmp", "bg_small.bmp"),
         "m:8: PICTURE/SEET/setup.bmp: 640 x 480", "an interface sheet is at least 924 x 688"},
        {"a sheet whose mask has another size",
         "archive SheetIndex\n" + Replaced("SheetIndex", "PICTURE/SEET/generala.bmp", "general_mask_other.bmp"),
         "m:20: PICTURE/SEET/general.bmp:", "its mask PICTURE/SEET/generala.bmp is 16 x 16"},
        {"a title logo of the wrong size",
         "archive TitleIndex\n" + Replaced("TitleIndex", "PICTURE/TITLE/logo.bmp", "logo_small.bmp"),
         "m:2: PICTURE/TITLE/logo.bmp: 640 x 480", "the logo is 800 x 600"},
        {"a 24-bit effect", "archive SeIndex\n@SeIndexSOUND/SE/se100.wav wav24.wav\n",
         "m:9: SOUND/SE/se100.wav:", "24-bit"},
        {"an effect whose byte rate is another format's",
         "archive SeIndex\n@SeIndexSOUND/SE/se100.wav wav_bad_rate.wav\n",
         "m:9: SOUND/SE/se100.wav:", "44100 bytes a second in blocks of 4 where its format makes 88200"},
        {"an Ogg given for an effect", "archive SeIndex\n@SeIndexSOUND/SE/se101.wav ogg.ogg\n",
         "m:9: SOUND/SE/se101.wav:", "not a RIFF WAVE file"},
        {"music that is not Ogg Vorbis", "archive BgmIndex\n@BgmIndexSOUND/BGM/bgm001.ogg not_ogg.ogg\n",
         "m:3: SOUND/BGM/bgm001.ogg:", "not an Ogg Vorbis stream"},
        {"music named as a WAVE", "archive BgmIndex\n@BgmIndexSOUND/BGM/bgm002.wav ogg.ogg\n",
         "m:3: SOUND/BGM/bgm002.wav:", "holds Ogg Vorbis sound, named .ogg"},
        {"a voice that is not Ogg Vorbis", "archive voice 3\nvoice 40 not_ogg.ogg\n",
         "m:2: SOUND/VOICE/v000040.ogg:", "not an Ogg Vorbis stream"},
        {"a three-channel WAVE voice", "archive voice 1\nvoice 41 wav_3ch.wav\n",
         "m:2: SOUND/VOICE/v000041.ogg:", "3 channels"},
    };
    ScratchDir dir;
    WriteCaseSources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string manifest = ManifestFor(c.text);
        PutText("src/m", manifest);
        KitSet set;
        std::string error;
        // The result is 0 for a refusal and 1 for a finished set. The expanded manifest is printed
        // on failure because the line numbers refer to it and not to c.text.
        EXPECT_EQ(BuildSetFromManifest("src/m", "out", &set, &error), 0) << manifest;
        EXPECT_EQ(error.rfind(std::string("src/") + c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused set must leave no output directory behind, which also gives the next case the
        // same start.
        EXPECT_FALSE(fs::exists("out"));
    }
    // The same members in the forms the game takes build.
    PutText("src/m",
            ManifestFor("archive Bg1Index\nPICTURE/BG/bg001a.bmp bg.bmp\n"
                        "archive Event1Index\nPICTURE/EVENT/ev0010.bmp ev_grey8.bmp\n"
                        "archive CharIndex\nPICTURE/CHAR/ch110a.bmp char_mask.bmp\n"
                        "PICTURE/CHAR/ch11001.bmp char.bmp\nPICTURE/CHAR/ch11002.bmp char.bmp\n"
                        "archive SheetIndex\n@SheetIndexPICTURE/SEET/ev0010.bmp thumb.bmp\n"
                        "archive files\nPICTURE/CHAR/ct0002.bmp cut.bmp\nPICTURE/CHAR/ct0001a.bmp cut_mask.bmp\n"
                        "PICTURE/OPENING/1.bmp bg.bmp\n"));
    // The two character pictures share the mask ch110a, and the loose cut-in ct0002 uses ct0001a.
    // This build comes last because it creates the output directory that the refusals above expect
    // not to exist.
    KitSet set;
    std::string error;
    EXPECT_EQ(BuildSetFromManifest("src/m", "out", &set, &error), 1) << error;
}

// A tone on the left channel only: the channel that carries it after the
// encode tells whether the samples were taken in their order.
Bytes LeftToneWav(int bits, int rate, uint32_t frames) {
    Bytes pcm;
    for (uint32_t i = 0; i < frames; ++i) {
        double v = 0.5 * std::sin(2 * 3.14159265358979 * 440.0 * i / rate);
        for (int ch = 0; ch < 2; ++ch) {
            // Samples are made at 24-bit scale, and 16-bit ones drop the low 8 bits. At a peak, v
            // = 0.5 gives 4194304, written as 00 00 40, or 16384 after the shift, written as 00
            // 40. The shift keeps the sign of negative values, so their low bytes are right as
            // well.
            int32_t s = ch == 0 ? static_cast<int32_t>(std::lround(v * 8388607.0)) : 0;  // 24-bit scale
            if (bits == 16) s >>= 8;
            for (int k = 0; k < bits / 8; ++k) pcm.push_back(static_cast<uint8_t>(s >> (8 * k)));
        }
    }
    return MakeWavImage(2, rate, bits, pcm);
}

TEST(SetCheck, WaveVoicesAndMusicAreEncodedToOggThatTheEngineDecodes) {
    ScratchDir dir;
    WriteRequiredSources("src");
    // The same 22050 frames last one second at 22050 Hz and half a second at 44100 Hz, the lengths
    // expected below. The voice covers 16-bit input and the music 24-bit.
    Put("src/voice.wav", LeftToneWav(16, 22050, 22050));
    Put("src/music.wav", LeftToneWav(24, 44100, 22050));
    PutText("src/m", ManifestFor("archive voice 1\nvoice 5 voice.wav\n"
                                 "archive BgmIndex\n@BgmIndexSOUND/BGM/bgm001.ogg music.wav\n"));
    KitSet set;
    std::string error;
    ASSERT_EQ(BuildSetFromManifest("src/m", "out", &set, &error), 1) << error;
    std::vector<ArchiveIndexEntry> bgm;
    ASSERT_TRUE(ReadIndexFile("out/SOUND/BGM/bgm.idx", &bgm, &error)) << error;
    // The required title music is entry 0 of the index, so the added track is entry 1. These
    // checks are ASSERTs because the table below indexes both lists.
    ASSERT_EQ(set.voices.size(), 1u);
    ASSERT_EQ(bgm.size(), 2u);
    ASSERT_STREQ(bgm[1].name, "SOUND/BGM/bgm001.ogg");
    // Each sound is decoded from its archive at the offset and size the build recorded, so a wrong
    // index entry would fail here too.
    struct Decoded {
        const char* archive;
        uint32_t offset, size;
        uint32_t rate;
        double seconds;
    } decoded[] = {
        {"out/SOUND/VOICE/vo1.vrk", set.voices[0].offset, set.voices[0].size, 22050, 1.0},
        {"out/SOUND/BGM/bgm.vrk", bgm[1].offset, bgm[1].size, 44100, 0.5},
    };
    for (const Decoded& d : decoded) {
        SCOPED_TRACE(d.archive);
        uint32_t bytes = 0;
        // The test owns the image and must free it. Between the null check and the free there are
        // just EXPECTs, which do not return early, so the memory is released whatever they find.
        uint8_t* image = DecodeOggToWaveImage(d.archive, d.offset, d.size, &bytes);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(ReadLe16(image + 22), 2u);  // stereo kept
        EXPECT_EQ(ReadLe32(image + 24), d.rate);
        // The format chunk of this image is 18 bytes long, so the data size is at 12 + 8 + 18 + 4
        // = 42 and the samples start at 46. A frame is 4 bytes, with the left sample at 46 and the
        // right at 48.
        uint32_t frames = ReadLe32(image + 42) / 4;
        // The margin is a fiftieth of a second: 441 frames at 22050 Hz and 882 at 44100 Hz.
        EXPECT_NEAR(frames, d.seconds * d.rate, 0.02 * d.rate);
        double left = 0, right = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            left += std::abs(static_cast<int16_t>(ReadLe16(image + 46 + 4 * i)));
            right += std::abs(static_cast<int16_t>(ReadLe16(image + 48 + 4 * i)));
        }
        std::free(image);
        // The expected mean is about 10430, so 5000 leaves wide room for what the encoder loses.
        // Had the channels been swapped, the tone would be on the right, where 500 allows for
        // coding noise.
        EXPECT_GT(left / frames, 5000.0);  // about 0.5 x 32767 x 2 / pi
        EXPECT_LT(right / frames, 500.0);
    }
}

}  // namespace
