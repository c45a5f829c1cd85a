// The position formulas and end tests every movement of the scenario shares,
// the two sway steps, and the per-frame tweens of the character sprites.
#include "scenario/motion.h"

#include <algorithm>
#include <cstring>

#include "runtime/draw_thread.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/sjis_text.h"

static ScenarioStateRecord& S = ScenarioState;

// Negative times count as 0. The quotient is narrowed to 16 bits, and a count that comes out
// negative is taken as 0 too.
int32_t MsToFrames(int32_t ms) {
    if (ms < 0) ms = 0;
    int32_t frames = static_cast<int16_t>(ms / GetFrameTimeMs(DrawFps.load()));
    return frames < 0 ? 0 : frames;
}

int32_t MsToMoveFrames(int32_t ms) { return std::max(1, MsToFrames(ms)); }

// Splits the field at its first "+". keywords[0] comes from the text before it and keywords[1]
// from the last token after it, since each pass overwrites token. Without a "+", or with nothing
// after it, keywords[1] stays -1.
void ReadEffectKeywords(int32_t source, int32_t width, int32_t keywords[2]) {
    char field[64];
    GetTextField(source, width, field, sizeof field);
    keywords[0] = keywords[1] = -1;
    const char* plus = FindCharSjis(field, '+');
    char first[64];
    size_t n = static_cast<size_t>(plus - field);
    std::memcpy(first, field, n);
    first[n] = '\0';
    keywords[0] = FindEffectKeyword(first);
    if (*plus != '+') return;
    char token[64] = "";
    const char* p = plus + 1;
    // Each pass copies at least one byte, so the walk ends within the field.
    while (true) {
        p = SkipSeparators(p);
        if (*p == '\0') break;
        p = CopyToken(p, token, sizeof token);
    }
    keywords[1] = token[0] ? FindEffectKeyword(token) : -1;
}

namespace {

// A and B of the eased formulas as whole numbers (both products are even).
int64_t EaseNumerator(int32_t easing, int64_t g, int64_t f) {
    // With f = 4, EaseIn gives 1, 3, 6, 10 for g = 1 to 4 and EaseOut gives 4, 7, 9, 10. Both end
    // on the same sum, so LegPosition can use one denominator for either.
    return easing == EaseOut ? g * (2 * f - g + 1) / 2 : g * (g + 1) / 2;
}

// A leg or movement position g frames into f; at g >= f exactly the target.
double LegPosition(int32_t easing, double start, double target, int32_t g, int32_t f) {
    f = std::max(1, f);
    g = std::clamp(g, 0, f);
    // Returning target itself avoids rounding, so the exact comparisons in StepMoveWith and
    // MoveArrived succeed.
    if (g == f) return target;
    if (easing == EaseLinear) return start + (target - start) * g / f;
    double a = static_cast<double>(EaseNumerator(easing, g, f));
    double b = static_cast<double>(EaseNumerator(EaseIn, f, f));
    return start + a * (target - start) / b;
}

bool Reached(double c, double target, int32_t direction, MoveEndTest test) {
    // Direction 0 entering and directions 1 and 2 leaving increase the coordinate; the other
    // combinations decrease it.
    bool increasing = direction == 0 ? test == MoveEntry : test == MoveExit;
    return increasing ? c >= target : c <= target;
}

// Moves one coordinate by one frame, y for direction 2 and x for 0 or 1, and stops it at the
// target: with an increasing end test, a linear step of 5 from 98 toward 100 gives 103, which is
// set back to 100.
void StepMoveWith(SpriteRecord& s, MoveEndTest test, bool downwardTop) {
    const int32_t d = s.moveDirection;
    if (d < 0 || d > 2 || (s.moveEasing != EaseLinear && s.moveEasing != EaseOut && s.moveEasing != EaseIn)) {
        // Nothing would ever move it: a movement with no direction or speed
        // stands on its target at once.
        s.x = s.moveTargetX;
        s.y = s.moveTargetY;
        return;
    }
    double& c = d == 2 ? s.y : s.x;
    const double target = d == 2 ? s.moveTargetY : s.moveTargetX;
    if (s.moveEasing == EaseLinear) {
        // A stale step (0, or pointing away) would never reach the target.
        if (s.moveStep * (target - c) > 0) c += s.moveStep;
        else c = target;
    } else {
        const double start = d == 2 ? s.moveStartY : s.moveStartX;
        c = EasedPosition(s.moveEasing, start, target, s.moveFrame, s.moveFrames);
    }
    bool reached = downwardTop && d == 2 ? c >= target : Reached(c, target, d, test);
    if (reached) c = target;
    // MoveArrived compares both coordinates, so a movement whose other coordinate stayed off its
    // target would never end.
    if (c == target) {
        // A movement moves one coordinate; the other belongs on its target too.
        if (d == 2) s.x = s.moveTargetX;
        else s.y = s.moveTargetY;
    }
}

}  // namespace

