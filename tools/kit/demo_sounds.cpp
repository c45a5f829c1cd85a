#include "tools/kit/demo_sounds.h"

#include <cmath>
#include <cstdio>

#include "tools/kit/kit_parallel.h"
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
    // The sine and the decay step by recurrence (a rotation and a factor a
    // sample), re-anchored now and then so rounding never builds up.
    const double step = 2 * kPi * freq / rate;
    const double cosStep = std::cos(step), sinStep = std::sin(step);
    const double fall = std::exp(-1.0 / (shape.decay * rate));
    double sn = 0, cs = 1, decay = 1;
    bool decaying = false;
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= frames) {
            if (!wrap) break;
            at %= frames;
        }
        double t = static_cast<double>(i) / rate;
        if (i % 4096 == 0) {
            sn = std::sin(step * static_cast<double>(i));
            cs = std::cos(step * static_cast<double>(i));
        }
        double env;
        if (t < shape.attack) {
            env = t / shape.attack;
        } else {
            if (!decaying || i % 4096 == 0) decay = std::exp(-(t - shape.attack) / shape.decay);
            decaying = true;
            env = decay;
            decay *= fall;
        }
        double left = length - t;
        if (left < release) env *= left / release;
        // sin 2p = 2 sin p cos p; sin 3p = 3 sin p - 4 sin^3 p.
        double v = sn + shape.bright * (0.5 * (2 * sn * cs) + 0.25 * (3 * sn - 4 * sn * sn * sn));
        v *= amp * env;
        double nextSn = sn * cosStep + cs * sinStep;
        cs = cs * cosStep - sn * sinStep;
        sn = nextSn;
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
    // The vowel's weights change slowly: worked out once a block of samples.
    constexpr size_t kBlock = 64;
    constexpr int kMaxHarmonics = 40;
    double weight[kMaxHarmonics + 1] = {};
    int harmonics = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kVoiceRate;
        int k = static_cast<int>(t / (syllable + gap));
        if (k >= syllables) break;
        double u = t - k * (syllable + gap);
        // Phrase contour: up over the first syllables, down at the end.
        double along = t / (syllables * (syllable + gap));
        double f0 = base * (1.0 + 0.12 * std::sin(kPi * along) - 0.08 * along + 0.03 * std::sin(2 * kPi * 5 * t));
        phase += 2 * kPi * f0 / kVoiceRate;
        if (u >= syllable) continue;
        const Vowel& v = vowels[(k * 3 + seed) % 5];
        if (i % kBlock == 0 || harmonics == 0) {
            harmonics = 0;
            for (int h = 1; h * f0 < 4000 && h <= kMaxHarmonics; ++h) {
                double f = h * f0;
                weight[h] = std::exp(-std::pow((f - v.f1) / 180, 2)) + 0.6 * std::exp(-std::pow((f - v.f2) / 240, 2)) +
                            0.15 / h;
                harmonics = h;
            }
        }
        double env = std::sin(kPi * u / syllable);
        // sin(h x) by the recurrence sin(h x) = 2 cos x sin((h - 1) x) - sin((h - 2) x).
        double c2 = 2 * std::cos(phase), prev = 0, cur = std::sin(phase), sum = 0;
        for (int h = 1; h <= harmonics; ++h) {
            sum += weight[h] * cur;
            double next = c2 * cur - prev;
            prev = cur;
            cur = next;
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

// A deterministic noise source for the drums.
float Noise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
}

// Drums added at a time: 0 kick (a falling sine), 1 snare (noise and a
// tone), 2 hat (a short bright noise).  Wraps round like the notes.
void AddDrum(std::vector<float>& out, double start, int kind, double amp, uint32_t seed) {
    size_t frames = out.size() / 2;
    double length = kind == 0 ? 0.25 : (kind == 1 ? 0.18 : 0.05);
    size_t first = static_cast<size_t>(start * kMusicRate + 0.5);
    size_t count = static_cast<size_t>(length * kMusicRate);
    uint32_t state = seed;
    double phase = 0, previous = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t at = (first + i) % frames;
        double t = static_cast<double>(i) / kMusicRate;
        double v = 0;
        if (kind == 0) {
            phase += 2 * kPi * (50 + 90 * std::exp(-t / 0.03)) / kMusicRate;
            v = std::sin(phase) * std::exp(-t / 0.09);
        } else if (kind == 1) {
            phase += 2 * kPi * 190 / kMusicRate;
            v = (0.7 * Noise(state) + 0.4 * std::sin(phase)) * std::exp(-t / 0.05);
        } else {
            double n = Noise(state);
            v = (n - previous) * 0.6 * std::exp(-t / 0.012);  // a difference: only the highs
            previous = n;
        }
        out[at * 2] += static_cast<float>(v * amp);
        out[at * 2 + 1] += static_cast<float>(v * amp);
    }
}

