// The choice opcode: the automatic save, hiding options by flags and
// variables, the boxes, the backlog record; and the wait that takes the pick
// by keyboard or mouse.
#include "scenario/choice.h"

#include <cstring>

#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/opcodes.h"
#include "scenario/screen_helpers.h"
#include "scenario/sjis_text.h"
#include "scenario/window_focus.h"

// Turns a choice's operands into lists of visible options, draws a normal and a lit box for each,
// and then waits frame by frame for a pick. Hiding an option closes the gap in the lists, so a
// place on the screen and an option number in the script can differ; choiceHiddenMask keeps what
// is needed to get from one to the other. ScrSelect must run first, since WaitSelect works from
// the count, tile width and mask it leaves in ScenarioState. The pick ends up in choiceResult, the
// history and the latest backlog record.
static ScenarioStateRecord& S = ScenarioState;

namespace {

constexpr uint32_t kBoxFlags = 0x13;
constexpr int32_t kChoiceTextBytes = 64;
// The history holds one byte per choice id.
constexpr uint32_t kChoiceIdCount = sizeof(ScenarioStateRecord::choiceHistory);

int32_t LeftSprite(int32_t i) { return kFirstChoiceSprite + i; }
int32_t RightSprite(int32_t i) { return kFirstChoiceSprite + kMaxChoices + i; }
// The middle tiles are packed with tiles as the stride, so drawing, lighting and hiding must all
// use the same width. With 10 tiles, tile 3 of the second box (i = 1) is 27 + 10 + 10 + 3 = 50.
int32_t MiddleSprite(int32_t i, int32_t tiles, int32_t k) {
    return kFirstChoiceSprite + 2 * kMaxChoices + i * tiles + k;
}
int32_t LitLeftSprite(int32_t i) { return kFirstLitChoiceSprite + i; }
int32_t LitRightSprite(int32_t i) { return kFirstLitChoiceSprite + kMaxChoices + i; }
int32_t LitMiddleSprite(int32_t i, int32_t tiles, int32_t k) {
    return kFirstLitChoiceSprite + 2 * kMaxChoices + i * tiles + k;
}

void SetLitBox(int32_t i, int32_t tiles, uint8_t visible) {
    Sprites[LitLeftSprite(i)].visible = visible;
    Sprites[LitRightSprite(i)].visible = visible;
    for (int32_t k = 0; k < tiles; ++k) Sprites[LitMiddleSprite(i, tiles, k)].visible = visible;
}

// Whether a token of the condition list hides its option.
bool TokenHides(const char* token) {
    // The second character gives the kind and the number follows it. The two kinds work in
    // opposite senses: "$F12" hides the option when flag 12 is set, "$V3" when variable 3 is 0.
    if (std::strchr(token, '$')) {
        // A token of one character has nothing at token + 2 to parse.
        if (token[0] == '\0' || token[1] == '\0') return false;
        int32_t n = ParseDecimal(token + 2);
        if (token[1] == 'F') return ScriptFlag(n) != 0;
        if (token[1] == 'V') return ScriptVar(n) == 0;
        return false;
    }
    return std::strcmp(token, "1") == 0;
}

// Removes the option at place `at` of the lists; the later ones move up.
void RemoveOption(int32_t at, int32_t count) {
    for (int32_t k = at; k + 1 < count; ++k) {
        std::memcpy(S.choiceText[k], S.choiceText[k + 1], sizeof S.choiceText[k]);
        S.choiceColor[k] = S.choiceColor[k + 1];
    }
    // After the move the last slot still holds a copy of the option before it, or the removed
    // option itself, so it is emptied.
    std::memset(S.choiceText[count - 1], 0, sizeof S.choiceText[count - 1]);
    S.choiceColor[count - 1] = 0;
}

// Token k of the list decides on option k as the script numbers it. With four options and
// "0,1,0,1", option 1 goes from place 1 of 4, then option 3 from place 2 of 3, leaving mask binary
// 1010 and a count of 2. An empty list or "OK" hides nothing, and options without a token stay.
void HideOptions(const char* list, int32_t operandCount) {
    if (list[0] == '\0' || std::strcmp(list, "OK") == 0) return;
    const char* p = list;
    for (int32_t k = 0; k < operandCount && *p; ++k) {
        char token[kChoiceTextBytes + 1];
        p = CopyToken(p, token, sizeof token);
        p = SkipWhitespace(p);
        if (*p) ++p;  // the comma
        if (!TokenHides(token)) continue;
        // Option k of the script now stands after the options kept so far.
        int32_t before = 0;
        for (int32_t h = 0; h < k; ++h)
            if (S.choiceHiddenMask & (1u << h)) ++before;
        RemoveOption(k - before, operandCount - before);
        S.choiceCount -= 1;
        S.choiceHiddenMask = static_cast<uint8_t>(S.choiceHiddenMask | (1u << k));
    }
}

void AppendChoiceRecord(int32_t operandCount) {
    BacklogRecord& r = BacklogAppendBegin();
    r.voiceId = -1;
    CopyBacklogLine(r.lines[0], "\x81\x40\x91\x49\x91\xF0\x8E\x88");
    for (int32_t i = 0; i < S.choiceCount; ++i) CopyBacklogLine(r.lines[1 + i], S.choiceText[i]);
    r.lineCount = operandCount + 2;
    // WaitSelect looks for this kind on the last record when it fills in the pick.
    r.kind = BacklogChoice;
    BacklogCommit(r);
}

void LayOut() {
    int32_t longest = 0;
    for (int32_t i = 0; i < S.choiceCount; ++i) {
        int32_t len = static_cast<int32_t>(strnlen(S.choiceText[i], sizeof S.choiceText[i]));
        if (len > longest) longest = len;
    }
    // The length is in bytes and a full-width character takes two, so 20 bytes make 10 tiles. The
    // longest option sets the width of all boxes. Here x is 280, the left end stands at 256 and
    // the right end at 520, which centres the box on 400.
    int32_t tiles = longest / 2;
    if (tiles > kMaxChoiceTiles) tiles = kMaxChoiceTiles;
    S.choiceTiles = tiles;
    int32_t x = ChoiceTextX(tiles);
    for (int32_t i = 0; i < S.choiceCount; ++i) {
        int32_t y = ChoiceTop(S.choiceCount) + 60 * i;
        int32_t red, green, blue;
        ChoiceRgb(S.choiceColor[i], &red, &green, &blue);
        SetTextLayer(6 + i, 656 + i, 24, x, y + 2, 255, red, green, blue, S.choiceText[i]);
        SetSprite(LeftSprite(i), kBoxFlags, 0, 0, x - 24, y - 6, 60);
        SetSprite(LitLeftSprite(i), kBoxFlags, 0, 0, x - 24, y - 6, 63);
        for (int32_t k = 0; k < tiles; ++k) {
            SetSprite(MiddleSprite(i, tiles, k), kBoxFlags, 0, 0, x + 24 * k, y - 6, 62);
            SetSprite(LitMiddleSprite(i, tiles, k), kBoxFlags, 0, 0, x + 24 * k, y - 6, 65);
        }
        SetSprite(RightSprite(i), kBoxFlags, 0, 0, x + 24 * tiles, y - 6, 61);
        SetSprite(LitRightSprite(i), kBoxFlags, 0, 0, x + 24 * tiles, y - 6, 64);
        // The lit boxes start hidden; WaitSelect shows the one under the selection.
        SetLitBox(i, tiles, 0);
    }
}

}  // namespace

