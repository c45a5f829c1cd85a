// Sound fixtures made at test time: Ogg Vorbis files encoded with
// libvorbisenc, WAV images written directly, and archives of members laid
// end to end in a fresh temporary directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/wave_write.h"  // MakeWavImage

// Encodes frames sample frames of a steady tone (freq Hz, amplitude 0..1) as
// an Ogg Vorbis file image.
std::vector<uint8_t> EncodeOggTone(uint32_t frames, int rate, int channels, float freq = 440.0f,
                                   float amplitude = 0.5f);
inline std::vector<uint8_t> EncodeOggSeconds(double seconds, int rate, int channels) {
    return EncodeOggTone(static_cast<uint32_t>(seconds * rate + 0.5), rate, channels);
}

// 16-bit samples all of one value.
std::vector<uint8_t> ConstantPcm16(uint32_t frames, int channels, int16_t value);

// A fresh directory under the system's temporary directory, removed with its
// files when the object goes.
struct SoundTempDir {
    std::string path;
    SoundTempDir();
    ~SoundTempDir();
    std::string File(const std::string& name) const { return path + "/" + name; }
};

struct MemberPlace {
    uint32_t offset;
    uint32_t size;
};
// Writes the members end to end, one filler byte between neighbours, after
// lead filler bytes; returns where each landed.
std::vector<MemberPlace> WriteArchive(const std::string& file, const std::vector<std::vector<uint8_t>>& members,
                                      uint32_t lead = 7);

// The stepped null audio device, every slot cleared and the sound system
// open; 1 when it opened.  The platform is brought up first.
int StartSteppedSound();