// A looping track: a chord progression (four chords, one a bar), its voices
// and a drum pattern of sixteen steps a bar.
struct Track {
    double bpm;
    int chords[4][3];
    const char* kick;   // sixteen steps, 'x' a hit
    const char* snare;
    const char* hat;
    int lead[16];  // one note a beat over the four bars (0 a rest), MIDI
    double padAmp, pluckAmp, bright;
};

const Track kTracks[5] = {
    // 1: the harbour in the morning, bright and steady (D - A - Bm - G).
    {96, {{62, 66, 69}, {57, 61, 64}, {59, 62, 66}, {55, 59, 62}}, "x.......x.......", "....x.......x...",
     "x.x.x.x.x.x.x.x.", {74, 0, 73, 71, 69, 0, 71, 73, 74, 76, 74, 73, 71, 0, 69, 0}, 0.05, 0.07, 0.4},
    // 2: the slope in the afternoon, walking (F - C - Dm - Bb).
    {112, {{65, 69, 72}, {60, 64, 67}, {62, 65, 69}, {58, 62, 65}}, "x...x...x...x...", "....x..x....x...",
     "..x...x...x...x.", {72, 74, 76, 0, 77, 76, 74, 72, 74, 0, 69, 70, 72, 0, 0, 0}, 0.04, 0.08, 0.5},
    // 3: the lighthouse's shadow, slow and minor (Am - F - C - E).
    {72, {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {56, 59, 64}}, "x.........x.....", "........x.......",
     "....x.......x...", {69, 0, 72, 71, 69, 0, 65, 0, 67, 0, 64, 0, 68, 0, 71, 0}, 0.07, 0.04, 0.2},
    // 4: the calm at dusk, a waltz-like sway (Eb - Cm - Ab - Bb).
    {84, {{63, 67, 70}, {60, 63, 67}, {56, 60, 63}, {58, 62, 65}}, "x.....x.........", "........x.......",
     "x..x..x..x..x..x", {75, 74, 75, 0, 72, 70, 67, 0, 68, 72, 75, 0, 74, 0, 70, 0}, 0.06, 0.05, 0.3},
    // 5: the promise, lively (G - Em - C - D).
    {132, {{67, 71, 74}, {64, 67, 71}, {60, 64, 67}, {62, 66, 69}}, "x..x..x.x..x..x.", "....x.......x..x",
     "xxxxxxxxxxxxxxxx", {79, 78, 76, 74, 76, 0, 71, 0, 72, 74, 76, 79, 78, 0, 74, 0}, 0.04, 0.08, 0.6},
};

