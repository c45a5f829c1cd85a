// The starter set "vrkset --new DIR" writes: a small game that builds and
// plays as it is, in plain files an author replaces one at a time.  DIR gets
// set.manifest, the nineteen interface sheets, the title pictures, the system
// sounds and the music the screens take by position or by name (painted and
// synthesized like the demo's, without its story's words), a background, a
// character with its mask, a voice as a WAVE file, and scripts/sc1009.txt: a
// few messages, a choice and an ending.
#pragma once

#include <cstdint>
#include <string>

// Refuses a DIR that exists and is not empty, so nothing of an author's is
// overwritten.  1, or 0 with *error set.
int32_t WriteStarterSet(const std::string& dir, std::string* error);
