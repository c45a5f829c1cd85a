/*
 * Lets the player edit a family and a given name, reset both or start the game. NameInputInit
 * builds the screen and restores the default names; NameInputMain then runs every frame, handing
 * control to KeyboardControl or MouseControl. Both act on the shared focus, and the later steps
 * edit, trim and draw the names and settle caret, input method and help from what that focus has
 * become. The order of these steps matters, as each reads what the earlier ones left.
 */
#include "screens/name_entry.h"

#include <cstring>

#include "data/index_tables.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/menu_common.h"
#include "screens/sheet_cells.h"

int32_t NameEntryFocus = 0;
// Counted in two-byte characters from the start of the focused name, not in bytes.
int32_t NameEntryCaret = 0;
// While this is 1, the arrow keys, the deletions and the decide key leave the names and the focus
// alone, so those keys can serve the composition.
int32_t NameEntryComposing = 0;
// Set to 1 to have the next NameInputMain put the caret at the end of the focused name; it is
// cleared there.
int32_t NameEntryCommitted = 0;

int32_t NameKeyboardMode = 0;
// 0 closes the input method at the end of the frame; fields set it to 1, buttons to 0.
int32_t NameImeKeep = 0;
// 0 makes KeyboardControl enter the focused field afresh: caret to the end, input method opened,
// help anchored.
int32_t NameFieldEntered = 0;
static uint32_t NameBlinkStart = 0, NameBlinkNow = 0;
// The focus after the last mouse-controlled frame, so that a button sounds only when the pointer
// arrives on it.
static int32_t NameHoverPrev = 0;
// The focus at the end of the last frame, which delays the popup help by a frame after a change.
static int32_t NameFocusPrev = 0;
int32_t NameMouseX = 0, NameMouseY = 0;

// The name entry's selection is the focus: a field or a button.
static constexpr MenuCursor kNameCursor{NameKeyboardMode, NameMouseX, NameMouseY, NameEntryFocus, NameFocusPrev};

// The names every visit starts with (Shift-JIS).
static const char kDefaultFamilyName[] = "\x90\xAF\x8B\x7B";        // 星宮
static const char kDefaultGivenName[] = "\x82\xE4\x82\xB8\x82\xCD";  // ゆずは