std::vector<float> MusicLoop(const Track& tr) {
    const double beat = 60.0 / tr.bpm;
    const double total = 16 * beat;
    std::vector<float> s(static_cast<size_t>(total * kMusicRate) * 2, 0.0f);
    NoteShape pad{0.2, 1.4, 0.1};
    NoteShape pluck{0.003, 0.2, tr.bright};
    NoteShape bass{0.01, 0.4, 0.3};
    NoteShape lead{0.01, 0.5, 0.35};
    for (int bar = 0; bar < 4; ++bar) {
        double t0 = bar * 4 * beat;
        for (int k = 0; k < 3; ++k)
            AddNote(s, 2, kMusicRate, t0, 4 * beat, MidiHz(tr.chords[bar][k]), tr.padAmp, 0.25 + 0.25 * k, pad, true);
        for (int q = 0; q < 4; ++q)
            AddNote(s, 2, kMusicRate, t0 + q * beat, beat, MidiHz(tr.chords[bar][0] - 24 + (q == 2 ? 7 : 0)), 0.14,
                    0.5, bass, true);
        for (int e = 0; e < 8; ++e)
            AddNote(s, 2, kMusicRate, t0 + e * beat / 2, 0.4, MidiHz(tr.chords[bar][(e * 2 + bar) % 3] + 12),
                    tr.pluckAmp, e % 2 ? 0.7 : 0.3, pluck, true);
        for (int step = 0; step < 16; ++step) {
            double at = t0 + step * beat / 4;
            uint32_t seed = static_cast<uint32_t>(bar * 16 + step + 1);
            if (tr.kick[step] == 'x') AddDrum(s, at, 0, 0.5, seed);
            if (tr.snare[step] == 'x') AddDrum(s, at, 1, 0.22, seed * 7);
            if (tr.hat[step] == 'x') AddDrum(s, at, 2, 0.12, seed * 13);
        }
    }
    for (int b = 0; b < 16; ++b)
        if (tr.lead[b])
            AddNote(s, 2, kMusicRate, b * beat, beat * 0.9 + 0.2, MidiHz(tr.lead[b]), 0.1, 0.55, lead, true);
    float peak = 0;
    for (float v : s) peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    if (peak > 0)
        for (float& v : s) v *= 0.7f / peak;
    return s;
}

// Pitches of the story's speakers by character number (0 the narration).
const double kSpeakerPitch[8] = {200, 290, 150, 260, 180, 240, 170, 220};

// The title music: four bars of C - Am - F - G with a pad, a bass, an
// arpeggio and a small tune.
std::vector<float> TitleLoop() {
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
    return s;
}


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
    // The narrators' lines: popup help 001-060 (which also hold the logo call
    // 044, the title call 045, the goodbyes 046-049, the extras' comments and
    // the ending line 001), for all five narrators, each a phrase of its own.
    std::vector<KitMember> lines(300);
    KitParallelFor(300, [&lines](int i) {
        int n = i / 60 + 1, line = i % 60 + 1;
        char name[32];
        std::snprintf(name, sizeof name, "SOUND/SE/sv00%d%03d.ogg", n, line);
        int syllables = 3 + (line * 7 + n) % 3;
        lines[static_cast<size_t>(i)] = {name, HummedOgg(kNarratorPitch[n - 1], syllables, n * 100 + line)};
    });
    for (KitMember& m : lines) out.push_back(std::move(m));
    return out;
}

std::vector<KitMember> DemoBgmMembers() {
    std::vector<KitMember> out(6);
    KitParallelFor(6, [&out](int i) {
        if (i == 5) {
            out[5] = {"SOUND/BGM/bgm020.ogg", KitEncodeOgg(TitleLoop(), kMusicRate, 2, 0.3f, 2020)};
            return;
        }
        char name[32];
        std::snprintf(name, sizeof name, "SOUND/BGM/bgm%03d.ogg", i + 1);
        out[static_cast<size_t>(i)] = {name, KitEncodeOgg(MusicLoop(kTracks[i]), kMusicRate, 2, 0.3f, 2001 + i)};
    });
    return out;
}

namespace {

// Each speaker has a pitch; each line a phrase of its own length.
std::vector<float> LinePhrase(const DemoLine& l) {
    return HummedLine(kSpeakerPitch[l.character & 7], 4 + static_cast<int>(l.id % 5), 500 + l.id);
}

}  // namespace

std::vector<DemoVoice> DemoVoices(const std::vector<DemoLine>& lines) {
    std::vector<DemoVoice> out(lines.size());
    KitParallelFor(static_cast<int>(lines.size()), [&](int i) {
        const DemoLine& l = lines[static_cast<size_t>(i)];
        out[static_cast<size_t>(i)] = {l.id, KitEncodeOgg(LinePhrase(l), kVoiceRate, 1, 0.3f, 1000 + 500 + l.id)};
    });
    return out;
}

std::vector<uint8_t> DemoVoiceWav(const DemoLine& line) {
    return MakeWavImage(1, kVoiceRate, 16, Pcm16FromFloat(LinePhrase(line)));
}
