/*
 * Makes sound data in memory, writes it into archive files and opens the sound system on a null
 * device. The encoders return byte vectors that WriteArchive lays into one file, and the places it
 * returns are what an index needs to find each member again.
 */
#include "tests/support/sound_fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/audio.h"
#include "runtime/sound.h"
#include "tools/kit/ogg_encode.h"

std::vector<uint8_t> EncodeOggTone(uint32_t frames, int rate, int channels, float freq, float amplitude) {
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (uint32_t i = 0; i < frames; ++i) {
        float v = amplitude * std::sin(2.0f * 3.14159265f * freq * static_cast<float>(i) / rate);
        // Channels are interleaved: in stereo, frame 10 fills samples 20 and 21 with the same
        // value.
        for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = v;
    }
    return KitEncodeOgg(samples.data(), frames, rate, channels);
}

namespace {
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
}  // namespace

std::vector<uint8_t> ConstantPcm16(uint32_t frames, int channels, int16_t value) {
    std::vector<uint8_t> v;
    v.reserve(size_t{frames} * channels * 2);
    for (uint32_t i = 0; i < frames * static_cast<uint32_t>(channels); ++i) Put16(v, static_cast<uint16_t>(value));
    return v;
}

SoundTempDir::SoundTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qv-sound-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // mkdtemp replaces the X's in place, so it needs a writable, terminated copy. If it fails,
    // path stays empty and the destructor removes nothing.
    if (mkdtemp(buf.data())) path = buf.data();
}

SoundTempDir::~SoundTempDir() {
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

std::vector<MemberPlace> WriteArchive(const std::string& file, const std::vector<std::vector<uint8_t>>& members,
                                      uint32_t lead) {
    std::vector<MemberPlace> places;
    std::vector<uint8_t> all(lead, 0xA5);
    for (const auto& m : members) {
        // The offset is taken before the bytes go in. With a lead of 7, members of 10 and 4 bytes
        // land at 7 and 18; the filler byte also follows the last member, so the file has 23
        // bytes.
        places.push_back({static_cast<uint32_t>(all.size()), static_cast<uint32_t>(m.size())});
        all.insert(all.end(), m.begin(), m.end());
        all.push_back(0x5A);  // the byte between neighbours
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f) {
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
    }
    return places;
}

int StartSteppedSound() {
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    SoundSlotClearAll();
    return DSoundInitForSound();
}
