// The scene's full-screen pictures and the face cut-in: the event picture
// (sprite 4, slot 1; coming in on sprite 5, slot 2), the background (sprite 0,
// slot 0; coming in on sprite 1, slot 2) and the cut-in (sprite 6, slot 3),
// their transitions, waits and the tweens that run them without a wait.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/picture_loader.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/event_picture.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/motion.h"
#include "scenario/opcodes.h"

static ScenarioStateRecord& S = ScenarioState;

namespace {

constexpr uint32_t kPictureFlags = 0x13;
constexpr int32_t kCutIn = 6;
constexpr int32_t kCgPictures = 196;
// The mask pictures the mask transitions name, in keyword order.
constexpr const char* kTransMasks[] = {
    "PICTURE/EVENT/trans_circle_close.bmp", "PICTURE/EVENT/trans_circle_open.bmp", "PICTURE/EVENT/trans_up.bmp",
    "PICTURE/EVENT/trans_down.bmp",         "PICTURE/EVENT/trans_left.bmp",        "PICTURE/EVENT/trans_right.bmp",
};

bool Immediate(int32_t ms) { return ms <= 0 || S.messageMode == MsgSkip || SettingsBlock.effectsOn == 0; }

void WaitForDraw() {
    while (DrawBusy.load() == 1) SleepMs(1);
}

// Cells 0, 1, 4 and 5: a whole 800 x 600 picture of a slot.
void SetPictureCell(int32_t cell) {
    const int32_t slot = cell == 0 ? 0 : (cell == 4 ? 1 : 2);
    SetCellPivot(cell, slot, 0, 0, 800, 600, 400, 300);
}

void Show(int32_t sprite, double x, double y) { SetSprite(sprite, kPictureFlags, 0, 0, x, y, sprite); }

void Copy(char (&to)[256], const char* from) {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from, strnlen(from, sizeof to - 1));
}

// Puts a picture whose tween still runs where its transition ends.
void Finish(SpriteRecord& s) {
    s.x = s.moveTargetX;
    s.y = s.moveTargetY;
    if (s.alphaFadeActive) {
        s.alpha = s.alphaFadeTarget;
        s.alphaFadeActive = 0;
    }
}

void RemoveEvent() {
    std::memset(S.eventName, 0, sizeof S.eventName);
    ClearSprite(4);
}

}  // namespace

void CommitEvent() {
    if (Sprites[5].active) Sprites[4] = Sprites[5];
    ClearSprite(5);
    LoadEventImage(S.eventIncoming, 1);
    SetPictureCell(4);
    Sprites[4].cell = 4;
    Copy(S.eventName, S.eventIncoming);
}

void CommitBackground() {
    if (Sprites[1].active) Sprites[0] = Sprites[1];
    ClearSprite(1);
    LoadBgImage(S.bgIncoming, 0);
    SetPictureCell(0);
    Sprites[0].cell = 0;
    Copy(S.bgName, S.bgIncoming);
}

void FinishPendingEvent() {
    if (S.eventInUnsynced == 1) {
        const int32_t s = S.eventSprite == 5 ? 5 : 4;
        Finish(Sprites[s]);
        if (s == 5) CommitEvent();
        S.eventInUnsynced = 0;
    }
    if (S.eventOutUnsynced == 1) {
        RemoveEvent();
        S.eventOutUnsynced = 0;
    }
}

void FinishPendingBackground() {
    if (S.bgMoveUnsynced != 1) return;
    const int32_t s = S.bgSprite == 1 ? 1 : 0;
    Finish(Sprites[s]);
    if (s == 1) CommitBackground();
    S.bgMoveUnsynced = 0;
}

