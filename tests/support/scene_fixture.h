// Helpers for tests of the scene's pictures and effects: the headless video
// set-up with the picture slots the game makes, the game's frame (the script
// and its tweens, the sprite pass, the screen fade), and scripts from source.
#pragma once

#include <cstdint>
#include <string>

// Headless video, fake clock, a fresh interpreter, effects on, DrawFps 50;
// slots 0 to 3 as the game makes them, filled plain.
void SceneSetUp();
void SceneTearDown();
// One game frame: ScriptMain, DrawAllSprites, FadeUpdate (on a fresh build side).
void SceneFrame();
// Assembles and loads a script without touching the scene (the interpreter's
// state is reset, the sprites are kept).
void SceneScript(const std::string& source);
// Runs frames until the wait ends; the frame index in which it ended (the
// first frame is 0), or -1 when it had not ended after `limit` frames.
int32_t FramesUntilWaitEnds(int32_t limit);
// Puts a character on sprite 2 or 3 at rest at (x, 300), as if shown.
void PlaceCharacter(int32_t sprite, double x, const char* picture);
