// Effects on the whole scene and the sound: the scene fades, the flash, the
// quake, the music and the sound effects.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/motion.h"
#include "scenario/opcodes.h"
#include "scenario/screen_effects.h"
#include "scenario/screen_helpers.h"

static ScenarioStateRecord& S = ScenarioState;

constexpr int32_t kFlashSprite = 1000;
constexpr int32_t kSceneFadeSlot = 11;
// Sprites 0 to 4 shake, among them the characters on 2 and 3 and the event picture on 4.
constexpr int32_t kQuakeLastSprite = 4;

void ColorOfCode(int32_t code, int32_t* red, int32_t* green, int32_t* blue) {
    *red = (code & 4) ? 255 : 0;
    *green = (code & 2) ? 255 : 0;
    *blue = (code & 1) ? 255 : 0;
}

int32_t FadeGradient(int32_t keyword) {
    switch (keyword) {
        case KwUp: return 1;
        case KwDown: return 2;
        case KwLeft: return 3;
        case KwRight: return 4;
        default: return 0;
    }
}

// A negative time counts as 0. Only a fade-in is held to 60 frames a second, so above that rate
// the same time can give a fade-out more frames than a fade-in.
int32_t SceneFadeFrames(int32_t ms, bool fadeIn) {
    if (ms == 1) return 1;
    if (ms < 0) ms = 0;
    int32_t fps = DrawFps.load();
    if (fadeIn && fps > 60) fps = 60;
    return static_cast<int16_t>(ms / GetFrameTimeMs(fps));
}

namespace {

// Both fades begin with a 24-byte keyword field, so their numbers start at pc + 24.
int32_t ReadGradient() {
    char direction[32];
    GetTextField(S.pc, 24, direction, sizeof direction);
    return FadeGradient(FindEffectKeyword(direction));
}

// ScrFlash and ScrQuake ask this before they touch any state, so a skipped effect paints nothing,
// moves nothing and starts no wait.
bool EffectsSkipped() { return S.messageMode == MsgSkip || SettingsBlock.effectsOn == 0; }

}  // namespace

void ScrFadeOut() {
    S.fadeActive = 1;
    FadeState.drawSlot = kSceneFadeSlot;
    const int32_t gradient = ReadGradient();
    // The operand is a colour code and the stored type is one more: operand 4 is kept as type 5,
    // and ColorOfCode(5 - 1) gives 255, 0, 0. ScrFadeIn has no colour operand and reads this
    // field, so it must outlast the fade-out.
    S.fadeType = GetShort(S.pc + 24) + 1;
    const int32_t frames = SceneFadeFrames(GetShort(S.pc + 26), false);
    if (S.fadeType == 1) {
        FadeOutBlack(frames, gradient, 0);
    } else if (S.fadeType == 8) {
        FadeOutWhite(frames, gradient, 0);
    } else if (S.fadeType >= 2 && S.fadeType <= 7) {
        int32_t r, g, b;
        ColorOfCode(S.fadeType - 1, &r, &g, &b);
        // The zero-frame fade puts the colour in place at level 0; the timed one then runs from
        // there to 255.
        StartFade(0, gradient, 0, 0, r, g, b);
        StartFade(frames, gradient, 0, 255, r, g, b);
    }
    // Set once more after the fade calls, so slot 11 stands whatever they leave in it.
    FadeState.drawSlot = kSceneFadeSlot;
    S.tintKind = S.fadeType;
}

void ScrFadeIn() {
    S.fadeActive = 0;
    FadeState.drawSlot = kSceneFadeSlot;
    const int32_t gradient = ReadGradient();
    const int32_t frames = SceneFadeFrames(GetShort(S.pc + 24), true);
    // The type is the one ScrFadeOut left, so the scene returns from the same colour. A type
    // outside 1 to 8 starts no fade, though fadeActive and tintKind are still cleared.
    if (S.fadeType == 1) {
        FadeInBlack(frames, gradient, 0);
    } else if (S.fadeType == 8) {
        FadeInWhite(frames, gradient, 0);
    } else if (S.fadeType >= 2 && S.fadeType <= 7) {
        int32_t r, g, b;
        ColorOfCode(S.fadeType - 1, &r, &g, &b);
        StartFade(0, gradient, 0, 255, r, g, b);
        StartFade(frames, gradient, 0, 0, r, g, b);
    }
    FadeState.drawSlot = kSceneFadeSlot;
    S.tintKind = 0;
}

// Only arms the wait; WaitFade ends it once the fade is no longer busy. The fade opcodes arm none
// themselves, so the script can run on during a fade until it reaches this one.
void ScrFadeWait() {
    S.waitActive = 1;
    S.waitKind = WaitKindFade;
}

void WaitFade() {
    if (FadeState.busy == 0) S.waitActive = 0;
}

