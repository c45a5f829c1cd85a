// The sounds of the demo data set, synthesized: the seven system sound
// effects (RIFF WAVE), the five narrators' lines and the story's voices
// (hummed vowels, Ogg Vorbis), and the music loops.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/kit/vrk_write.h"

// The system sounds the one-time set-up loads into slots 5 to 11.
extern const char* const kDemoSystemSounds[7];

struct DemoVoice {
    int32_t id;  // the number a message names
    std::vector<uint8_t> ogg;
};

// "SOUND/SE/se.vrk": the system sounds, then the narrator lines.
std::vector<KitMember> DemoSeMembers();
// "SOUND/BGM/bgm.vrk": five looping tracks "SOUND/BGM/bgm001.ogg" to
// "bgm005.ogg" (chords, a tune and drums each) and the title's "bgm020.ogg".
std::vector<KitMember> DemoBgmMembers();

// A voiced line of the story: its voice id and the character who speaks.
struct DemoLine {
    int32_t id;
    int32_t character;
};
// A hummed phrase for each line, in the given order, pitched by speaker.
std::vector<DemoVoice> DemoVoices(const std::vector<DemoLine>& lines);
// The same phrase for one line as a RIFF WAVE file (16-bit mono).
std::vector<uint8_t> DemoVoiceWav(const DemoLine& line);
