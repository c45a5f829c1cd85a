// The extras run the way the message loop runs them: a game set up to the
// state the title leaves it in, frames of GameMain with the fade stepped,
// and input set for one frame at a time.
#pragma once

#include <cstdint>

#include "tests/support/headless_env.h"

class ExtrasHarness {
public:
    ExtrasHarness();
    ~ExtrasHarness();
    // State 60 as the title starts it; runs until the fade-in has ended.
    void Enter(int32_t keyboardMode);
    // One frame: GameMain, the alpha fades and the screen fade; the keys and
    // buttons pressed for it are released afterwards.
    void Frame();
    // Frames until the screen fade has ended (bounded).
    void Settle();
    void MoveTo(int32_t x, int32_t y);
    void Press(uint8_t key);   // pressed in the next frame
    void Click(int32_t x, int32_t y, int button = 0);  // moves, presses, runs a frame
    void Key(uint8_t key);     // presses and runs a frame
};
