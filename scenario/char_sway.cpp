// Swaying a character picture, or the background, about where it stands.
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/motion.h"
#include "scenario/opcodes.h"
#include "scenario/sjis_text.h"

// Reads a shake opcode's operands into the sway fields of one sprite, then steps that sprite until
// the sway is done. Both opcodes go through StartSway and both waits through SwayWait, differing
// only in the axis: 1 for x, 2 for y. The chosen sprite's number stays in ScenarioState between
// the two, so a wait relies on the start that came before it.
static ScenarioStateRecord& S = ScenarioState;

static void StartSway(int32_t axis) {
    // Returning here sets no wait: while skipping, or with effects off, the script goes straight
    // on and the picture does not move.
    if (S.messageMode == MsgSkip || SettingsBlock.effectsOn == 0) return;
    char position[32];
    GetTextField(S.pc, 24, position, sizeof position);
    const int32_t p = FindPositionKeyword(position);
    if (p == PosC || p == PosL || p == PosR) {
        const double x = p == PosC ? 400 : (p == PosL ? 200 : 600);
        // A character is found by standing exactly at its place, for PosL x 200 and y 300; one
        // standing elsewhere does not match.
        for (int32_t i = 2; i <= 3; ++i)
            if (Sprites[i].x == x && Sprites[i].y == 300) S.swaySprite = i;
    } else if (p == PosAll) {
        S.swaySprite = 0;
    }
    // The number indexes Sprites from here on, so one out of range becomes 0.
    if (S.swaySprite < 0 || S.swaySprite >= kSpriteCount) S.swaySprite = 0;
    const int32_t sprite = S.swaySprite;
    SpriteRecord& s = Sprites[sprite];

    const int16_t extent = GetShort(S.pc + 24);
    s.swayExtent = extent;
    s.swayHomeX = s.x;
    s.swayHomeY = s.y;
    if (axis == 1) {
        // The sway runs extent pixels to either side: from x 400 an extent of 20 gives 380 and
        // 420.
        s.swayLowX = s.x - extent;
        s.swayHighX = s.x + extent;
        s.swayCentre = s.x;
        s.swayLegStartX = s.x;
    } else {
        s.swayLowY = s.y - extent;
        s.swayHighY = s.y + extent;
        s.swayCentre = s.y;
        s.swayLegStartY = s.y;
    }

    char repeat[32];
    GetTextField(S.pc + 26, 24, repeat, sizeof repeat);
    const char* star = FindCharSjis(repeat, '*');
    int32_t swings = *star == '*' ? ParseDecimal(SkipSeparators(star + 1)) : 1;
    // No count, 0 or a negative one is one swing: the legs divide by it.
    s.swayRepeat = swings < 1 ? 1 : swings;
    s.swayFrames = MsToFrames(GetShort(S.pc + 50));
    // Four legs a swing, counted wide: a large count must not overflow.
    const int64_t legFrames = s.swayFrames / (static_cast<int64_t>(s.swayRepeat) * 4);
    // 120 frames and 3 swings give 120 / 12 = 10 frames a leg; 5 frames and 3 swings give 0,
    // raised to 1.
    s.swayLegFrames = legFrames < 1 ? 1 : static_cast<int32_t>(legFrames);

    int32_t keywords[2];
    ReadEffectKeywords(S.pc + 52, 24, keywords);
    for (int32_t k : keywords) {
        if (k == KwLine) s.swayEasing = EaseLinear;
        else if (k == KwSlow) s.swayEasing = EaseOut;
        else if (k == KwFast) s.swayEasing = EaseIn;
        // Only the character tweens run unsynchronised sways: the background
        // keeps none that would make its later sways unsynchronised too.
        else if (k == KwNoSync && (sprite == 2 || sprite == 3)) s.swayNoSync = 1;
        else if (k == KwNoSync) return;
        else if (k == KwLoop) s.swayLoop = 1;
    }
    s.swayToCentre = 0;
    s.swayFinal = 0;
    s.swayLegFrame = 0;
    s.swayElapsed = 0;
    s.swayLegs = 0;
    s.swayPhase = axis == 1 ? 0 : 2;
    s.swayAxis = axis;
    // An unsynchronised sway sets no wait, so the script does not stop for it.
    if (s.swayNoSync != 1) {
        S.waitActive = 1;
        S.waitKind = axis == 1 ? WaitKindCharShakeX : WaitKindCharShakeY;
    }
}

static void SwayWait(int32_t axis) {
    S.effectBusy = 1;
    // The range test stands first so that a bad number ends the wait instead of indexing Sprites.
    if (S.swaySprite < 0 || S.swaySprite >= kSpriteCount || StepSyncSway(Sprites[S.swaySprite], axis)) {
        S.effectBusy = 0;
        S.waitActive = 0;
    }
}

void ScrCharShakeX() { StartSway(1); }
void ScrCharShakeY() { StartSway(2); }
void WaitCharShakeX() { SwayWait(1); }
void WaitCharShakeY() { SwayWait(2); }
