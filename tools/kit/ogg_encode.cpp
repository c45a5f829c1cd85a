/*
 * Encodes interleaved float samples into a complete Ogg Vorbis stream held in memory. The three
 * header packets go out first; then the samples pass through the Vorbis analysis, the bitrate
 * stage and the Ogg paging, and finished pages are appended to one byte vector. The encoder
 * objects build on one another, so they are set up in order and cleared in reverse.
 */
#include "tools/kit/ogg_encode.h"

#include <vorbis/vorbisenc.h>

std::vector<uint8_t> KitEncodeOgg(const float* samples, uint32_t frames, int rate, int channels, float quality,
                                  int serial) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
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
    // Flushing forces the headers out now, so that the audio starts on a fresh page as Vorbis in
    // Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);

    // Fed in blocks of 1024 frames; an empty write marks the end.
    uint32_t done = 0;
    bool eos = false;
    while (!eos) {
        // done never passes frames, so the subtraction cannot wrap: 2500 frames give blocks of
        // 1024, 1024, 452 and then 0.
        uint32_t n = frames - done < 1024 ? frames - done : 1024;
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The library wants one array per channel, so the interleaved samples are split here.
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
        // Ends the loop even if no page carried the end mark.
        if (n == 0) {
            while (ogg_stream_flush(&os, &og)) put(og);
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
