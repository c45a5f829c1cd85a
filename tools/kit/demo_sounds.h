// The sounds of the demo data set, synthesized: the seven system sound
// effects (RIFF WAVE), a few narrator lines and the voices of the opening
// (hummed vowels, Ogg Vorbis), and one music loop.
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
// "SOUND/BGM/bgm.vrk": "SOUND/BGM/bgm020.ogg", a loop of eight seconds.
std::vector<KitMember> DemoBgmMembers();
// The voices of the opening script, ids ascending.
std::vector<DemoVoice> DemoVoices();
