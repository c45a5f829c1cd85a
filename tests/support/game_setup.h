// The engine as the message loop leaves it before the game's boot frame:
// the headless device, the stepped null sound device, input, settings and the
// game flow cleared.
#pragma once

// 1 when the sound system opened.
int GameSetUp();
// Releases sound, sprites and the device; the game flow back at its boot state.
void GameTearDown();
// One frame of the game as the message loop runs it, 16 ms on the fake clock
// of headless_env.h: the game, the sound, the text layers, the sprites, the
// screen fade, and the frame handed to the draw side.
void GameFrame();