int32_t ChoiceOperandNumber(int32_t shown) {
    int32_t seen = 0;
    for (int32_t k = 0; k < 8; ++k) {
        if (S.choiceHiddenMask & (1u << k)) continue;
        // With the second option hidden (mask binary 10), place 2 gives 3. The loop does not know
        // how many options there are, so shown must be a place that is on the screen.
        if (++seen == shown) return k + 1;
    }
    return 0;
}

void ChoiceRgb(int32_t code, int32_t* red, int32_t* green, int32_t* blue) {
    // Codes 0 and 7 are swapped against what their bits would give; the others follow the bits, so
    // 6 is red and green, which is yellow.
    if (code == 0) {
        *red = *green = *blue = 255;
    } else if (code == 7) {
        *red = *green = *blue = 0;
    } else {
        *red = (code & 4) ? 255 : 0;
        *green = (code & 2) ? 255 : 0;
        *blue = (code & 1) ? 255 : 0;
    }
}

void SetChoiceBoxesVisible(int32_t count, int32_t tiles, bool visible) {
    // The limits keep the sprite numbers within the normal boxes' range; the lit boxes are left
    // alone.
    if (count > kMaxChoices) count = kMaxChoices;
    if (tiles < 0) tiles = 0;
    if (tiles > kMaxChoiceTiles) tiles = kMaxChoiceTiles;
    uint8_t v = visible ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        Sprites[LeftSprite(i)].visible = v;
        Sprites[RightSprite(i)].visible = v;
        for (int32_t k = 0; k < tiles; ++k) Sprites[MiddleSprite(i, tiles, k)].visible = v;
    }
}