double EasedPosition(int32_t easing, double start, double target, int32_t g, int32_t f) {
    return LegPosition(easing == EaseIn ? EaseIn : EaseOut, start, target, g, f);
}

bool MoveArrived(const SpriteRecord& s) {
    return s.alphaFadeActive == 0 && s.x == s.moveTargetX && s.y == s.moveTargetY;
}

void StepMove(SpriteRecord& s, MoveEndTest test) { StepMoveWith(s, test, false); }

void StepMoveDownward(SpriteRecord& s) { StepMoveWith(s, MoveEntry, s.moveSameCharacter == 1); }

// With target equal to position, MoveArrived holds as soon as no fade runs, and direction -1 makes
// a later StepMove leave the sprite in place.
void PutAtRest(SpriteRecord& s) {
    s.moveTargetX = s.x;
    s.moveTargetY = s.y;
    s.moveDirection = -1;
}

// Needs position, target, direction and moveFrames set beforehand. From x 100 to 40 in 20 frames
// the step is -3; a direction outside 0 to 2 leaves moveStep alone.
void SetLinearStep(SpriteRecord& s) {
    s.moveEasing = EaseLinear;
    const int32_t f = std::max(1, s.moveFrames);
    if (s.moveDirection == 2) s.moveStep = (s.moveTargetY - s.y) / f;
    else if (s.moveDirection == 0 || s.moveDirection == 1) s.moveStep = (s.moveTargetX - s.x) / f;
}

// --- sways -------------------------------------------------------------------------

namespace {

// The fields of one axis of the sway block.
struct SwayAxis {
    // These refer into the sprite, so the sway steps write through them for either axis; home is a
    // copy. The x phases are 0 and 1, the y phases 2 and 3.
    double& position;
    double& legStart;
    double& low;
    double& high;
    double home;
    int32_t lowPhase;  // the phase heading for the low end; +1 for the high end
};

SwayAxis AxisOf(SpriteRecord& s, int32_t axis) {
    if (axis == 2) return {s.y, s.swayLegStartY, s.swayLowY, s.swayHighY, s.swayHomeY, 2};
    return {s.x, s.swayLegStartX, s.swayLowX, s.swayHighX, s.swayHomeX, 0};
}

// The sway steps run AdvanceSway in the same call, so the next leg begins at frame 1 and its start
// position is not shown twice.
void EndLeg(SpriteRecord& s, SwayAxis& a, double at) {
    a.legStart = at;
    s.swayLegFrame = 0;
    s.swayLegs += 1;
}

// Adds one leg to the running time and makes home the low end, so the last swing toward low
// settles at home. swayFinal keeps callers from doing this twice.
void BeginFinal(SpriteRecord& s, SwayAxis& a) {
    s.swayFrames += s.swayLegFrames;
    a.low = a.home;
    s.swayFinal = 1;
}

void AdvanceSway(SpriteRecord& s) {
    s.swayLegFrame += 1;
    s.swayElapsed += 1;
}

}  // namespace

bool StepSyncSway(SpriteRecord& s, int32_t axis) {
    // Once the time is up, a sway not yet in its final leg is only extended by one; when that has
    // run out too, the position is set to home and true is returned.
    SwayAxis a = AxisOf(s, axis);
    if (s.swayElapsed >= s.swayFrames) {
        if (s.swayFinal == 0) {
            BeginFinal(s, a);
            return false;
        }
        a.position = a.home;
        AdvanceSway(s);
        return true;
    }
    const bool towardLow = s.swayPhase == a.lowPhase;
    double target = towardLow ? a.low : a.high;
    // A linear leg aims at the centre itself; an eased one aims at the far end and is cut when it
    // crosses the centre.
    if (s.swayEasing == EaseLinear && s.swayToCentre == 1) target = s.swayCentre;
    a.position = LegPosition(s.swayEasing, a.legStart, target, s.swayLegFrame, s.swayLegFrames);
    if (towardLow) {
        if (s.swayToCentre == 1 && a.position <= s.swayCentre) {
            EndLeg(s, a, s.swayCentre);
            s.swayToCentre = 0;
        } else if (s.swayToCentre == 0 && a.position <= a.low && s.swayFinal == 0) {
            EndLeg(s, a, a.low);
            s.swayPhase = a.lowPhase + 1;
            s.swayToCentre = 1;
        }
    } else {
        if (s.swayToCentre == 1 && a.position >= s.swayCentre) {
            EndLeg(s, a, s.swayCentre);
            s.swayToCentre = 0;
        } else if (s.swayToCentre == 0 && a.position >= a.high) {
            EndLeg(s, a, a.high);
            s.swayPhase = a.lowPhase;
            s.swayToCentre = 1;
        }
    }
    // Whole-number division: a swayRepeat of 2 is met when the sixth leg ends.
    if (s.swayFinal == 0 && s.swayRepeat == s.swayLegs / 3) BeginFinal(s, a);
    AdvanceSway(s);
    return false;
}

