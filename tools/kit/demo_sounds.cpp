#include "tools/kit/demo_sounds.h"

#include <cmath>
#include <cstdio>

#include "tools/kit/ogg_encode.h"
#include "tools/kit/wave_write.h"

const char* const kDemoSystemSounds[7] = {
    "SOUND/SE/se054.wav", "SOUND/SE/se087.wav", "SOUND/SE/se088.wav", "SOUND/SE/se089.wav",
    "SOUND/SE/se091.wav", "SOUND/SE/se095.wav", "SOUND/SE/se096.wav",
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectRate = 22050;
constexpr int kVoiceRate = 22050;
constexpr int kMusicRate = 44100;

double MidiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked or struck note: quick attack, exponential decay with time
// constant decay, a short release at its end so it never clicks; a little of
// the second and third harmonics (bright > 0) colours it.  Added into a
// buffer of frames x channels at pan 0 (left) to 1 (right); with wrap the
// tail that runs past the end continues at the start, for a seamless loop.
struct NoteShape {
    double attack = 0.004;
    double decay = 0.2;
    double bright = 0.3;
};

void AddNote(std::vector<float>& out, int channels, int rate, double start, double length, double freq, double amp,
             double pan, const NoteShape& shape, bool wrap) {
    size_t frames = out.size() / static_cast<size_t>(channels);
    size_t first = static_cast<size_t>(start * rate + 0.5);
    size_t count = static_cast<size_t>(length * rate + 0.5);
    double gain[2] = {std::cos(pan * kPi / 2), std::sin(pan * kPi / 2)};
    const double release = 0.012;
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        double t = static_cast<double>(i) / rate;
        double env = t < shape.attack ? t / shape.attack : std::exp(-(t - shape.attack) / shape.decay);
        double left = length - t;
        if (left < release) env *= left / release;
        double p = 2 * kPi * freq * t;
        double v = std::sin(p) + shape.bright * (0.5 * std::sin(2 * p) + 0.25 * std::sin(3 * p));
        v *= amp * env;
        if (channels == 1) {
            out[at] += static_cast<float>(v);
        } else {
            out[at * 2] += static_cast<float>(v * gain[0]);
            out[at * 2 + 1] += static_cast<float>(v * gain[1]);
        }
    }
}

struct Blip {
    double start, length, freq, amp;
};

std::vector<uint8_t> EffectWav(std::initializer_list<Blip> blips, double total, const NoteShape& shape) {
    std::vector<float> s(static_cast<size_t>(total * kEffectRate + 0.5), 0.0f);
    for (const Blip& b : blips) AddNote(s, 1, kEffectRate, b.start, b.length, b.freq, b.amp, 0.5, shape, false);
    return MakeWavImage(1, kEffectRate, 16, Pcm16FromFloat(s));
}

// A hummed line: syllables of vowel-coloured harmonics over a pitch that
// rises and falls like a spoken phrase.  base is the speaker's pitch.
std::vector<float> HummedLine(double base, int syllables, int seed) {
    struct Vowel {
        double f1, f2;
    };
    static const Vowel vowels[] = {{800, 1200}, {300, 2300}, {320, 800}, {500, 1800}, {500, 900}};
    const double syllable = 0.17, gap = 0.03;
    double total = syllables * (syllable + gap) + 0.15;
    std::vector<float> s(static_cast<size_t>(total * kVoiceRate + 0.5), 0.0f);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kVoiceRate;
        int k = static_cast<int>(t / (syllable + gap));
        if (k >= syllables) break;
        double u = t - k * (syllable + gap);
        if (u >= syllable) continue;
        // Phrase contour: up over the first syllables, down at the end.
        double along = t / (syllables * (syllable + gap));
        double f0 = base * (1.0 + 0.12 * std::sin(kPi * along) - 0.08 * along + 0.03 * std::sin(2 * kPi * 5 * t));
        phase += 2 * kPi * f0 / kVoiceRate;
        const Vowel& v = vowels[(k * 3 + seed) % 5];
        double env = std::sin(kPi * u / syllable);
        double sum = 0;
        for (int h = 1; h * f0 < 4000; ++h) {
            double f = h * f0;
            double w = std::exp(-std::pow((f - v.f1) / 180, 2)) + 0.6 * std::exp(-std::pow((f - v.f2) / 240, 2)) +
                       0.15 / h;
            sum += w * std::sin(h * phase);
        }
        s[i] = static_cast<float>(0.22 * env * sum);
    }
    return s;
}

std::vector<uint8_t> HummedOgg(double base, int syllables, int seed) {
    return KitEncodeOgg(HummedLine(base, syllables, seed), kVoiceRate, 1, 0.3f, 1000 + seed);
}

// Pitches of the five narrators.
const double kNarratorPitch[5] = {230, 170, 260, 195, 245};

}  // namespace