namespace {

// Both kinds bring their picture in through slot 2: a change that runs
// without a wait is finished before the next change of either kind starts,
// so that no two pictures share slot 2 or sprite 4.
void FinishUnsyncedChanges() {
    FinishPendingEvent();
    FinishPendingBackground();
}

bool Arrived(int32_t sprite) { return MoveArrived(Sprites[sprite]); }

// The showing keywords of the event and background opcodes on sprite s.
// load: what brings the picture into slot 2 when it comes in (nothing for the
// background, which is loaded before).  Returns whether a keyword showed it;
// *noSync is raised by "NOSYNC".
bool ApplyShowKeywords(int32_t s, const int32_t keywords[2], int32_t frames, void (*load)(), bool* noSync) {
    SpriteRecord& sp = Sprites[s];
    const int32_t w = Cells[s].width, h = Cells[s].height;
    bool shown = false;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t k = keywords[i];
        sp.moveActive = 0;
        if (k == KwFade || (k >= KwTransCircleOpen && k <= KwTransRight)) {
            // A mask transition is a crossfade of the new picture over the old.
            if (k != KwFade && s >= 4) CheckEventImage(S.eventIncoming, kTransMasks[k - KwTransCircleOpen], 2);
            if (load) load();
            Show(s, 400, 300);
            sp.alpha = 0;
            StartAlphaFadeIn(frames, s);
            sp.moveEasing = -1;
            shown = true;
        } else if (k == KwLeft || k == KwRight || k == KwDown) {
            if (load) load();
            if (k == KwDown) {
                Show(s, 400, 600 + h);
                sp.moveDirection = 2;
            } else {
                Show(s, k == KwLeft ? -w : 800 + w, 300);
                sp.moveDirection = k == KwLeft ? 0 : 1;
            }
            sp.moveStartX = sp.x;
            sp.moveStartY = sp.y;
            SetLinearStep(sp);
            shown = true;
        } else if (k == KwLine) {
            sp.moveEasing = EaseLinear;
        } else if (k == KwSlow || k == KwFast) {
            sp.moveFrame = 0;
            sp.moveEasing = k == KwSlow ? EaseOut : EaseIn;
        } else if (k == KwNoSync) {
            *noSync = true;
        }
    }
    return shown;
}

void LoadIncomingEvent() { LoadEventImage(S.eventIncoming, 2); }

// One frame of the event picture going out, as the wait and the tween without
// one both run it; true once it is gone, not left off the screen under a name
// that would bring it back.  With no picture shown there is nothing to take
// away.
bool StepEventOut() {
    SpriteRecord& sp = Sprites[4];
    if (!sp.active || MoveArrived(sp)) {
        RemoveEvent();
        return true;
    }
    StepMove(sp, MoveExit);
    sp.moveFrame += 1;
    return false;
}

// One frame of the background coming in; true once it has arrived and an
// incoming picture has taken over sprite 0.
bool StepBackgroundIn() {
    const int32_t s = S.bgSprite == 1 ? 1 : 0;
    if (Arrived(s)) {
        if (s == 1) CommitBackground();
        return true;
    }
    StepMove(Sprites[s], MoveEntry);
    Sprites[s].moveFrame += 1;
    return false;
}

void MarkSeen(int32_t picture, int32_t variant) {
    // Only the gallery's pictures have a word; a variant shift of 16 or more
    // (taken mod 32) falls outside it.
    if (picture < 0 || picture >= kCgPictures) return;
    const int32_t shift = variant & 31;
    if (shift < 16) SettingsBlock.cgSeen[picture] = static_cast<uint16_t>(SettingsBlock.cgSeen[picture] | (1u << shift));
}

}  // namespace

// --- event pictures ---------------------------------------------------------------

void ScrEventOn() {
    char name[16];
    GetTextField(S.pc, 8, name, sizeof name);
    char path[64];
    std::snprintf(path, sizeof path, "PICTURE/EVENT/%s.bmp", name);
    FinishUnsyncedChanges();
    if (std::strcmp(path, S.eventName) == 0) return;
    WaitForDraw();
    int32_t s;
    if (!Sprites[4].active) {
        Copy(S.eventName, path);
        LoadEventImage(path, 1);
        SetPictureCell(4);
        s = 4;
    } else {
        Copy(S.eventIncoming, path);
        SetPictureCell(5);
        s = 5;
    }
    int32_t keywords[2];
    ReadEffectKeywords(S.pc + 8, 24, keywords);
    SpriteRecord& sp = Sprites[s];
    sp.moveTargetX = 400;
    sp.moveTargetY = 300;
    const int32_t ms = GetShort(S.pc + 32);
    MarkSeen(static_cast<uint16_t>(GetShort(S.pc + 34)), GetShort(S.pc + 36));
    S.eventSprite = s;

    bool noSync = false;
    bool shown = false;
    if (!Immediate(ms)) {
        const int32_t frames = MsToMoveFrames(ms);
        sp.moveFrames = frames;
        shown = ApplyShowKeywords(s, keywords, frames, s == 5 ? LoadIncomingEvent : nullptr, &noSync);
    }
    if (!shown) {
        // Nothing would ever show it: the picture stands at its place at once.
        if (s == 5) LoadIncomingEvent();
        Show(s, 400, 300);
        if (s == 5) CommitEvent();
        return;
    }
    if (noSync) {
        S.eventInUnsynced = 1;
        return;
    }
    S.waitActive = 1;
    S.waitKind = WaitKindEventOn;
}

