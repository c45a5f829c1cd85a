// Character pictures: showing, changing, replacing and removing the two
// characters A (sprite 2, cell 2, the left half of texture slot 3) and B
// (sprite 3, cell 3, the right half), with their transitions and waits.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/picture_loader.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/char_picture.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/motion.h"
#include "scenario/opcodes.h"

// Runs the script commands that bring characters in and take them out, each as a command method
// followed by a wait method. A command reads its operands at S.pc, works out which of the two
// sprites it concerns, and either makes the change at once or prepares a movement or fade and sets
// waitActive and waitKind. The wait method then advances that transition by one frame a call and
// clears waitActive at its end. The state shared between them is the sprite records and the char
// fields of ScenarioState, where an empty charImage entry means that the place is free.
static ScenarioStateRecord& S = ScenarioState;

constexpr uint32_t kCharFlags = 0x13;
// The same number as the pivot row in SetCharCell, half of the cell's 600 rows.
constexpr int32_t kCharY = 300;

// The path doubles as the picture's identity: ScrCharOn compares it whole with charImage, so both
// must be built here.
void CharPicturePath(const char* name, char* out, size_t size) { std::snprintf(out, size, "PICTURE/CHAR/%s.bmp", name); }

// A mask is shared by the pictures whose names agree in their first five characters: "ch01b05"
// gives "ch01ba.bmp". Two groups have a second mask from number 14 on: "ch51113" gives
// "ch511a.bmp", but "ch51115" gives "ch51114a.bmp".
void CharMaskPath(const char* name, char* out, size_t size) {
    size_t n = std::strlen(name);
    if (n >= 3 && std::strncmp(name, "ch5", 3) == 0) {
        const char* last = name + n - 2;
        // A name that does not end in two digits counts as 0 and so takes the ordinary
        // five-character mask.
        int32_t number = (last[0] >= '0' && last[0] <= '9' && last[1] >= '0' && last[1] <= '9')
                             ? (last[0] - '0') * 10 + (last[1] - '0')
                             : 0;
        if (number >= 14 && std::strncmp(name, "ch511", 5) == 0) {
            std::snprintf(out, size, "PICTURE/CHAR/ch51114a.bmp");
            return;
        }
        if (number >= 14 && std::strncmp(name, "ch512", 5) == 0) {
            std::snprintf(out, size, "PICTURE/CHAR/ch51214a.bmp");
            return;
        }
    }
    std::snprintf(out, size, "PICTURE/CHAR/%.5sa.bmp", name);
}

// Takes full paths, not bare names. "PICTURE/CHAR/" is 13 characters long, so 17 compares the
// first four of the name: "ch01a" and "ch01b" are one character, "ch01a" and "ch02a" are two.
bool SameCharacter(const char* a, const char* b) { return std::strncmp(a, b, 17) == 0; }

// Overwrites one half of slot 3: x 0 for sprite 2, x 400 for sprite 3. A sprite still showing that
// half would change with it, which is why a timed replacement puts this call off until the old
// picture has faded.
void LoadCharPicture(int32_t sprite, const char* picture, const char* mask) {
    int32_t p = SearchCharIndex(picture);
    int32_t m = SearchCharIndex(mask);
    // A name outside the index has no row to read: nothing is loaded.
    if (p < 0 || m < 0) return;
    const ArchiveIndexEntry& pe = CharIndex.entries[p];
    const ArchiveIndexEntry& me = CharIndex.entries[m];
    LoadBmpArchiveMasked(3, kCharArchive, kCharArchive, sprite == 2 ? 0 : 400, 0, pe.offset, pe.size, me.offset,
                         me.size);
}