std::vector<KitMember> DemoSeMembers() {
    NoteShape soft{0.004, 0.05, 0.2};
    NoteShape tick{0.001, 0.012, 0.6};
    NoteShape buzz{0.002, 0.08, 1.6};
    std::vector<KitMember> out;
    out.push_back({kDemoSystemSounds[0], EffectWav({{0, 0.08, 330, 0.4}}, 0.1, soft)});
    out.push_back({kDemoSystemSounds[1], EffectWav({{0, 0.04, 1320, 0.5}}, 0.05, tick)});
    out.push_back({kDemoSystemSounds[2], EffectWav({{0, 0.07, 660, 0.45}, {0.06, 0.12, 990, 0.45}}, 0.2, soft)});
    out.push_back({kDemoSystemSounds[3], EffectWav({{0, 0.05, 880, 0.35}}, 0.06, soft)});
    out.push_back({kDemoSystemSounds[4], EffectWav({{0, 0.09, 220, 0.4}, {0.1, 0.12, 185, 0.4}}, 0.24, buzz)});
    out.push_back({kDemoSystemSounds[5],
                   EffectWav({{0, 0.06, 523.25, 0.4}, {0.06, 0.06, 659.25, 0.4}, {0.12, 0.06, 783.99, 0.4},
                              {0.18, 0.2, 1046.5, 0.4}},
                             0.4, soft)});
    out.push_back({kDemoSystemSounds[6], EffectWav({{0, 0.08, 783.99, 0.4}, {0.08, 0.14, 587.33, 0.4}}, 0.24, soft)});
    // The narrators' logo call (044), title call (045) and goodbye (046).
    for (int n = 1; n <= 2; ++n) {
        for (int line = 44; line <= 46; ++line) {
            char name[32];
            std::snprintf(name, sizeof name, "SOUND/SE/sv00%d%03d.ogg", n, line);
            out.push_back({name, HummedOgg(kNarratorPitch[n - 1], 3 + line % 3, n * 10 + line)});
        }
    }
    return out;
}

std::vector<KitMember> DemoBgmMembers() {
    // Four bars at 120 beats a minute, C - Am - F - G: a pad, a bass, an
    // arpeggio and a small tune; tails wrap round, so the loop has no seam.
    const double beat = 0.5;
    const double total = 16 * beat;
    std::vector<float> s(static_cast<size_t>(total * kMusicRate) * 2, 0.0f);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    NoteShape pad{0.25, 1.6, 0.1};
    NoteShape pluck{0.003, 0.25, 0.4};
    NoteShape bass{0.01, 0.5, 0.2};
    NoteShape bell{0.005, 0.45, 0.25};
    for (int bar = 0; bar < 4; ++bar) {
        double t0 = bar * 4 * beat;
        for (int k = 0; k < 3; ++k)
            AddNote(s, 2, kMusicRate, t0, 4 * beat, MidiHz(chords[bar][k]), 0.05, 0.3 + 0.2 * k, pad, true);
        AddNote(s, 2, kMusicRate, t0, 2 * beat, MidiHz(chords[bar][0] - 12), 0.16, 0.5, bass, true);
        AddNote(s, 2, kMusicRate, t0 + 2 * beat, 2 * beat, MidiHz(chords[bar][0] - 12), 0.12, 0.5, bass, true);
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            AddNote(s, 2, kMusicRate, t0 + e * beat / 2, 0.6, MidiHz(chords[bar][order[e]] + 12), 0.07,
                    e % 2 ? 0.75 : 0.25, pluck, true);
    }
    // The tune: (note, start beat, beats).
    const struct {
        int note;
        double at, beats;
    } tune[] = {
        {76, 0, 1.5},  {74, 1.5, 0.5}, {72, 2, 2},   {72, 4, 1},    {76, 5, 1},  {79, 6, 2},
        {77, 8, 1.5},  {76, 9.5, 0.5}, {74, 10, 1},  {72, 11, 1},   {74, 12, 3}, {71, 15, 1},
    };
    for (const auto& n : tune)
        AddNote(s, 2, kMusicRate, n.at * beat, n.beats * beat + 0.3, MidiHz(n.note), 0.11, 0.55, bell, true);
    float peak = 0;
    for (float v : s) peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    if (peak > 0)
        for (float& v : s) v *= 0.7f / peak;
    std::vector<KitMember> out;
    out.push_back({"SOUND/BGM/bgm020.ogg", KitEncodeOgg(s, kMusicRate, 2, 0.3f, 2020)});
    return out;
}

std::vector<DemoVoice> DemoVoices() {
    std::vector<DemoVoice> out;
    const double speaker = 290;  // the voice of the opening's one speaker
    const int syllables[] = {6, 5, 7};
    for (int i = 0; i < 3; ++i) out.push_back({i + 1, HummedOgg(speaker, syllables[i], 500 + i)});
    return out;
}