void WaitEventOn() {
    S.effectBusy = 1;
    const int32_t s = S.eventSprite == 5 ? 5 : 4;
    if (Arrived(s)) {
        if (S.eventMaskMark == 1) {
            ClearSprite(s);
            S.eventMaskMark = 0;
        } else if (s == 5) {
            CommitEvent();
        }
        S.effectBusy = 0;
        S.waitActive = 0;
        return;
    }
    StepMove(Sprites[s], MoveEntry);
    Sprites[s].moveFrame += 1;
}

void ScrEventOff() {
    FinishPendingEvent();
    int32_t keywords[2];
    ReadEffectKeywords(S.pc, 24, keywords);
    const int32_t ms = GetShort(S.pc + 24);
    if (Immediate(ms)) {
        RemoveEvent();
        return;
    }
    SpriteRecord& sp = Sprites[4];
    const int32_t frames = MsToMoveFrames(ms);
    sp.moveFrame = 0;
    sp.moveFrames = frames;
    const int32_t w = Cells[4].width, h = Cells[4].height;
    bool noSync = false;
    for (int32_t k : keywords) {
        switch (k) {
            case KwFade:
                StartAlphaFadeOut(frames, 4);
                sp.moveEasing = -1;
                sp.moveTargetX = sp.x;
                sp.moveTargetY = sp.y;
                break;
            case KwLeft:
            case KwRight:
            case KwDown:
                // The coordinate that does not move stays where it is, whatever
                // target an earlier placing left in it.
                if (k == KwDown) {
                    sp.moveDirection = 2;
                    sp.moveTargetY = h / 2 + 600;
                    sp.moveTargetX = sp.x;
                } else {
                    sp.moveDirection = k == KwLeft ? 0 : 1;
                    sp.moveTargetX = k == KwLeft ? -(w / 2) : w / 2 + 800;
                    sp.moveTargetY = sp.y;
                }
                sp.moveStartX = sp.x;
                sp.moveStartY = sp.y;
                SetLinearStep(sp);
                break;
            case KwLine: sp.moveEasing = EaseLinear; break;
            case KwSlow: sp.moveEasing = EaseOut; break;
            case KwFast: sp.moveEasing = EaseIn; break;
            case KwNoSync: noSync = true; break;
            default: break;
        }
    }
    if (noSync) {
        S.eventOutUnsynced = 1;
        return;
    }
    S.waitActive = 1;
    S.waitKind = WaitKindEventOff;
}

void WaitEventOff() {
    S.effectBusy = 1;
    if (StepEventOut()) {
        S.effectBusy = 0;
        S.waitActive = 0;
    }
}

void UpdateCharTweenA() {
    if (S.eventInUnsynced != 1) return;
    const int32_t s = S.eventSprite == 5 ? 5 : 4;
    SpriteRecord& sp = Sprites[s];
    if (MoveArrived(sp)) {
        // As the wait would: an incoming picture takes over sprite 4.
        if (s == 5) CommitEvent();
        S.eventInUnsynced = 0;
        return;
    }
    StepMoveDownward(sp);
    sp.moveFrame += 1;
}

void UpdateCharTweenB() {
    if (S.eventOutUnsynced != 1) return;
    if (StepEventOut()) S.eventOutUnsynced = 0;
}

// --- backgrounds ------------------------------------------------------------------

void ScrBgChange() {
    FinishUnsyncedChanges();
    char name[16];
    GetTextField(S.pc, 8, name, sizeof name);
    int32_t keywords[2];
    ReadEffectKeywords(S.pc + 8, 24, keywords);
    if (char* slash = std::strchr(name, '/')) {
        *slash = '\0';
        keywords[0] = KwFade;
        keywords[1] = -1;
    }
    char path[64];
    std::snprintf(path, sizeof path, "PICTURE/BG/%s.bmp", name);
    if (std::strcmp(path, S.bgName) == 0) return;
    WaitForDraw();
    int32_t s;
    if (!Sprites[0].active) {
        LoadBgImage(path, 0);
        SetPictureCell(0);
        Copy(S.bgName, path);
        s = 0;
    } else {
        LoadBgImage(path, 2);
        SetPictureCell(1);
        Copy(S.bgIncoming, path);
        s = 1;
    }
    S.bgSprite = s;
    SpriteRecord& sp = Sprites[s];
    sp.moveFrame = 0;
    const int32_t ms = GetShort(S.pc + 32);
    bool noSync = false;
    bool shown = false;
    if (!Immediate(ms)) {
        const int32_t frames = MsToMoveFrames(ms);
        sp.moveFrames = frames;
        sp.moveTargetX = 400;
        sp.moveTargetY = 300;
        shown = ApplyShowKeywords(s, keywords, frames, nullptr, &noSync);
    }
    if (!shown) {
        Show(s, 400, 300);
        sp.moveTargetX = 400;
        sp.moveTargetY = 300;
        if (s == 1) CommitBackground();
        return;
    }
    if (noSync) {
        S.bgMoveUnsynced = 1;
        return;
    }
    S.waitActive = 1;
    S.waitKind = WaitKindBgChange;
}

