/*
 * Encodes interleaved float samples into an Ogg Vorbis stream held in memory, and turns a RIFF
 * WAVE file into such samples first. The WAVE path finds the format and data chunks, refuses what
 * it cannot convert, scales every sample through one helper and passes the whole buffer to the
 * encoder. There, libvorbis makes packets, libogg gathers them into pages, and each page is
 * appended to the result. An empty result is the encoder's one failure signal, which the WAVE path
 * turns into an error text.
 */
#include "tools/kit/ogg_encode.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

#include "runtime/archive.h"

std::vector<uint8_t> KitEncodeOgg(const float* samples, uint32_t frames, int rate, int channels, float quality,
                                  int serial) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // On refusal only vi has been set up, so it alone is cleared before the empty vector goes
    // back.
    if (channels < 1 || vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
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
    ogg_stream_init(&os, serial);
    auto put = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // The flush below forces the three header packets out at once, so that audio starts on a fresh
    // page, as Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);

    // Fed in blocks of 1024 frames; an empty write marks the end.
    uint32_t done = 0;
    bool eos = false;
    while (!eos) {
        // Never more than what is left, so done cannot pass frames: 2500 frames go in as 1024,
        // 1024, 452 and then 0, the end mark.
        uint32_t n = frames - done < 1024 ? frames - done : 1024;
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = samples[(static_cast<size_t>(done) + i) * static_cast<size_t>(channels) + c];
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
        // After the end mark the last, partly filled page is still held by the stream; it is
        // flushed here, and the loop ends even if no page showed the end flag.
        if (n == 0) {
            while (ogg_stream_flush(&os, &og)) put(og);
            eos = true;
        }
    }
    // The info is cleared last because the analysis state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// One sample as a float in -1..1 from its container of bits (PCM) or a float.
float WavSample(const uint8_t* p, uint32_t bits, bool isFloat) {
    if (isFloat) {
        uint32_t u = ReadLe32(p);
        float f;
        std::memcpy(&f, &u, sizeof f);
        // Only a NaN differs from itself; it becomes silence, and 2.5 becomes 1.
        return f != f ? 0.0f : (f > 1.0f ? 1.0f : (f < -1.0f ? -1.0f : f));
    }
    switch (bits) {
        case 8:
            // Eight-bit samples are unsigned around 128: 0 gives -1, 128 gives 0.
            return (static_cast<int32_t>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(ReadLe16(p)) / 32768.0f;
        case 24:
            // The three bytes fill the top of a 32-bit word so that their sign bit becomes its
            // sign bit: 00 00 80 gives -1.
            return static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24) /
                   2147483648.0f;
        default:
            return static_cast<int32_t>(ReadLe32(p)) / 2147483648.0f;
    }
}

}  // namespace

int32_t KitEncodeWavAsOgg(const std::vector<uint8_t>& wav, std::vector<uint8_t>* ogg, std::string* why) {
    const uint8_t* b = wav.data();
    size_t n = wav.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        *why = "not a RIFF WAVE file";
        return 0;
    }
    const uint8_t* fmt = nullptr;
    const uint8_t* data = nullptr;
    size_t fmtBytes = 0, dataBytes = 0;
    for (size_t at = 12; at + 8 <= n && !(fmt && data);) {
        size_t size = ReadLe32(b + at + 4), body = at + 8;
        // A chunk that claims more than the file holds is cut to the bytes present.
        size_t present = n - body < size ? n - body : size;
        if (std::memcmp(b + at, "fmt ", 4) == 0 && !fmt) {
            fmt = b + body;
            fmtBytes = present;
        } else if (std::memcmp(b + at, "data", 4) == 0 && !data) {
            data = b + body;
            dataBytes = present;
        }
        // Chunks start on even offsets, so a chunk of 5 bytes is followed by one of padding.
        at = body + size + (size & 1);
    }
    if (!fmt || fmtBytes < 16) {
        *why = "the WAVE file has no format chunk";
        return 0;
    }
    uint32_t tag = ReadLe16(fmt), channels = ReadLe16(fmt + 2), rate = ReadLe32(fmt + 4),
             align = ReadLe16(fmt + 12), bits = ReadLe16(fmt + 14);
    if (tag == 0xFFFE && fmtBytes >= 26) tag = ReadLe16(fmt + 24);  // the extensible form's sub-format
    bool isFloat = tag == 3 && bits == 32;
    if (!(tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat) {
        *why = "a WAVE file of format " + std::to_string(tag) + " with " + std::to_string(bits) +
               "-bit samples (the kit encodes PCM of 8, 16, 24 or 32 bits and 32-bit float)";
        return 0;
    }
    if (channels != 1 && channels != 2) {
        *why = std::to_string(channels) + " channels (the game plays mono or stereo)";
        return 0;
    }
    // 16-bit stereo needs 2 * 16 / 8 = 4. Passing also means align is not zero for the divisions
    // below.
    if (align != channels * bits / 8 || rate == 0) {
        *why = "the WAVE format's block size or rate is wrong";
        return 0;
    }
    if (!data || dataBytes < align) {
        *why = "the WAVE file holds no samples";
        return 0;
    }
    // An incomplete last frame is dropped: 10 bytes at 4 a frame give 2 frames.
    uint32_t frames = static_cast<uint32_t>(dataBytes / align);
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = WavSample(data + i * (bits / 8), bits, isFloat);
    *ogg = KitEncodeOgg(samples.data(), frames, static_cast<int>(rate), static_cast<int>(channels), 0.5f, 4242);
    if (ogg->empty()) {
        *why = "the encoder takes no rate of " + std::to_string(rate) + " samples a second";
        return 0;
    }
    return 1;
}