void ScrSelect() {
    // The save is written before the lines below overwrite the choice fields.
    WriteAutoSave();

    S.choiceHiddenMask = 0;
    S.effectBusy = 0;
    S.choiceId = GetLong(S.pc);
    int32_t operandCount = GetShort(S.pc + 4);
    // The five option slots are all there is.
    if (operandCount < 0) operandCount = 0;
    // operandCount stays the script's count, while choiceCount drops with each option hidden.
    if (operandCount > kMaxChoices) operandCount = kMaxChoices;
    S.choiceCount = operandCount;
    for (int32_t k = 0; k < kMaxChoices; ++k) S.choiceColor[k] = GetShort(S.pc + 6 + 2 * k);
    char list[kChoiceTextBytes + 1];
    GetTextField(S.pc + 16, kChoiceTextBytes, list, sizeof list);
    for (int32_t k = 0; k < kMaxChoices; ++k)
        GetTextField(S.pc + 80 + kChoiceTextBytes * k, kChoiceTextBytes, S.choiceText[k], sizeof S.choiceText[k]);
    // Options past the count are not options.
    for (int32_t k = operandCount; k < kMaxChoices; ++k) {
        std::memset(S.choiceText[k], 0, sizeof S.choiceText[k]);
        S.choiceColor[k] = 0;
    }

    HideOptions(list, operandCount);
    if (S.choiceCount <= 0) {
        // Nothing to choose: the script goes on with no pick.
        S.choiceCount = 0;
        S.choiceResult = 0;
        return;
    }
    // This follows the hiding, so that only visible options are copied into the record.
    AppendChoiceRecord(operandCount);
    LayOut();

    ShowMessageWindow();
    for (int32_t i = 1; i <= 4; ++i) SetMessageLayer(i, S.lines[i - 1]);
    S.windowClosed = 0;
    S.choiceHover = -1;
    S.waitActive = 1;
    S.waitKind = WaitKindSelect;
}

void WaitSelect() {
    int32_t count = S.choiceCount < 0 ? 0 : (S.choiceCount > kMaxChoices ? kMaxChoices : S.choiceCount);
    int32_t tiles = S.choiceTiles < 0 ? 0 : (S.choiceTiles > kMaxChoiceTiles ? kMaxChoiceTiles : S.choiceTiles);
    // All highlights go off each frame, and at most one comes back below.
    for (int32_t i = 0; i < count; ++i) SetLitBox(i, tiles, 0);

    bool still = MouseState.x == MouseState.prevX && MouseState.y == MouseState.prevY;
    if (still) {
        // With the mouse at rest WindowSelection decides the highlight; when it moves, choiceHover
        // is used as it stands.
        S.choiceHover = WindowSelection >= 1 && WindowSelection <= count ? WindowSelection : -1;
        S.choiceByKeyboard = 1;
    } else {
        S.choiceByKeyboard = 0;
    }
    if (S.choiceHover < 1 || S.choiceHover > count) {
        S.choiceHover = -1;
        return;
    }
    SetLitBox(S.choiceHover - 1, tiles, 1);

    bool keys = DecideKeyPressed();
    bool click = MouseState.pressed[0] != 0;
    if (!keys && !click) return;
    // A click at rest is tested against the boxes again, because the highlight may come from the
    // keyboard while the pointer is elsewhere. A miss drops the selection and picks nothing, even
    // if a decide key was pressed in the same frame.
    if (click && still) {
        int32_t mx = MouseState.x, my = MouseState.y;
        int32_t hit = -1;
        bool inX = mx > Sprites[LeftSprite(0)].x && mx < Sprites[RightSprite(0)].x + 24;
        for (int32_t i = 0; inX && i < count && hit < 0; ++i) {
            // With three options the second band starts at 113 - 2 + 60 = 171, so y 172 to 210
            // hits it.
            int32_t b = ChoiceHitTop(count, i);
            if (my > b && my < b + kChoiceHitHeight) hit = i + 1;
        }
        S.choiceHover = WindowSelection = hit;
        if (hit < 0) return;
    }

    PlaySoundSlot(SlotSeDecide, 0);
    int32_t shown = S.choiceHover;
    int32_t number = ChoiceOperandNumber(shown);
    // From here choiceHover holds the script's number, no longer the place; shown keeps the place
    // for the backlog.
    S.choiceHover = S.choiceResult = number;
    S.waitActive = 0;
    // Ids without a history byte record nothing.
    if (static_cast<uint32_t>(S.choiceId) < kChoiceIdCount)
        S.choiceHistory[S.choiceId] = static_cast<uint8_t>(S.choiceHistory[S.choiceId] | (1u << (number % 8)));
    if (BacklogCount > 0 && Backlog[BacklogCount - 1].kind == BacklogChoice) {
        Backlog[BacklogCount - 1].choiceIndex = number;
        Backlog[BacklogCount - 1].choiceLine = shown;
    }
    for (int32_t layer = 6; layer <= 10; ++layer) ResetTextLayer(layer);
    // The range covers normal and lit boxes alike, whatever the tile width was.
    for (int32_t s = kFirstChoiceSprite; s <= kLastChoiceSprite; ++s) ClearSprite(s);
    std::memset(S.lines, 0, sizeof S.lines);
    std::memset(S.speakerName, 0, sizeof S.speakerName);
    S.waitKind = WaitKindChoiceDecided;
    // Cleared so that the next choice does not start with this one's selection.
    WindowSelection = -1;
}
