// The movements of the scenario's pictures: lengths in frames, the arrival
// test, the position step with its end tests, the sway steps, and the
// per-frame tweens that carry unsynchronised movements while the script goes
// on.  ScriptMain runs the tweens every frame in the order declared here.
#pragma once

#include <cstdint>

#include "runtime/sprite.h"

// EffectKeyword rows.
enum EffectKeywordIndex : int32_t {
    KwFade = 0, KwLeft, KwRight, KwDown, KwSwapR, KwSwapL, KwSipex, KwLine, KwSlow, KwFast, KwNoSync, KwLoop,
    KwUnderFade, KwTransCircleOpen, KwTransCircleClose, KwTransUp, KwTransDown, KwTransLeft, KwTransRight, KwUp,
};
// PositionKeyword rows.
enum PositionKeywordIndex : int32_t { PosC = 0, PosL, PosR, PosLL, PosRR, PosAll };

enum MoveEasing : int32_t { EaseLinear = 0, EaseOut = 1, EaseIn = 2 };
enum MoveEndTest : int32_t { MoveEntry = 0, MoveExit = 1 };

// A length in milliseconds as frames of the measured draw rate, taken as a
// signed 16-bit count; a negative length (or count) is 0.
int32_t MsToFrames(int32_t ms);
// The same, at least 1: the length a movement divides by.
int32_t MsToMoveFrames(int32_t ms);

// The one or two effect keywords of a field of the given width: the text
// before the first "+", and the last token after it.  -1 where none matches
// (the second is -1 too when there is no "+").
void ReadEffectKeywords(int32_t source, int32_t width, int32_t keywords[2]);

// ease-out / ease-in position g frames into f: start + A x (target - start) / B.
// g is held within 0 to f (past the end the picture stays at the target) and f
// is at least 1.
double EasedPosition(int32_t easing, double start, double target, int32_t g, int32_t f);

// No alpha fade runs and the sprite stands exactly on its target.
bool MoveArrived(const SpriteRecord& s);
// One frame of a movement that has not arrived (moveFrame is not advanced).
// A linear step that is 0 or points away from the target lands on it; once
// the moving coordinate is on its target the other one is put on its own.
void StepMove(SpriteRecord& s, MoveEndTest test);
// The step with the entry tests, except that a direction 2 movement ends at
// y >= target (an event picture coming in from the top).
void StepMoveDownward(SpriteRecord& s);
// A sprite that only fades: its target is where it stands, nothing moves.
void PutAtRest(SpriteRecord& s);
// Sets up a linear movement of the coordinate `direction` names.
void SetLinearStep(SpriteRecord& s);

// One frame of a synchronised sway (axis 1 horizontal, 2 vertical); true in
// the frame that restores the home position.
bool StepSyncSway(SpriteRecord& s, int32_t axis);
// One frame of an unsynchronised sway; clears swayNoSync when it ends.
void StepUnsyncSway(SpriteRecord& s, int32_t axis);

void UpdateSpriteMove();
void UpdateCharMove();
void UpdateCharSwayX();
void UpdateCharSwayY();
// Despite their names these two step the event picture, not a character:
// A its unsynchronised arrival, B its unsynchronised leaving.
void UpdateCharTweenA();
void UpdateCharTweenB();
void UpdateBgMove();