void WaitBgChange() {
    S.effectBusy = 1;
    if (StepBackgroundIn()) {
        S.effectBusy = 0;
        S.waitActive = 0;
    }
}

void UpdateBgMove() {
    if (S.bgMoveUnsynced != 1) return;
    if (StepBackgroundIn()) S.bgMoveUnsynced = 0;
}

// --- the face cut-in -------------------------------------------------------------

namespace {

int32_t CutInSpeed(int32_t source) {
    char field[32];
    GetTextField(source, 24, field, sizeof field);
    const int32_t k = FindEffectKeyword(field);
    // Without a speed the cut-in moves linearly.
    return k == KwSlow ? EaseOut : (k == KwFast ? EaseIn : EaseLinear);
}

void SetCutInSpeed(SpriteRecord& sp, int32_t easing) {
    sp.moveEasing = easing;
    if (easing == EaseLinear) sp.moveStep = (sp.moveTargetX - sp.moveStartX) / sp.moveFrames;
    else sp.moveFrame = 0;
}

// A name that would make the loose path leave the picture directory.
bool SafeCutInName(const char* name) {
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

void ScrCutInOn() {
    char name[16];
    GetTextField(S.pc, 8, name, sizeof name);
    if (!SafeCutInName(name)) return;
    std::snprintf(S.cutInPicture, sizeof S.cutInPicture, "PICTURE/CHAR/ct%s.bmp", name);
    Copy(S.cutInMask, "PICTURE/CHAR/ct0001a.bmp");
    LoadBmpFileMasked(3, S.cutInPicture, S.cutInMask, 800, 0);
    SetCellPivot(kCutIn, 3, 800, 0, 200, 300, 100, 150);
    SpriteRecord& sp = Sprites[kCutIn];
    sp.moveTargetX = 400;
    sp.moveTargetY = 204;
    const int32_t ms = GetShort(S.pc + 32);
    if (Immediate(ms)) {
        Show(kCutIn, 400, 204);
        return;
    }
    sp.moveFrames = MsToMoveFrames(ms);
    sp.moveActive = 0;
    sp.moveStartX = 1000;
    sp.moveStartY = 204;
    sp.moveDirection = 1;  // in from the right: done once x <= 400
    SetCutInSpeed(sp, CutInSpeed(S.pc + 8));
    Show(kCutIn, 1000, 204);
    sp.alpha = 255;
    S.waitActive = 1;
    S.waitKind = WaitKindCutInOn;
}

void WaitCutInOn() {
    S.effectBusy = 1;
    SpriteRecord& sp = Sprites[kCutIn];
    if (MoveArrived(sp)) {
        S.effectBusy = 0;
        S.waitActive = 0;
        return;
    }
    StepMove(sp, MoveEntry);
    sp.moveFrame += 1;
}

void ScrCutInOff() {
    SpriteRecord& sp = Sprites[kCutIn];
    sp.moveTargetX = -(Cells[kCutIn].width / 2);
    sp.moveTargetY = 204;
    const int32_t ms = GetShort(S.pc + 24);
    // A cut-in that is not there (a menu's rebuild drops it) is gone at once.
    if (Immediate(ms) || !sp.active) {
        ClearSprite(kCutIn);
        std::memset(S.cutInPicture, 0, sizeof S.cutInPicture);
        std::memset(S.cutInMask, 0, sizeof S.cutInMask);
        return;
    }
    sp.moveFrames = MsToMoveFrames(ms);
    sp.moveStartX = sp.x;
    sp.moveStartY = sp.y;
    sp.moveDirection = 0;  // out over the left edge: done once x <= -100
    SetCutInSpeed(sp, CutInSpeed(S.pc));
    S.waitActive = 1;
    S.waitKind = WaitKindCutInOff;
}

void WaitCutInOff() {
    S.effectBusy = 1;
    SpriteRecord& sp = Sprites[kCutIn];
    if (MoveArrived(sp)) {
        sp.alpha = 255;
        S.effectBusy = 0;
        S.waitActive = 0;
        return;
    }
    StepMove(sp, MoveExit);
    sp.moveFrame += 1;
}
