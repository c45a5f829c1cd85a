// The engine as the message loop leaves it before the game's boot frame:
// the headless device, the stepped null sound device, input, settings and the
// game flow cleared.
#pragma once

// 1 when the sound system opened.
int GameSetUp();
// Releases sound, sprites and the device; the game flow back at its boot state.
void GameTearDown();