void ScrFlash() {
    if (EffectsSkipped()) return;
    const int32_t code = GetShort(S.pc);
    // A code outside 0 to 7 paints no rectangle, but the wait below is still armed.
    if (code >= 0 && code <= 7) {
        int32_t r, g, b;
        ColorOfCode(code, &r, &g, &b);
        SetRectSprite(kFlashSprite, 0, 0, 800, 600, 255, r, g, b);
    }
    S.flashFrames = MsToFrames(GetShort(S.pc + 2));
    S.flashFrame = 0;
    S.waitActive = 1;
    S.waitKind = WaitKindFlash;
}

void WaitFlash() {
    S.flashFrame += 1;
    S.effectBusy = 1;
    // With flashFrames 10 the sprite toggles on calls 4 and 8, and call 11 clears it and ends the
    // wait; with 0 the first call does.
    if (S.flashFrame > S.flashFrames) {
        S.effectBusy = 0;
        S.waitActive = 0;
        ClearSprite(kFlashSprite);
        return;
    }
    if (S.flashFrame % 4 == 0) Sprites[kFlashSprite].visible = Sprites[kFlashSprite].visible ? 0 : 1;
}

// --- the quake ---------------------------------------------------------------------

void ScrQuake() {
    if (EffectsSkipped()) return;
    S.quakeDx = GetShort(S.pc);
    S.quakeDy = GetShort(S.pc + 2);
    S.quakeFrames = static_cast<int16_t>(MsToFrames(GetShort(S.pc + 4)));
    S.quakePeriod = GetShort(S.pc + 6);
    S.quakeFrame = 0;
    for (int32_t i = 0; i <= kQuakeLastSprite; ++i) {
        SpriteRecord& s = Sprites[i];
        // The quake keeps its legs in the fields an unsynchronised sway uses:
        // a character still swaying is put home and its sway ended first.
        if ((i == 2 || i == 3) && s.swayNoSync == 1) {
            s.x = s.swayHomeX;
            s.y = s.swayHomeY;
            s.swayNoSync = 0;
        }
        // Must follow the return home above: the position read here becomes the centre of the
        // swing and the place WaitQuake restores at the end.
        s.quakeHomeX = s.swayHomeX = s.swayLegStartX = s.x;
        s.quakeHomeY = s.swayHomeY = s.swayLegStartY = s.y;
        s.swayLowX = s.x - S.quakeDx;
        s.swayHighX = s.x + S.quakeDx;
        s.swayLowY = s.y - S.quakeDy;
        s.swayHighY = s.y + S.quakeDy;
        s.swayFrames = S.quakeFrames;
        s.swayRepeat = S.quakePeriod;
        // No swings (or a negative count) has no leg length to divide by.
        const int32_t legs = 4 * static_cast<int32_t>(S.quakePeriod);
        // 96 frames with 4 swings give 96 / 16 = 6 frames a leg; 10 frames with 4 swings give 0,
        // which falls back to 5.
        const int32_t length = legs > 0 ? s.swayFrames / legs : 0;
        s.swayLegFrames = length > 0 ? length : 5;
        s.quakeLegFrameX = s.quakeLegFrameY = 0;
        s.quakeDirX = s.quakeDirY = 0;
        s.swayToCentre = 0;
        s.swayFinal = 0;
        s.swayLegs = 0;
    }
    S.waitActive = 1;
    S.waitKind = WaitKindQuake;
}

namespace {

// One axis of a quake leg.
struct QuakeAxis {
    // References, so a turn writes straight into the sprite; home, low and high are copies taken
    // anew each frame.
    double& position;
    double& legStart;
    int32_t& legFrame;
    int32_t& dir;
    double home, low, high;
};

// Moves in a straight line from the leg's start to its target. From 100 to a low of 92 in 5
// frames, g = 2 gives 100 - 8 * 2 / 5 = 96.8 and g = 5 gives 92, where QuakeTurn sees the leg as
// ended. The clamp holds the sprite at the target if no turn resets the leg.
double QuakeLeg(const SpriteRecord& s, const QuakeAxis& a) {
    const double target = s.swayToCentre == 1 ? a.home : (a.dir == 0 ? a.low : a.high);
    const int32_t length = std::max(1, s.swayLegFrames);
    const int32_t g = std::clamp(a.legFrame, 0, length);
    return a.legStart + (target - a.legStart) * g / length;
}

// The reversals of one axis; returns true when a leg ended.
bool QuakeTurn(SpriteRecord& s, QuakeAxis& a) {
    // On a single axis the legs run low, home, high, home: reaching an edge flips dir and sets
    // swayToCentre, and reaching home clears swayToCentre but keeps dir, so the next leg goes on
    // to the opposite edge.
    const double x = a.position;
    if (a.dir == 0) {
        if (s.swayToCentre == 1) {
            if (x <= a.home) {
                s.swayToCentre = 0;
                a.legStart = a.home;
                a.legFrame = 0;
                return true;
            }
        } else if (x <= a.low && s.swayFinal == 0) {
            a.dir = 1;
            a.legStart = a.low;
            a.legFrame = 0;
            s.swayToCentre = 1;
            return true;
        }
    } else {
        if (s.swayToCentre == 1) {
            if (x >= a.home) {
                s.swayToCentre = 0;
                a.legStart = a.home;
                a.legFrame = 0;
                return true;
            }
        } else if (x >= a.high) {
            a.dir = 0;
            a.legStart = a.high;
            a.legFrame = 0;
            s.swayToCentre = 1;
            return true;
        }
    }
    return false;
}

}  // namespace