namespace {

int32_t Other(int32_t sprite) { return sprite == 2 ? 3 : 2; }
int32_t CellOf(int32_t sprite) { return sprite; }
int32_t CellWidth(int32_t sprite) { return Cells[CellOf(sprite)].width; }
int32_t CellHeight(int32_t sprite) { return Cells[CellOf(sprite)].height; }
bool StaffRoll() { return S.messageMode == MsgStaffRoll; }
// When this holds, the callers make the whole change in one call and set no wait. A time of 0
// counts, so a command without a duration has no transition.
bool Immediate(int32_t ms) { return ms <= 0 || S.messageMode == MsgSkip || SettingsBlock.effectsOn == 0; }

void SetCharCell(int32_t sprite) { SetCellPivot(CellOf(sprite), 3, sprite == 2 ? 0 : 400, 0, 400, 600, 200, 300); }

void ShowAt(int32_t sprite, double x, double y) { SetSprite(sprite, kCharFlags, 0, 0, x, y, CellOf(sprite)); }

// The mask name may stay, because SetName writes both together and only the picture name is tested
// for a free place.
void EmptyName(int32_t sprite) {
    if (sprite == 2 || sprite == 3) S.charImage[sprite - 2][0] = '\0';
}

// The sprite must be 2 or 3, since it is turned into an index without a check.
void SetName(int32_t sprite, const char* picture, const char* mask) {
    std::snprintf(S.charImage[sprite - 2], sizeof S.charImage[0], "%s", picture);
    std::snprintf(S.charMask[sprite - 2], sizeof S.charMask[0], "%s", mask);
}

// The comparison is exact: a sprite on its way, at 399.5 for instance, does not stand at 400.
bool StandsAt(int32_t sprite, double x, double y) {
    return Sprites[sprite].active && Sprites[sprite].x == x && Sprites[sprite].y == y;
}

// The operands of a show after decoding, with full paths instead of names, so that
// ReplaceCharacter need not read the script again.
struct Operands {
    char picture[64];
    char mask[64];
    int32_t position;
    int32_t keywords[2];
    int32_t ms;
};

// The x a placing keyword stands for; false for the others.
bool PlacingX(int32_t position, int32_t width, double* x) {
    // Left and right follow from the cell width: 400 gives 200 and 800 - 200 = 600. For other
    // keywords x is left as the caller set it.
    switch (position) {
        case PosC: *x = 400; return true;
        case PosL: *x = width / 2; return true;
        case PosR: *x = StaffRoll() ? 722 : 800 - width / 2; return true;
        default: return false;
    }
}

// The place a replacement looks for (X) and the one it places at (X').
bool ReplaceX(int32_t position, double* lookFor, double* placeAt) {
    // The places looked for must equal those a show leaves its sprite at, because StandsAt
    // compares exactly. In staff-roll mode that is 722 on the right, while the replacement's own
    // place is 600.
    switch (position) {
        case PosC: *lookFor = *placeAt = 400; return true;
        case PosL: *lookFor = *placeAt = 200; return true;
        case PosR:
            *lookFor = StaffRoll() ? 722 : 600;
            *placeAt = 600;
            return true;
        default: return false;
    }
}

// Anything but PosC and PosL gives 2, so callers check first that the keyword places. These codes
// are not those of charOffPosition, where left is 0, right 1 and centre 2.
int32_t PositionCode(int32_t position) { return position == PosC ? 0 : (position == PosL ? 1 : 2); }

// A show takes its sprite over from a removal that still runs there without
// a wait, so that the removal's end does not clear the new picture.
void TakeOverSprite(int32_t sprite) {
    Sprites[sprite].moveActive = 0;
    Sprites[sprite].moveUpdater = 0;
}

// Used when both sprites hold other characters: the one standing at the named place gives way. If
// none stands there, nothing changes. With a duration this only starts the fade-out; WaitCharOn
// does the loading and the fade-in.
void ReplaceCharacter(const Operands& op) {
    double lookFor, placeAt;
    if (!ReplaceX(op.position, &lookFor, &placeAt)) return;
    int32_t s = StandsAt(2, lookFor, kCharY) ? 2 : (StandsAt(3, lookFor, kCharY) ? 3 : -1);
    if (s < 0) return;
    TakeOverSprite(s);
    if (Immediate(op.ms)) {
        LoadCharPicture(s, op.picture, op.mask);
        ClearSprite(s);
        ShowAt(s, placeAt, kCharY);
        // Set although nothing moves, because ScrCharOff finds sprite 2 by its moveTargetX.
        Sprites[s].moveTargetX = placeAt;
        Sprites[s].moveTargetY = kCharY;
        SleepMs(25);
        SetName(s, op.picture, op.mask);
        return;
    }
    // The names change now but the texels do not: the old picture is still drawn from that half.
    // WaitCharOn later loads from these names.
    SetName(s, op.picture, op.mask);
    S.charReplaceFrames = MsToMoveFrames(op.ms);
    S.charOnSprite = s;
    StartAlphaFadeOut(S.charReplaceFrames, s);
    // The old picture only fades: whatever movement it last made is over.
    PutAtRest(Sprites[s]);
    S.charPos[s - 2] = PositionCode(op.position);
    // Every replacement fades in; one without a fade keyword fades in where
    // the position puts it (a slide has no defined start).
    S.charReplaceKind = 3;
    S.charReplaceStartX = static_cast<int32_t>(placeAt);
    S.charReplaceStartY = kCharY;
    for (int32_t k : op.keywords) {
        // Example in staff-roll mode, right side: the old picture stands at 722, so with a fade
        // keyword the new one appears at 722, without one at 600.
        if (k == KwFade || k == KwUnderFade) {
            S.charReplaceStartX = static_cast<int32_t>(Sprites[s].x);
            S.charReplaceStartY = static_cast<int32_t>(Sprites[s].y);
        } else if (k == KwLine) {
            S.charReplaceEasing = EaseLinear;
        } else if (k == KwSlow) {
            S.charReplaceEasing = EaseOut;
        } else if (k == KwFast) {
            S.charReplaceEasing = EaseIn;
        }
    }
    // Tells WaitCharOn that the first arrival is only the end of the old picture, not of the wait.
    S.charReplacePending = 1;
    S.waitActive = 1;
    S.waitKind = WaitKindCharOn;
}

}  // namespace

