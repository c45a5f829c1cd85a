#include "scenario/picture_names.h"

#include "runtime/sprite.h"
#include "scenario/interpreter.h"
#include "scenario/motion.h"

static ScenarioStateRecord& S = ScenarioState;

// These follow what FinishPendingEvent, FinishPendingBackground and the
// removal's tween do at the end of the change.

const char* BgNameAtEnd() { return S.bgMoveUnsynced == 1 && S.bgSprite == 1 ? S.bgIncoming : S.bgName; }

const char* EventNameAtEnd() {
    if (S.eventOutUnsynced == 1) return "";
    return S.eventInUnsynced == 1 && S.eventSprite == 5 ? S.eventIncoming : S.eventName;
}

bool CharacterLeaving(int32_t k) {
    if (k != 0 && k != 1) return false;
    const SpriteRecord& s = Sprites[2 + k];
    return s.active != 0 && s.moveUpdater == 1 && (s.moveActive == 1 || MoveArrived(s));
}

const char* CharacterNameAtEnd(int32_t k) { return CharacterLeaving(k) ? "" : S.charImage[k]; }

void ForgetLeavingCharacters() {
    for (int32_t k = 0; k < 2; ++k)
        if (CharacterLeaving(k)) S.charImage[k][0] = '\0';
}

namespace {

bool Shown(int32_t sprite) { return Sprites[sprite].active != 0 && Sprites[sprite].alpha != 0; }

// A show fades its picture in from alpha 0: one without a wait while the
// script and the player go on, a character's with a wait in the frame of its
// opcode, before the wait has begun and kept the player out.
bool ComingIn(int32_t sprite) {
    const SpriteRecord& s = Sprites[sprite];
    if (s.active == 0) return false;
    if (sprite == 4) return S.eventInUnsynced == 1 && S.eventSprite == 4;
    if (s.moveActive == 1 && s.moveUpdater == 0) return true;
    const int32_t shown = S.charClearPending == 1 ? S.charOnNextSprite : S.charOnSprite;
    return S.waitActive == 1 && S.waitKind == WaitKindCharOn && S.charReplacePending == 0 && sprite == shown;
}

}  // namespace

void ForgetHiddenPictures() {
    if (!Shown(4) && !ComingIn(4)) S.eventName[0] = '\0';
    for (int32_t k = 0; k < 2; ++k)
        if (!Shown(2 + k) && !ComingIn(2 + k)) S.charImage[k][0] = '\0';
}