namespace {

constexpr uint32_t kFlags = 0x13;
// Each lit button picture is a sprite of its own, one above its unlit twin at 4 and 6. The sixteen
// frame lines take sprites 8 to 23, and the caret follows.
constexpr int32_t kResetLit = 5, kStartLit = 7, kCaret = 24;
constexpr int32_t kFieldPopup = 38, kResetPopup = 39, kStartPopup = 40;
constexpr int32_t kFamilyX = 194, kGivenX = 485, kNameY = 293;

struct Point {
    int32_t x, y;
};
// Where the input method shows its composition: the field's first character.
constexpr Point kCompositionForm[2] = {{kFamilyX, kNameY}, {kGivenX, kNameY}};

struct Rect {
    int32_t left, top, right, bottom;  // bounds included
};
constexpr Rect kFamilyField{153, 288, 359, 313};
constexpr Rect kGivenField{441, 288, 647, 313};
constexpr Rect kResetButton{280, 416, 518, 454};
constexpr Rect kStartButton{280, 472, 518, 510};

struct Line {
    int16_t x, y, w, h;
    uint8_t r, g, b;
};
constexpr Line kFrameLines[16] = {
    {153, 290, 1, 29, 170, 150, 110}, {360, 290, 1, 29, 170, 150, 110}, {153, 290, 207, 1, 170, 150, 110},
    {153, 319, 207, 1, 170, 150, 110}, {154, 291, 1, 27, 84, 72, 66},   {359, 291, 1, 27, 84, 72, 66},
    {154, 291, 205, 1, 84, 72, 66},   {154, 318, 205, 1, 84, 72, 66},   {441, 290, 1, 29, 170, 150, 110},
    {649, 290, 1, 29, 170, 150, 110}, {441, 290, 208, 1, 170, 150, 110}, {441, 319, 208, 1, 170, 150, 110},
    {442, 291, 1, 27, 84, 72, 66},    {648, 291, 1, 27, 84, 72, 66},    {442, 291, 206, 1, 84, 72, 66},
    {442, 318, 206, 1, 84, 72, 66},
};

// The outer frames are the ones the name sheet paints its wells inside.
constexpr bool OuterFrameIs(int32_t first, const SheetBox& b) {
    // For the box at 153, 290, sized 208 by 30, the right line must stand at 153 + 208 - 1 = 360
    // and the bottom one at 290 + 30 - 1 = 319.
    const Line* l = &kFrameLines[first];
    return l[0].x == b.x && l[0].y == b.y && l[0].h == b.h - 1 && l[1].x == b.x + b.w - 1 && l[2].w == b.w - 1 &&
           l[3].y == b.y + b.h - 1;
}
// Moving a frame here without the sheet's box, or the other way round, stops the build.
static_assert(OuterFrameIs(0, kNameFieldFrames[0]) && OuterFrameIs(8, kNameFieldFrames[1]));

bool Inside(const Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Counts every character as two bytes: the default given name has 6 bytes, so 3 characters. An odd
// last byte is not counted.
int32_t Chars(const char* name) { return static_cast<int32_t>(strnlen(name, 256) / 2); }

// The field is zeroed first, as the copy brings no terminator; the text must therefore be shorter
// than 256 bytes.
void SetName(char (&field)[256], const char* text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, std::strlen(text));
}

void RestoreDefaultNames() {
    SetName(FamilyName, kDefaultFamilyName);
    SetName(GivenName, kDefaultGivenName);
}

// Takes 0 for the family and 1 for the given name. Callers also pass the focus value directly, so
// FocusFamily and FocusGiven must keep these two values.
void PlaceComposition(int32_t field) {
    PlatformImeSetCompositionWindow(kCompositionForm[field].x, kCompositionForm[field].y);
}

void LoadEntry(const ArchiveIndex& index, const char* archive, int32_t entry, int32_t slot, bool at) {
    if (!index.entries || entry >= index.count) return;
    const ArchiveIndexEntry& e = index.entries[entry];
    if (at) LoadBmpArchiveAt(slot, archive, 0, 0, e.offset, e.size);
    else LoadBmpArchive(slot, archive, e.offset, e.size);
}

void LoadNameSheet() {
    if (!SheetIndex.entries || SheetName >= SheetIndex.count) return;
    const ArchiveIndexEntry& p = SheetIndex.entries[SheetName];
    const ArchiveIndexEntry& m = SheetIndex.entries[SheetNameMask];
    LoadBmpArchiveMasked(1, kSheetArchive, kSheetArchive, 0, 0, p.offset, p.size, m.offset, m.size);
}

void Start() {
    // Both names must hold something; otherwise only the refusal sounds and the screen stays.
    if (!FamilyName[0] || !GivenName[0]) {
        PlaySoundSlot(SlotSeRefuse, 0);
        return;
    }
    // The dialog gets the running state, not the Init one, which would put the default names back
    // over the typed ones.
    DialogReturnState = StateNameInput;
    GameState = StateConfirmInit;
    ConfirmKind = DialogStartGame;
    PlaySoundSlot(SlotSeDecide, 0);
}

// Removes the two bytes at byte offset `at` of the focused name.
void DeleteCharAt(char (&field)[256], int32_t at) {
    size_t len = strnlen(field, sizeof field);
    // Refuses an offset without a whole character behind it: in a 6-byte name 4 removes the last
    // character, while 6, the caret at the end, removes nothing.
    if (at < 0 || static_cast<size_t>(at) + 2 > len) return;
    char rebuilt[256] = {};
    std::memcpy(rebuilt, field, static_cast<size_t>(at));
    // Closes the gap: removing at 2 from 6 bytes keeps bytes 0, 1, 4 and 5. The zeroed buffer ends
    // the shorter name.
    std::memcpy(rebuilt + at, field + at + 2, len - at - 2);
    std::memcpy(field, rebuilt, sizeof field);
}

// Zeroes everything from the limit on, which also leaves the name terminated.
void CutToLimit(char (&field)[256]) { std::memset(field + kNameMaxBytes, 0, sizeof field - kNameMaxBytes); }

// The caret goes to the end of the name, wherever in the field the click fell.
void ClickField(int32_t focus, int32_t len) {
    NameEntryFocus = focus;
    NameEntryCaret = len;
    Sprites[kCaret].visible = 1;
    PlaySoundSlot(SlotSeScroll, 0);
    ImeOpen();
    PlaceComposition(focus);
}

// Runs each frame while the keys have control. A field is set up once on entry, while the buttons
// are lit anew each time because NameInputMain hides them first. The decide key leads from the
// family name to the given name and on to Reset.
void KeyboardControl(int32_t lenF, int32_t lenG, bool decide) {
    switch (NameEntryFocus) {
        case FocusFamily:
            if (NameFieldEntered == 0) {
                NameFieldEntered = 1;
                NameEntryCaret = lenF;
                ImeOpen();
                PopupAnchorX = 153;
                PopupAnchorY = 290;
            }
            if (decide) {
                // The given name is then entered properly on the next frame, with its caret at the
                // end.
                NameFieldEntered = 0;
                NameEntryFocus = FocusGiven;
            }
            NameImeKeep = 1;
            break;
        case FocusGiven:
            if (NameFieldEntered == 0) {
                NameFieldEntered = 1;
                NameEntryCaret = lenG;
                ImeOpen();
                PopupAnchorX = 441;
                PopupAnchorY = 290;
            }
            if (decide) NameEntryFocus = FocusReset;
            // Still 1 on the frame that moves on to Reset; the Reset case clears it one frame
            // later, and the input method closes then.
            NameImeKeep = 1;
            break;
        case FocusReset:
            Sprites[kResetLit].visible = 1;
            if (decide) {
                RestoreDefaultNames();
                PlaySoundSlot(SlotSeDecide, 0);
            }
            PopupAnchorX = Sprites[kResetLit].x;
            PopupAnchorY = Sprites[kResetLit].y;
            NameImeKeep = 0;
            break;
        case FocusStart:
            Sprites[kStartLit].visible = 1;
            if (decide) Start();
            PopupAnchorX = Sprites[kStartLit].x;
            PopupAnchorY = Sprites[kStartLit].y;
            NameImeKeep = 0;
            break;
        default:
            break;
    }
    // The place is renewed every frame, so the mouse takes over only when both coordinates change
    // between one frame and the next.
    RememberPointer(kNameCursor);
}

// A button takes the focus as soon as the pointer is over it, a field only when clicked.
void MouseControl(int32_t lenF, int32_t lenG) {
    int32_t x = MouseState.x, y = MouseState.y;
    bool click = MouseState.pressed[0] != 0;
    if (Inside(kGivenField, x, y)) {
        if (click) ClickField(FocusGiven, lenG);
        NameImeKeep = 1;
    } else if (Inside(kFamilyField, x, y)) {
        if (click) ClickField(FocusFamily, lenF);
        NameImeKeep = 1;
    } else if (Inside(kResetButton, x, y)) {
        Sprites[kResetLit].visible = 1;
        NameEntryFocus = FocusReset;
        if (NameHoverPrev != FocusReset) PlaySoundSlot(SlotSeCursor, 0);
        if (click) {
            RestoreDefaultNames();
            PlaySoundSlot(SlotSeDecide, 0);
        }
        NameImeKeep = 0;
    } else if (Inside(kStartButton, x, y)) {
        Sprites[kStartLit].visible = 1;
        NameEntryFocus = FocusStart;
        if (NameHoverPrev != FocusStart) PlaySoundSlot(SlotSeCursor, 0);
        if (click) Start();
        NameImeKeep = 0;
    } else if (NameImeKeep == 0) {
        // Off every item a button loses the focus, but a clicked field keeps it, as NameImeKeep is
        // still 1, and typing can go on.
        NameEntryFocus = FocusNone;
    }
    NameHoverPrev = NameEntryFocus;
}

void PlaceCaret() {
    // A character is 24 pixels wide, like the name's text: caret 3 of the given name stands at 485
    // + 72 = 557.
    if (NameEntryFocus == FocusFamily) Sprites[kCaret].x = kFamilyX + 24 * NameEntryCaret;
    else if (NameEntryFocus == FocusGiven) Sprites[kCaret].x = kGivenX + 24 * NameEntryCaret;
}

}  // namespace