// Picks the sprite by comparing the wanted path with both stored names, loads only when the
// picture differs, then sets target, keywords and wait. Two things steer the rest: whether the
// character was already shown, and whether the other sprite stands at the target.
void ScrCharOn() {
    Operands op;
    char name[16];
    // The operands lie at fixed offsets from S.pc: name at 0 (8 bytes), position at 8 (24),
    // keywords at 32 (24), and the time in milliseconds at 56.
    GetTextField(S.pc, 8, name, sizeof name);
    CharPicturePath(name, op.picture, sizeof op.picture);
    CharMaskPath(name, op.mask, sizeof op.mask);
    char position[32];
    GetTextField(S.pc + 8, 24, position, sizeof position);
    op.position = FindPositionKeyword(position);
    ReadEffectKeywords(S.pc + 32, 24, op.keywords);
    op.ms = GetShort(S.pc + 56);
    if (op.ms < 0) op.ms = 0;

    while (DrawBusy.load() == 1) SleepMs(1);

    // Which sprite shows the picture, and what is loaded.
    const char* a = S.charImage[0];
    const char* b = S.charImage[1];
    // Taken before any SetName, because a and b point into the very buffers it overwrites.
    const bool aEmpty = a[0] == '\0', bEmpty = b[0] == '\0';
    int32_t s;
    bool besideA = false;  // B comes in beside a shown A
    bool emptyA = false;   // A comes in on an empty place
    // 1 means that the character is on a sprite already and moves from where it is; 0 means a new
    // one that needs a starting place.
    int32_t same = 1;
    // With A free, B is still asked first: if it shows this character, B is used again instead of
    // a second copy in A. Only otherwise does the picture go to A.
    if (aEmpty) {
        if (!bEmpty && std::strcmp(b, op.picture) == 0) {
            s = 3;
        } else if (bEmpty || !SameCharacter(b, op.picture)) {
            s = 2;
            same = 0;
            emptyA = true;
            SetName(2, op.picture, op.mask);
            LoadCharPicture(2, op.picture, op.mask);
            SetCharCell(2);
        } else {
            s = 3;
            SetName(3, op.picture, op.mask);
            LoadCharPicture(3, op.picture, op.mask);
        }
    } else if (std::strcmp(a, op.picture) == 0) {
        // Exactly this picture is loaded already, so only its place can change.
        s = 2;
    } else if (SameCharacter(a, op.picture)) {
        // Same character with another picture, say "ch01a" to "ch01b": the half is reloaded at
        // once and the sprite keeps its place as the start of the movement.
        s = 2;
        SetName(2, op.picture, op.mask);
        LoadCharPicture(2, op.picture, op.mask);
    } else if (!bEmpty && std::strcmp(b, op.picture) == 0) {
        s = 3;
    } else if (!bEmpty && SameCharacter(b, op.picture)) {
        s = 3;
        SetName(3, op.picture, op.mask);
        LoadCharPicture(3, op.picture, op.mask);
    } else if (bEmpty) {
        s = 3;
        same = 0;
        besideA = true;
        SetName(3, op.picture, op.mask);
        LoadCharPicture(3, op.picture, op.mask);
        SetCharCell(3);
    } else {
        // Both sprites are taken by other characters. The replacement sets its own wait, so
        // nothing below may run.
        ReplaceCharacter(op);
        return;
    }
    SpriteRecord& sp = Sprites[s];
    sp.moveSameCharacter = same;
    TakeOverSprite(s);

    // Placement.
    S.charOnSprite = s;
    // Read only now, because SetCharCell above is what gives a newcomer's cell its 400 x 600, and
    // PlacingX needs that width.
    const int32_t w = CellWidth(s), h = CellHeight(s);
    double x = 0, y = 0;
    const bool placing = PlacingX(op.position, w, &x);
    if (placing) {
        y = kCharY;
        S.charPos[s - 2] = PositionCode(op.position);
    }
    if (same == 0) {
        sp.moveTargetX = x;
        sp.moveTargetY = y;
    } else {
        // The movement starts where the sprite is now, even in the middle of an earlier one.
        sp.moveStartX = sp.x;
        sp.moveStartY = sp.y;
        if (op.position == PosC) {
            sp.moveTargetX = 400;
            sp.moveTargetY = kCharY;
            // Direction 0 runs to the right, 1 to the left. A sprite already at 400 keeps its old
            // value, as it has no way to go.
            if (sp.moveTargetX > sp.x) sp.moveDirection = 0;
            else if (sp.moveTargetX < sp.x) sp.moveDirection = 1;
        } else if (op.position == PosL) {
            sp.moveTargetX = 200;
            sp.moveTargetY = kCharY;
            sp.moveDirection = 1;
        } else if (op.position == PosR) {
            sp.moveTargetX = StaffRoll() ? 722 : 600;
            sp.moveTargetY = kCharY;
            sp.moveDirection = 0;
        }
    }

    const int32_t o = Other(s);
    if (Immediate(op.ms)) {
        // Whoever stands at the target goes, and its name with it; otherwise a later show would
        // take that sprite for occupied.
        if (StandsAt(o, sp.moveTargetX, sp.moveTargetY)) {
            ClearSprite(o);
            EmptyName(o);
        }
        ShowAt(s, x, y);
        sp.moveTargetX = x;
        sp.moveTargetY = y;
        return;
    }

    sp.moveFrames = MsToMoveFrames(op.ms);
    bool fadeRequested = false;
    bool placed = false;
    // The two entries act in order, and each pass first clears moveActive, so it is still 1
    // afterwards only when the second entry is KwNoSync.
    for (int32_t k : op.keywords) {
        sp.moveActive = 0;
        switch (k) {
            case KwFade:
                ShowAt(s, x, y);
                // Invisible until a fade starts. The fade itself waits for the code after the
                // loop, which knows whether another character must leave first.
                sp.alpha = 0;
                fadeRequested = true;
                placed = true;
                break;
            case KwLeft:
            case KwRight:
            case KwDown:
                // A character already on screen does not jump outside to slide in again.
                if (same) break;
                if (k == KwDown) {
                    // For a height of 600 this is y 1200, well below the 600 rows of the screen.
                    ShowAt(s, x, h + 600);
                    sp.moveDirection = 2;
                } else {
                    // For a width of 400 the slide starts at x -400 or 1200. With the pivot at
                    // 200, both put the whole picture outside the 800 columns.
                    ShowAt(s, k == KwLeft ? -w : w + 800, y);
                    sp.moveDirection = k == KwLeft ? 0 : 1;
                }
                // Copied after ShowAt, so that the start is the place outside the screen and not
                // the sprite's previous one.
                sp.moveStartX = sp.x;
                sp.moveStartY = sp.y;
                SetLinearStep(sp);
                placed = true;
                break;
            case KwLine:
                SetLinearStep(sp);
                break;
            case KwSlow:
                sp.moveFrame = 0;
                sp.moveEasing = EaseOut;
                break;
            case KwFast:
                sp.moveFrame = 0;
                sp.moveEasing = EaseIn;
                break;
            case KwNoSync:
                sp.moveActive = 1;
                // 0 for an entry; ApplyOffKeywords sets 1 for a removal.
                sp.moveUpdater = 0;
                break;
            case KwUnderFade:
                // A character already shown has nothing to fade in, so it moves linearly instead.
                if (same) {
                    SetLinearStep(sp);
                    break;
                }
                ShowAt(s, x, y);
                sp.alpha = 0;
                placed = true;
                if (emptyA) {
                    StartAlphaFadeIn(sp.moveFrames, s);
                } else if (besideA) {
                    // A stands where B is to appear, so the fade is left to the code below, which
                    // fades A out first. With A elsewhere, B can fade in at once.
                    if (Sprites[2].x == sp.moveTargetX) {
                        fadeRequested = true;
                    } else {
                        fadeRequested = false;
                        StartAlphaFadeIn(sp.moveFrames, 3);
                    }
                }
                break;
            default:
                break;
        }
    }
    // A new picture that no keyword placed would never be shown: it stands
    // at its place at once.
    if (same == 0 && !placed) ShowAt(s, x, y);
    // A linear move of the same character takes its own length, not the pace
    // an earlier movement left in the step.
    if (same == 1 && sp.moveEasing == EaseLinear) SetLinearStep(sp);

    const bool inTheWay = StandsAt(o, sp.moveTargetX, sp.moveTargetY);
    if (sp.moveActive == 1) {
        // The tween carries the movement and no wait runs, so nothing is left
        // to fade the other character out first or to start the fade later.
        if (inTheWay) {
            ClearSprite(o);
            EmptyName(o);
        }
        if (fadeRequested) StartAlphaFadeIn(sp.moveFrames, s);
        return;
    }
    if (inTheWay) {
        // The wait follows the leaving character first: charOnSprite names it for now, and
        // charOnNextSprite keeps the newcomer until WaitCharOn changes over.
        S.charClearPending = 1;
        S.charOnNextSprite = s;
        S.charOnSprite = o;
        // About one second whatever the command's own time is: a frame time of 20 ms gives 50
        // frames.
        StartAlphaFadeOut(1000 / GetFrameTimeMs(DrawFps.load()), o);
        PutAtRest(Sprites[o]);
        S.charFadeInPending = 1;
        // Without a requested fade the newcomer fades in while the other fades out. The flag is
        // taken back so that WaitCharOn does not start that fade again.
        if (!fadeRequested) {
            StartAlphaFadeIn(sp.moveFrames, s);
            S.charFadeInPending = 0;
        }
    } else if (fadeRequested) {
        StartAlphaFadeIn(sp.moveFrames, s);
    }
    S.waitActive = 1;
    S.waitKind = WaitKindCharOn;
}