// Works like StepSyncSway without the centre stop, so a swayRepeat of 2 is met after the fourth
// leg. Clearing swayNoSync at the end stops UpdateCharSway from calling it.
void StepUnsyncSway(SpriteRecord& s, int32_t axis) {
    SwayAxis a = AxisOf(s, axis);
    if (s.swayElapsed >= s.swayFrames) {
        if (s.swayFinal == 0) {
            BeginFinal(s, a);
            return;
        }
        s.swayNoSync = 0;
        a.position = a.home;
        AdvanceSway(s);
        return;
    }
    const bool towardLow = s.swayPhase == a.lowPhase;
    a.position = LegPosition(s.swayEasing, a.legStart, towardLow ? a.low : a.high, s.swayLegFrame, s.swayLegFrames);
    if (towardLow && a.position <= a.low) {
        if (s.swayFinal == 0) {
            EndLeg(s, a, a.low);
            s.swayPhase = a.lowPhase + 1;
        } else {
            // In the final leg low is home; holding here without starting a new leg keeps the
            // sprite there until the time runs out.
            a.position = a.low;
        }
    } else if (!towardLow && a.position >= a.high) {
        EndLeg(s, a, a.high);
        s.swayPhase = a.lowPhase;
    }
    if (s.swayFinal == 0 && s.swayRepeat == s.swayLegs / 2) BeginFinal(s, a);
    AdvanceSway(s);
}

// --- the tweens -----------------------------------------------------------------

static bool AnyMoveActive() { return Sprites[2].moveActive == 1 || Sprites[3].moveActive == 1; }

// Arrival is tested before stepping, so moveActive drops on the call after the one that reached
// the target.
void UpdateSpriteMove() {
    if (!AnyMoveActive()) return;
    for (int32_t i = 2; i <= 3; ++i) {
        SpriteRecord& s = Sprites[i];
        if (s.moveActive != 1 || s.moveUpdater != 0) continue;
        if (MoveArrived(s)) s.moveActive = 0;
        else StepMove(s, MoveEntry);
        s.moveFrame += 1;
    }
}

void UpdateCharMove() {
    if (!AnyMoveActive()) return;
    for (int32_t i = 2; i <= 3; ++i) {
        SpriteRecord& s = Sprites[i];
        if (s.moveActive != 1 || s.moveUpdater != 1) continue;
        if (MoveArrived(s)) {
            s.moveActive = 0;
            // Only another leaving picture is waited for: one coming in at
            // the same time has nothing to do with this removal.
            bool leaving = false;
            for (int32_t j = 2; j <= 3; ++j)
                if (Sprites[j].moveActive == 1 && Sprites[j].moveUpdater == 1) leaving = true;
            if (leaving) {
                s.moveFrame += 1;
                continue;
            }
            // Only a sprite whose own removal has arrived: one that a show
            // has taken over since is no longer leaving.
            for (int32_t j = 2; j <= 3; ++j) {
                if (Sprites[j].moveUpdater != 1 || Sprites[j].moveActive != 0 || !MoveArrived(Sprites[j])) continue;
                ClearSprite(j);
                S.charImage[j - 2][0] = '\0';
            }
            return;
        }
        StepMove(s, MoveExit);
        s.moveFrame += 1;
    }
}

// Axis 1 is x and 2 is y, as in AxisOf; sways without swayNoSync are left alone here.
static void UpdateCharSway(int32_t axis) {
    for (int32_t i = 2; i <= 3; ++i) {
        SpriteRecord& s = Sprites[i];
        if (s.swayNoSync == 1 && s.swayAxis == axis) StepUnsyncSway(s, axis);
    }
}

void UpdateCharSwayX() { UpdateCharSway(1); }
void UpdateCharSwayY() { UpdateCharSway(2); }