void WaitQuake() {
    S.effectBusy = 1;
    // quakeFrame starts at 0 and is tested with >, so a length of 60 moves the sprites on 61 calls
    // and the next one puts them exactly home.
    if (S.quakeFrame > S.quakeFrames) {
        for (int32_t i = 0; i <= kQuakeLastSprite; ++i) {
            Sprites[i].x = Sprites[i].quakeHomeX;
            Sprites[i].y = Sprites[i].quakeHomeY;
        }
        S.effectBusy = 0;
        S.waitActive = 0;
        return;
    }
    const int32_t n0 = Sprites[0].swayLegs;
    for (int32_t i = 0; i <= kQuakeLastSprite; ++i) {
        SpriteRecord& s = Sprites[i];
        QuakeAxis h{s.x, s.swayLegStartX, s.quakeLegFrameX, s.quakeDirX, s.swayHomeX, s.swayLowX, s.swayHighX};
        QuakeAxis v{s.y, s.swayLegStartY, s.quakeLegFrameY, s.quakeDirY, s.swayHomeY, s.swayLowY, s.swayHighY};
        // Both positions are worked out before either turn is tested, because swayToCentre belongs
        // to the sprite and a turn on x would change the target of y.
        s.x = QuakeLeg(s, h);
        s.y = QuakeLeg(s, v);
        if (S.quakeDx != 0 && QuakeTurn(s, h)) s.swayLegs += 1;
        // n0 is sprite 0's count from before this frame. A y turn counts only while this sprite's
        // count still equals it, so x and y turning together add one leg, not two.
        if (S.quakeDy != 0 && QuakeTurn(s, v) && s.swayLegs == n0) s.swayLegs += 1;
        // The division drops the remainder, so 3 swings reach this at 9 legs. Low then becomes
        // home, and swayFinal keeps QuakeTurn from turning there, so a sprite that comes to the
        // low side rests at home.
        if (s.swayLegs / 3 == s.swayRepeat && s.swayFinal == 0) {
            s.swayFrames += s.swayLegFrames;
            s.swayLowX = s.swayHomeX;
            s.swayLowY = s.swayHomeY;
            s.swayFinal = 1;
        }
        // Runs after a turn has set the leg frame to 0, so the next frame draws step 1 and a leg
        // of 5 takes 5 frames.
        s.quakeLegFrameX += 1;
        s.quakeLegFrameY += 1;
    }
    S.quakeFrame = static_cast<int16_t>(S.quakeFrame + 1);
}

// --- music and sound effects ------------------------------------------------------

void ScrBgmPlay() {
    char name[40];
    GetTextField(S.pc, 32, name, sizeof name);
    char path[sizeof S.bgmName];
    std::snprintf(path, sizeof path, "SOUND/BGM/bgm%s.ogg", name);
    // Asking for the music already recorded lets it play on instead of starting it again.
    if (std::strcmp(path, S.bgmName) == 0) return;
    std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
    // Both names are recorded before the load and stay even if it gives -1.
    std::snprintf(CurrentBgmName, sizeof CurrentBgmName, "%s", path);
    std::snprintf(S.bgmName, sizeof S.bgmName, "%s", path);
    ReleaseSoundSlot(SlotBgm);
    if (LoadBgm(path) != -1) PlayStreamSound(SlotBgm, GetShort(S.pc + 32) != 0 ? 1 : 0);
}

void ScrBgmStop() {
    ReleaseSoundSlot(SlotBgm);
    // Without this, ScrBgmPlay would take a later request for the same music as already playing
    // and return early.
    std::memset(S.bgmName, 0, sizeof S.bgmName);
    std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
}

void ScrSePlay() {
    char name[40];
    GetTextField(S.pc, 32, name, sizeof name);
    char path[64];
    std::snprintf(path, sizeof path, "SOUND/SE/se%s.wav", name);
    // One slot serves all script effects, so a new one cuts off the last; there is no same-name
    // test, and a repeated effect starts afresh.
    ReleaseSoundSlot(SlotScriptSe);
    if (LoadSe(SlotScriptSe, path) != -1) PlaySoundSlot(SlotScriptSe, 0);
}