// Each call either steps the sprite named by charOnSprite or, once it has arrived, takes the next
// stage: clear the leaving character and follow the newcomer, load a replacement, or end the wait.
// The first two set up another arrival, so a show that needs them passes here at least twice.
void WaitCharOn() {
    S.effectBusy = 1;
    const int32_t s = S.charOnSprite;
    // The names are indexed with s - 2, so any other number ends the wait instead of reaching
    // outside them.
    if (s != 2 && s != 3) {
        S.effectBusy = 0;
        S.waitActive = 0;
        return;
    }
    SpriteRecord& sp = Sprites[s];
    if (MoveArrived(sp)) {
        if (S.charClearPending == 1) {
            S.charClearPending = 0;
            EmptyName(sp.cell == 2 ? 2 : 3);
            ClearSprite(s);
            S.charOnSprite = S.charOnNextSprite == 2 ? 2 : 3;
            if (S.charFadeInPending == 1) {
                // The newcomer's own moveFrames, from the command's time, not the one-second pace
                // of the fade-out.
                StartAlphaFadeIn(Sprites[S.charOnSprite].moveFrames, S.charOnSprite);
                S.charFadeInPending = 0;
            }
        } else if (S.charReplacePending == 1) {
            // The old picture has finished with this half of the slot, so its texels may be
            // overwritten now.
            LoadCharPicture(s, S.charImage[s - 2], S.charMask[s - 2]);
            ShowAt(s, S.charReplaceStartX, S.charReplaceStartY);
            // Target and start are equal, so the second stage is a fade without movement.
            sp.moveTargetX = S.charReplaceStartX;
            sp.moveTargetY = S.charReplaceStartY;
            sp.moveDirection = -1;
            sp.alpha = 0;
            StartAlphaFadeIn(S.charReplaceFrames, s);
            S.charReplacePending = 0;
        } else {
            // Ends fully opaque, whatever the last fade step left.
            sp.alpha = 255;
            S.effectBusy = 0;
            S.waitActive = 0;
        }
    } else {
        StepMove(sp, MoveEntry);
    }
    // Goes through charOnSprite again and not sp, because the branch above may just have changed
    // over to the newcomer.
    Sprites[S.charOnSprite].moveFrame += 1;
}