// Must run before NameInputMain, which expects its sprites and cells. Every visit starts over with
// the default names and the family field focused under keyboard control.
void NameInputInit() {
    ClearScreenCells();
    ClearScreenSprites();
    LoadEntry(TitleIndex, kTitleArchive, TitleNameEntry, 0, true);
    LoadNameSheet();
    LoadEntry(SheetIndex, kSheetArchive, SheetBackdrop, 2, false);
    for (const SheetCell& c : kNameEntryCells) SetCell(c.cell, c.slot, c.x, c.y, c.w, c.h);
    SetSprite(0, kFlags, 0, 0, 0, 0, 191);
    SetSprite(1, kFlags, 0, 0, 228, 0, 0);
    SetSprite(2, kFlags, 0, 0, 10, 16, 80);
    SetSprite(3, kFlags, 0, 0, kNamePanel.x, kNamePanel.y, kNamePanel.cell);
    SetSprite(4, kFlags, 0, 0, 280, 416, 81);
    SetSprite(kResetLit, kFlags, 0, 0, 280, 416, 82);
    SetSprite(6, kFlags, 0, 0, 280, 472, 83);
    SetSprite(kStartLit, kFlags, 0, 0, 280, 472, 84);
    Sprites[kResetLit].visible = 0;
    Sprites[kStartLit].visible = 0;

    for (int32_t i = 0; i < 16; ++i) {
        const Line& l = kFrameLines[i];
        SetRectSprite(8 + i, l.x, l.y, l.w, l.h, 255, l.r, l.g, l.b);
    }
    // The position is provisional and the caret hidden; the first frame enters the family field
    // and places it.
    SetRectSprite(kCaret, kFamilyX + 24 * NameEntryCaret, kNameY, 2, 24, 255, 0, 0, 0);
    Sprites[kCaret].visible = 0;

    RestoreDefaultNames();

    NameBlinkStart = TimeGetTime();
    GameState = StateNameInput;
    FadeInBlack(HalfSecondFrames(), 0, 0);

    NameEntryFocus = FocusFamily;
    NameEntryCommitted = 0;
    NameKeyboardMode = 1;
    // The first frame must find keyboard control still on and the family
    // field not yet entered, so that it enters it.
    RememberPointer(kNameCursor);
    NameFieldEntered = 0;
}

