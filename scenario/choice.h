// Choice layout shared by the choice opcode, the message window's hit tests
// and the scene rebuild.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaxChoices = 5;
// Middle tiles per box at most: 24 full-width characters.  Five boxes of 24
// tiles fill sprites 37 to 156 and their highlights 167 to 286.
inline constexpr int32_t kMaxChoiceTiles = 24;
// The boxes' sprites: the normal boxes from the first, the lit ones from
// the first lit, to the last.
inline constexpr int32_t kFirstChoiceSprite = 27, kFirstLitChoiceSprite = 157, kLastChoiceSprite = 286;

// The y of the first of n visible options; option i lies 60 pixels lower
// per step.  Its text stands at y + 2, its box at y - 6, and a click hits it
// strictly between y - 2 and y + 38.
constexpr int32_t ChoiceTop(int32_t n) {
    switch (n) {
        case 1: return 183;
        case 2: return 153;
        case 3: return 113;
        case 4: return 93;
        default: return 53;
    }
}
// The top of option i's click band (exclusive), and its height.
constexpr int32_t ChoiceHitTop(int32_t n, int32_t i) { return ChoiceTop(n) - 2 + 60 * i; }
inline constexpr int32_t kChoiceHitHeight = 40;

// The text x of boxes with tiles middle tiles.
constexpr int32_t ChoiceTextX(int32_t tiles) { return 400 - 12 * tiles; }

// Colour code -> 0-255 red, green, blue: 0 white, 7 black, otherwise bit 4
// red, bit 2 green, bit 1 blue.
void ChoiceRgb(int32_t code, int32_t* red, int32_t* green, int32_t* blue);

// The option's number in the script (1-based) of the visible option at place
// shown (1-based), past the hidden ones; 0 when there is none.
int32_t ChoiceOperandNumber(int32_t shown);

// Shows the normal boxes of the visible options (left end, middle tiles,
// right end) or hides them.
void SetChoiceBoxesVisible(int32_t count, int32_t tiles, bool visible);