// --- removal ----------------------------------------------------------------------

namespace {

// Applies the removal's keywords to one sprite; true when "NOSYNC" was given.
bool ApplyOffKeywords(int32_t sprite, const int32_t keywords[2], int32_t frames) {
    SpriteRecord& sp = Sprites[sprite];
    const int32_t w = CellWidth(sprite), h = CellHeight(sprite);
    sp.moveFrames = frames;
    // Tells a real movement from a mere fade; it decides at the end whether the sprite is put at
    // rest.
    bool noSync = false, slides = false;
    for (int32_t i = 0; i < 2; ++i) {
        switch (keywords[i]) {
            case KwFade: StartAlphaFadeOut(sp.moveFrames, sprite); break;
            case KwLeft:
            case KwRight:
                sp.moveFrame = 0;
                // For a width of 400 the targets are -200 and 1000: with the pivot at 200, the
                // picture has then just left the screen.
                sp.moveTargetX = keywords[i] == KwLeft ? -(w / 2) : w / 2 + 800;
                sp.moveStartX = sp.x;
                sp.moveStartY = sp.y;
                // For a removal 0 is the left side and the movement runs to the left, while an
                // entry with 0 comes from the left. StepMove is told which one it is by MoveExit
                // or MoveEntry.
                sp.moveDirection = keywords[i] == KwLeft ? 0 : 1;
                SetLinearStep(sp);
                slides = true;
                break;
            case KwDown:
                sp.moveFrame = 0;
                // For a height of 600 this is 900, where the picture's top edge is at 600, just
                // below the screen.
                sp.moveTargetY = h / 2 + 600;
                sp.moveStartX = sp.x;
                sp.moveStartY = sp.y;
                sp.moveDirection = 2;
                SetLinearStep(sp);
                slides = true;
                break;
            case KwLine: sp.moveEasing = EaseLinear; break;
            case KwSlow: sp.moveEasing = EaseOut; break;
            case KwFast: sp.moveEasing = EaseIn; break;
            case KwNoSync:
                sp.moveActive = 1;
                // The caller sets no wait after this.
                sp.moveUpdater = 1;
                noSync = true;
                break;
            default: break;
        }
    }
    // A removal that only fades leaves the picture where it stands.
    if (!slides) PutAtRest(sp);
    return noSync;
}

// Forgets the earlier movement before the keywords are applied; -1 stands for no direction until a
// slide sets one.
void ResetForRemoval(int32_t sprite) {
    SpriteRecord& sp = Sprites[sprite];
    sp.moveActive = 0;
    sp.moveStep = 0;
    sp.moveDirection = -1;
    sp.moveSameCharacter = 0;
}

}  // namespace