void NameInputMain() {
    // 1.
    int32_t lenF = Chars(FamilyName);
    int32_t lenG = Chars(GivenName);
    bool composing = NameEntryComposing == 1;

    // 2.
    Sprites[kResetLit].visible = 0;
    Sprites[kStartLit].visible = 0;
    if (NameEntryFocus == FocusFamily || NameEntryFocus == FocusGiven) PlaceComposition(NameEntryFocus);

    // 3.
    if (PointerMovedOff(kNameCursor)) NameKeyboardMode = 0;

    // 4. Left and Right move the caret, across from one field to the other.
    if (KeyboardState.pressed[DIK_LEFT]) {
        NameKeyboardMode = 1;
        // During a composition the key still switches to keyboard control but leaves the caret
        // where it is.
        if (!composing && (NameEntryFocus == FocusFamily || NameEntryFocus == FocusGiven)) {
            --NameEntryCaret;
            if (NameEntryFocus == FocusFamily && NameEntryCaret < 0) {
                NameEntryCaret = 0;
            } else if (NameEntryFocus == FocusGiven && NameEntryCaret < 0) {
                // Left at the start of the given name crosses to the end of the family name.
                NameEntryFocus = FocusFamily;
                NameEntryCaret = lenF;
                NameFieldEntered = 1;
                PlaySoundSlot(SlotSeCursor, 0);
                PlaceComposition(0);
            }
        }
    } else if (KeyboardState.pressed[DIK_RIGHT]) {
        NameKeyboardMode = 1;
        if (!composing && (NameEntryFocus == FocusFamily || NameEntryFocus == FocusGiven)) {
            ++NameEntryCaret;
            if (NameEntryFocus == FocusFamily && NameEntryCaret > lenF) {
                // With a family name of 2 characters, Right at caret 2 gives 3, past the end, and
                // crosses to the start of the given name.
                NameEntryFocus = FocusGiven;
                NameEntryCaret = 0;
                // Marks the field as already entered; otherwise KeyboardControl would move the
                // caret from 0 to the end of the name.
                NameFieldEntered = 1;
                PlaySoundSlot(SlotSeCursor, 0);
                PlaceComposition(1);
            } else if (NameEntryFocus == FocusGiven && NameEntryCaret > lenG) {
                NameEntryCaret = lenG;
            }
        }
    }

    // 5. Up and Down step through the items.
    if (!composing && (KeyboardState.pressed[DIK_UP] || KeyboardState.pressed[DIK_DOWN])) {
        // The steps stop at the first and last item instead of wrapping.
        if (KeyboardState.pressed[DIK_UP]) NameEntryFocus = NameEntryFocus - 1 < FocusFamily ? FocusFamily : NameEntryFocus - 1;
        else NameEntryFocus = NameEntryFocus + 1 > FocusStart ? FocusStart : NameEntryFocus + 1;
        // A field reached this way is entered afresh. Up on the family name, which stays there,
        // therefore also sends its caret to the end.
        NameFieldEntered = 0;
        NameKeyboardMode = 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }

    // 6, 7.
    if (NameKeyboardMode == 1) KeyboardControl(lenF, lenG, DecideKeyPressed() && !composing);
    else MouseControl(lenF, lenG);

    // 9. Backspace and Delete in the focused field.
    if (!composing && (NameEntryFocus == FocusFamily || NameEntryFocus == FocusGiven)) {
        char (&field)[256] = NameEntryFocus == FocusFamily ? FamilyName : GivenName;
        if (KeyboardState.pressed[DIK_BACK]) {
            if (NameEntryCaret >= 1) {
                // Backspace removes the character before the caret: at caret 2 that is byte offset
                // 2, and the caret drops to 1.
                DeleteCharAt(field, 2 * (NameEntryCaret - 1));
                --NameEntryCaret;
            }
        } else if (KeyboardState.pressed[DIK_DELETE]) {
            // Delete removes the character after the caret, which stays put; at the end of the
            // name nothing happens.
            DeleteCharAt(field, 2 * NameEntryCaret);
        }
    }

    // 10.
    if (NameEntryFocus == FocusFamily || NameEntryFocus == FocusGiven) PlaceCaret();
    else Sprites[kCaret].visible = 0;

    // 11. Five characters a name; what the input method put beyond goes.
    CutToLimit(FamilyName);
    CutToLimit(GivenName);

    // 12.
    SetTextLayer(3, 653, 24, kFamilyX, kNameY, 255, 255, 255, 255, FamilyName);
    // Both layers are set again every frame, after the trimming, so an overlong name is not drawn.
    SetTextLayer(4, 654, 24, kGivenX, kNameY, 255, 255, 255, 255, GivenName);

    // 13. The caret blinks twice a second; a composition hides it.
    NameBlinkNow = TimeGetTime();
    // The caret toggles once more than 500 ms have passed, so a full on and off cycle takes about
    // a second.
    if (NameBlinkNow - NameBlinkStart > 500) {
        NameBlinkStart = TimeGetTime();
        if (NameEntryFocus == FocusFamily || NameEntryFocus == FocusGiven) Sprites[kCaret].visible ^= 1;
    }
    // Comes after the toggle, which could otherwise show the caret in the middle of a composition.
    if (NameEntryComposing == 1) Sprites[kCaret].visible = 0;

    // 14.
    if (NameImeKeep == 0) ImeClose();

    // 15. Popup help.
    if (NameEntryFocus == FocusNone) {
        PopupHelpState.request = 0;
    } else {
        // On the frame the focus changes the request drops to 0 and returns on the next one, so
        // help for the old item is not carried over.
        PopupHelpState.request = NameEntryFocus == NameFocusPrev ? 1 : 0;
        PopupByKeyboard = NameKeyboardMode == 1 ? 1 : 0;
        // Both name fields share one help text.
        PopupHelpState.index = NameEntryFocus <= FocusGiven ? kFieldPopup : NameEntryFocus == FocusReset ? kResetPopup : kStartPopup;
    }
    NameFocusPrev = NameEntryFocus;

    // 16. After a committed composition the caret stands at the name's end.
    if (NameEntryCommitted == 1) {
        // Counts again instead of using lenF, which predates the trimming: a commit that overfills
        // the name leaves the caret at the trimmed end.
        if (NameEntryFocus == FocusFamily) NameEntryCaret = Chars(FamilyName);
        else if (NameEntryFocus == FocusGiven) NameEntryCaret = Chars(GivenName);
        // Step 10 has already placed the caret for the old position, so it is placed once more.
        PlaceCaret();
        NameEntryCommitted = 0;
    }
}
