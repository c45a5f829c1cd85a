// Who takes the decide input: the decide keys, the click, and the message
// only while the story runs with nothing focused.
#include "scenario/window_focus.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/input.h"

namespace {

// Works without GameSetUp: it zeroes the input state itself and puts back the two globals the
// tests change, so later tests see no leftover key or focus.
class WindowFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&KeyboardState, 0, sizeof KeyboardState);
        std::memset(&MouseState, 0, sizeof MouseState);
        saved[0] = PlaySubState;
        saved[1] = WindowSelection;
    }
    void TearDown() override {
        std::memset(&KeyboardState, 0, sizeof KeyboardState);
        std::memset(&MouseState, 0, sizeof MouseState);
        PlaySubState = saved[0];
        WindowSelection = saved[1];
    }
    // PlaySubState first, then WindowSelection.
    int32_t saved[2] = {};
};

TEST_F(WindowFocusTest, ReturnZAndKeypadEnterDecideAndAClickToo) {
    struct Case {
        uint8_t key;
        bool decides;
    } cases[] = {{DIK_RETURN, true}, {DIK_Z, true},      {DIK_NUMPADENTER, true}, {DIK_SPACE, false},
                 {DIK_X, false},     {DIK_ESCAPE, false}, {DIK_RIGHT, false}};
    for (const Case& c : cases) {
        // pressed marks a key that went down this frame and down one that is held. Just the first
        // may decide, or one long press would confirm several screens in a row.
        KeyboardState.pressed[c.key] = 1;
        EXPECT_EQ(DecideKeyPressed(), c.decides) << int(c.key);
        EXPECT_EQ(DecidePressed(), c.decides) << int(c.key);
        KeyboardState.pressed[c.key] = 0;
        // Held from before is not a press.
        KeyboardState.down[c.key] = 1;
        EXPECT_FALSE(DecidePressed()) << int(c.key);
        KeyboardState.down[c.key] = 0;
    }
    // The left click counts for DecidePressed but not for the keys-only check; the right button
    // counts for neither.
    MouseState.pressed[0] = 1;
    EXPECT_FALSE(DecideKeyPressed());
    EXPECT_TRUE(DecidePressed());
    MouseState.pressed[0] = 0;
    MouseState.pressed[1] = 1;
    EXPECT_FALSE(DecidePressed());
}

// No key is set here: MessageTakesDecide tells who would get the input, not whether there is one.
// Both conditions must hold, the SubRun state and a selection of -1, which means nothing is
// focused.
TEST_F(WindowFocusTest, TheMessageTakesTheDecideOnlyWhileTheStoryRunsUnfocused) {
    struct Case {
        int32_t subState, selection;
        bool message;
    } cases[] = {
        {SubRun, -1, true},           {SubRun, 1, false},         {SubRun, 5, false},
        {SubRun, ButtonAuto, false},  {SubRun, ButtonQuickLoad, false},
        {SubBacklog, -1, false},      {SubSystemMenu, -1, false}, {SubResume, -1, false}, {SubLoad, -1, false},
    };
    for (const Case& c : cases) {
        PlaySubState = c.subState;
        WindowSelection = c.selection;
        EXPECT_EQ(MessageTakesDecide(), c.message) << c.subState << " " << c.selection;
    }
}

}  // namespace