// Finds the character by its place, then applies the keywords to it, or to both sprites for
// PosAll. Operands from S.pc: position at 0 (24 bytes), keywords at 24 (24), time at 48. When no
// character is found, the sprites stay untouched and no wait is set.
void ScrCharOff() {
    char position[32];
    GetTextField(S.pc, 24, position, sizeof position);
    switch (FindPositionKeyword(position)) {
        case PosC: S.charOffPosition = 2; break;
        case PosL: S.charOffPosition = 0; break;
        case PosR: S.charOffPosition = 1; break;
        case PosLL: S.charOffPosition = 3; break;
        case PosRR: S.charOffPosition = 4; break;
        case PosAll: S.charOffPosition = 5; break;
        // An unknown keyword keeps the code of the previous removal.
        default: break;
    }
    const bool all = S.charOffPosition == 5;
    if (all) {
        ResetForRemoval(2);
        ResetForRemoval(3);
        S.charOffSprite = 2;
    } else {
        int32_t s = -1;
        if (S.charOffPosition >= 0 && S.charOffPosition <= 2) {
            // The places a 400-wide picture gets from PlacingX outside staff-roll mode.
            const double lookFor = S.charOffPosition == 0 ? 200 : (S.charOffPosition == 1 ? 600 : 400);
            if (Sprites[2].moveTargetX == lookFor) s = 2;
            else if (Sprites[3].x == lookFor) s = 3;
        } else if ((S.charOffSprite == 2 || S.charOffSprite == 3) && Sprites[S.charOffSprite].active) {
            // "BU_LL" and "BU_RR" act on the previous removal's character,
            // when there is one.
            s = S.charOffSprite;
        }
        if (s < 0) return;
        ResetForRemoval(s);
        S.charOffSprite = s;
    }
    int32_t keywords[2];
    ReadEffectKeywords(S.pc + 24, 24, keywords);
    int32_t ms = GetShort(S.pc + 48);

    if (Immediate(ms)) {
        if (all) {
            ClearSprite(2);
            ClearSprite(3);
            EmptyName(2);
            EmptyName(3);
        } else {
            ClearSprite(S.charOffSprite);
            EmptyName(S.charOffSprite);
        }
        return;
    }
    const int32_t frames = MsToMoveFrames(ms);
    bool noSync = false;
    if (all) {
        // A sprite with no picture has nothing to take away and must not set
        // the pace of the one that leaves.
        bool on[2] = {Sprites[2].active != 0, Sprites[3].active != 0};
        // ApplyOffKeywords stands before the ||: the other way round, a NOSYNC on the first sprite
        // would keep the keywords from reaching the second.
        for (int32_t i = 0; i < 2; ++i)
            if (on[i]) noSync = ApplyOffKeywords(2 + i, keywords, frames) || noSync;
        if (on[0] && on[1]) {
            int32_t lastSide = -1;
            for (int32_t k : keywords)
                if (k == KwLeft || k == KwRight) lastSide = k;
            double a = Sprites[2].moveStep, b = Sprites[3].moveStep;
            // Both leave at the pace of the faster one. Going right, steps of 20 and 10 both
            // become 20; going left, -10 and -20 both become -20, the smaller number being the
            // faster step.
            double step = lastSide == KwRight ? (a > b ? a : b) : (a < b ? a : b);
            Sprites[2].moveStep = Sprites[3].moveStep = step;
        }
    } else {
        noSync = ApplyOffKeywords(S.charOffSprite, keywords, frames);
    }
    if (noSync) return;
    S.waitActive = 1;
    S.waitKind = WaitKindCharOff;
}

