#include "tests/support/sound_fixtures.h"

#include "platform/audio.h"
#include "platform/platform.h"
#include "runtime/sound.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::vector<uint8_t> EncodeOggTone(uint32_t frames, int rate, int channels, float freq, float amplitude) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);
    auto put = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);

    uint32_t done = 0;
    bool eos = false;
    while (!eos) {
        uint32_t n = frames - done < 1024 ? frames - done : 1024;
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i) {
                float v = amplitude * std::sin(2.0f * 3.14159265f * freq * static_cast<float>(done + i) / rate);
                for (int c = 0; c < channels; ++c) buf[c][i] = v;
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0) {
            while (ogg_stream_flush(&os, &og)) {
                put(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x);
    Put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> MakeWavImage(int channels, int rate, int bits, const std::vector<uint8_t>& pcm) {
    std::vector<uint8_t> v;
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    Put32(v, static_cast<uint32_t>(4 + 24 + 8 + pcm.size() + (pcm.size() & 1)));
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(channels));
    Put32(v, static_cast<uint32_t>(rate));
    Put32(v, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(v, static_cast<uint32_t>(channels * bits / 8));
    Put16(v, static_cast<uint32_t>(bits));
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, static_cast<uint32_t>(pcm.size()));
    v.insert(v.end(), pcm.begin(), pcm.end());
    if (pcm.size() & 1) v.push_back(0);
    return v;
}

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
    PlatformInit(PlatformBackend::Headless);
    AudioSetBackend(AudioBackend::Null);
    AudioNullSetStepped(1);
    SoundSlotClearAll();
    return DSoundInitForSound();
}
