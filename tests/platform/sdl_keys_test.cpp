// The real backend's input translation: SDL scancodes, which follow the USB
// usage numbers, to the key codes every screen reads; SDL's mouse buttons and
// wheel to the game's.
#include <gtest/gtest.h>

#include <set>

#include "platform/sdl_backend.h"

namespace {

TEST(SdlKeys, ScancodesBecomeTheGamesKeyCodes) {
    // Codes with the high bit set belong to the extended keys: right ctrl is 0x9D, left ctrl's
    // 0x1D plus 0x80, and keypad enter is 0x9C, 0x1C plus 0x80. A scancode without a key code
    // gives -1.
    struct Case {
        const char* key;
        int scancode, code;
    } cases[] = {
        {"A", 4, 0x1E},        {"Z", 29, 0x2C},        {"1", 30, 0x02},        {"0", 39, 0x0B},
        {"Return", 40, 0x1C},  {"Escape", 41, 0x01},   {"Backspace", 42, 0x0E}, {"Space", 44, 0x39},
        {"F1", 58, 0x3B},      {"F2", 59, 0x3C},       {"F12", 69, 0x58},      {"Home", 74, 0xC7},
        {"Page up", 75, 0xC9}, {"Delete", 76, 0xD3},   {"Right", 79, 0xCD},    {"Left", 80, 0xCB},
        {"Down", 81, 0xD0},    {"Up", 82, 0xC8},       {"KP enter", 88, 0x9C}, {"KP 1", 89, 0x4F},
        {"KP 3", 91, 0x51},    {"KP 9", 97, 0x49},     {"KP 0", 98, 0x52},     {"Left ctrl", 224, 0x1D},
        {"Left shift", 225, 0x2A}, {"Right ctrl", 228, 0x9D}, {"Right alt", 230, 0xB8},
        {"unknown", 0, -1},    {"F13", 104, -1},       {"out of range", 100000, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlKeyCodeOf(c.scancode), c.code) << c.key;
}

TEST(SdlKeys, NoTwoKeysShareACode) {
    std::set<int> seen;
    for (int sc = 0; sc < 512; ++sc) {
        int code = SdlKeyCodeOf(sc);
        // Many scancodes have no code and share -1, so they are dropped before the check for
        // repeats.
        if (code < 0) continue;
        EXPECT_GT(code, 0) << sc;
        EXPECT_LT(code, 256) << sc;
        // insert reports false when the code is already in the set.
        EXPECT_TRUE(seen.insert(code).second) << "scancode " << sc << " repeats code " << code;
    }
    // A table that mapped almost nothing would pass the loop, so a minimum is required.
    EXPECT_GE(seen.size(), 100u);
}

// SDL numbers its buttons 1 left, 2 middle, 3 right, 4 and 5 the side ones.
TEST(SdlKeys, MouseButtonsBecomeTheGamesButtons) {
    const int cases[][2] = {{1, 0}, {3, 1}, {2, 2}, {4, -1}, {5, -1}, {0, -1}};
    for (const auto& c : cases) EXPECT_EQ(SdlMouseButtonOf(c[0]), c[1]) << "SDL button " << c[0];
}

// A wheel turned away from the user is notches up, whether the system reports
// it plainly (direction 0) or flipped (direction 1, the motion negated).
TEST(SdlKeys, AFlippedWheelScrollsTheSameWayAsAPlainOne) {
    const int cases[][3] = {{1, 0, 1}, {-1, 1, 1}, {-2, 0, -2}, {2, 1, -2}, {0, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SdlWheelNotchesOf(c[0], static_cast<uint32_t>(c[1])), c[2]) << c[0] << " " << c[1];
}

}  // namespace