// Code 5 waits for both sprites, any other for charOffSprite alone. The picture names are emptied
// only here, at the end, so until then the characters still count as shown.
void WaitCharOff() {
    S.effectBusy = 1;
    auto done = [] {
        S.effectBusy = 0;
        S.waitActive = 0;
    };
    if (S.charOffPosition != 5) {
        const int32_t s = S.charOffSprite;
        if (s != 2 && s != 3) {
            done();
            return;
        }
        SpriteRecord& sp = Sprites[s];
        if (MoveArrived(sp)) {
            done();
            ClearSprite(s);
            // Looks at what is still shown, for both sprites, so a name whose sprite is already
            // gone is emptied too.
            if (!Sprites[2].active || !Sprites[2].visible) EmptyName(2);
            if (!Sprites[3].active || !Sprites[3].visible) EmptyName(3);
        } else {
            StepMove(sp, MoveExit);
            sp.moveFrame += 1;
        }
        return;
    }
    const bool a = MoveArrived(Sprites[2]), b = MoveArrived(Sprites[3]);
    // With no B on screen, A's arrival alone ends the wait.
    if (a && !Sprites[3].active) {
        EmptyName(2);
        ClearSprite(2);
        done();
    } else if (a && b) {
        EmptyName(2);
        EmptyName(3);
        ClearSprite(2);
        ClearSprite(3);
        done();
    } else {
        // A sprite that has arrived stays put while the other finishes; neither is cleared before
        // both are done.
        if (!a) StepMove(Sprites[2], MoveExit);
        if (!b) StepMove(Sprites[3], MoveExit);
    }
    Sprites[2].moveFrame += 1;
    Sprites[3].moveFrame += 1;
}
