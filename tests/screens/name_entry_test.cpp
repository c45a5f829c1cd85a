// Name entry through the headless input method: the opening state, the five-
// character limit, caret and field moves, editing keys, the refused and the
// confirmed start, the mouse's focus, and what a composition blocks.
#include "screens/name_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/glyph.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/window.h"
#include "scenario/game_state.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "tests/support/title_fixture.h"
#include "tests/support/video_setup.h"

namespace {

// The names are in Shift JIS, two bytes a character, so a caret position of 2 is byte 4 and
// cutting a name by bytes has to go in pairs.
const std::string kHoshimiya = "\x90\xAF\x8B\x7B";          // 星宮
const std::string kYuzuha = "\x82\xE4\x82\xB8\x82\xCD";     // ゆずは
const std::string kA = "\x82\xA0", kI = "\x82\xA2", kU = "\x82\xA4", kE = "\x82\xA6";  // あいうえ

class NameEntryTest : public ::testing::Test, public TitleFixture {
protected:
    void SetUp() override {
        SetUpScreens();
        ConfirmKeyboardMode = 0;
        // A resting place outside the fields and the buttons, so the mouse does not influence a
        // test that is about the keyboard.
        MouseAt(300, 200);
    }
    void TearDown() override { TearDownScreens(); }

    // The first frame runs the set-up, the fade is then played out, and one more frame lets the
    // screen handle input from a settled state.
    void Enter() {
        GameState = StateNameInputInit;
        Frame();
        ASSERT_EQ(GameState, StateNameInput);
        FramesUntilFadeEnds();
        Frame();
    }
    void MouseAt(int32_t x, int32_t y) {
        MouseState.x = x;
        MouseState.y = y;
    }
    // A composition that ends with this result, handled by the window
    // procedure between frames, then the screen's frame.
    void Commit(const std::string& sjis) {
        // The events have to be dispatched before the frame, because the result reaches the name
        // through the window procedure.
        HeadlessImeStart();
        HeadlessImeResult(sjis);
        DispatchPendingEvents();
        Frame();
    }
    // Leaves a composition open with one character and no result, the condition in which the
    // editing keys are blocked.
    void StartComposing() {
        HeadlessImeStart();
        HeadlessImeCompose("\x82\xA9", 1, std::string(2, '\0'));
        DispatchPendingEvents();
    }
};

TEST_F(NameEntryTest, OpensWithTheDefaultNamesAndTheFamilyFieldEntered) {
    // What an earlier visit left must not end keyboard control at once.
    NameMouseX = 5;
    NameMouseY = 7;
    NameFieldEntered = 1;
    // Emptied so that finding the default name afterwards proves that the set-up filled it in.
    FamilyName[0] = 0;
    Enter();
    EXPECT_EQ(std::string(FamilyName), kHoshimiya);
    EXPECT_EQ(std::string(GivenName), kYuzuha);
    EXPECT_EQ(NameKeyboardMode, 1);
    EXPECT_EQ(NameEntryFocus, 0);
    EXPECT_EQ(NameFieldEntered, 1);
    EXPECT_EQ(NameEntryCaret, 2);
    EXPECT_EQ(PlatformImeIsOpen(), 1);
    // The caret stands 24 pixels further for each character: two characters from 194 give 242.
    EXPECT_EQ(Sprites[24].x, 194.0 + 48);
    EXPECT_EQ(Sprites[24].y, 293.0);
    EXPECT_EQ(PopupAnchorX, 153.0);
    EXPECT_EQ(PopupAnchorY, 290.0);
    EXPECT_EQ(TextLayers[3].x, 194);
    EXPECT_EQ(TextLayers[3].y, 293);
    EXPECT_EQ(TextLayers[4].x, 485);
    EXPECT_EQ(std::string(TextLayers[3].text), kHoshimiya);
    EXPECT_EQ(std::string(TextLayers[4].text), kYuzuha);
    EXPECT_EQ(Sprites[5].visible, 0);
    EXPECT_EQ(Sprites[7].visible, 0);
}

TEST_F(NameEntryTest, ResultsGoInAtTheCaretAndASixthCharacterIsDropped) {
    Enter();
    Commit(kA);
    EXPECT_EQ(std::string(FamilyName), kHoshimiya + kA);
    EXPECT_EQ(NameEntryCaret, 3);
    Commit(kI + kU);
    EXPECT_EQ(std::string(FamilyName), kHoshimiya + kA + kI + kU);
    EXPECT_EQ(NameEntryCaret, 5);
    Commit(kE);
    EXPECT_EQ(std::string(FamilyName), kHoshimiya + kA + kI + kU);
    // Five characters fill ten bytes, and the name still ends with a zero after them.
    EXPECT_EQ(FamilyName[10], 0);
    EXPECT_EQ(FamilyName[11], 0);
    EXPECT_EQ(NameEntryCaret, 5);
    // In the middle: the name keeps its first five characters.
    Frame({DIK_LEFT});
    Frame({DIK_LEFT});
    Frame({DIK_LEFT});
    // Three steps back from the end, 5 - 3 = 2, put the caret just behind the two characters of
    // the default name, which the next two keys remove.
    EXPECT_EQ(NameEntryCaret, 2);
    Frame({DIK_BACK});
    Frame({DIK_BACK});
    EXPECT_EQ(std::string(FamilyName), kA + kI + kU);
    Frame({DIK_LEFT});
    // Three characters go in before the three that are left, making six. The last of the old ones
    // falls off the end; the inserted ones stay.
    Commit(kE + kE + kE);
    EXPECT_EQ(std::string(FamilyName), kE + kE + kE + kA + kI);
}

TEST_F(NameEntryTest, AnAsciiResultIsDropped) {
    Enter();
    Commit("a");
    EXPECT_EQ(std::string(FamilyName), kHoshimiya);
    // One single-byte character spoils the whole result: the valid character in front of it is not
    // kept either.
    Commit(kA + "b");
    EXPECT_EQ(std::string(FamilyName), kHoshimiya);
}

TEST_F(NameEntryTest, CaretMovesStopAtTheEndsAndCrossBetweenFields) {
    Enter();
    Frame({DIK_LEFT});
    EXPECT_EQ(NameEntryCaret, 1);
    EXPECT_EQ(Sprites[24].x, 194.0 + 24);
    Frame({DIK_LEFT});
    // One press more than there are characters: Left stops at the start of the family name, as
    // there is no field before it.
    Frame({DIK_LEFT});
    EXPECT_EQ(NameEntryCaret, 0);
    EXPECT_EQ(NameEntryFocus, 0);
    Frame({DIK_BACK});  // nothing before the caret
    EXPECT_EQ(std::string(FamilyName), kHoshimiya);
    Frame({DIK_RIGHT});
    Frame({DIK_RIGHT});
    EXPECT_EQ(NameEntryCaret, 2);
    Frame({DIK_DELETE});  // nothing at the caret
    EXPECT_EQ(std::string(FamilyName), kHoshimiya);
    ArmSounds();
    // At the end of the family name, Right enters the given name at its start, which makes the
    // fields read as one line.
    Frame({DIK_RIGHT});
    EXPECT_EQ(NameEntryFocus, 1);
    EXPECT_EQ(NameEntryCaret, 0);
    EXPECT_EQ(Sprites[24].x, 485.0);
    EXPECT_TRUE(Playing(SlotSeCursor));
    EXPECT_EQ(PlatformImeIsOpen(), 1);
    // Delete takes the character after the caret, two bytes, so the rest of the name begins at
    // byte 2.
    Frame({DIK_DELETE});
    EXPECT_EQ(std::string(GivenName), kYuzuha.substr(2));
    Frame({DIK_RIGHT});
    Frame({DIK_RIGHT});
    // Two characters are left, so the third press has nowhere to go; unlike the family field, this
    // one does not hand the focus on.
    Frame({DIK_RIGHT});
    EXPECT_EQ(NameEntryCaret, 2);  // stops at the given name's end
    EXPECT_EQ(NameEntryFocus, 1);
    Frame({DIK_BACK});
    EXPECT_EQ(std::string(GivenName), kYuzuha.substr(2, 2));
    EXPECT_EQ(NameEntryCaret, 1);
    Frame({DIK_LEFT});
    ArmSounds();
    // The crossing in the other direction: Left at the start of the given name lands at the end of
    // the family name.
    Frame({DIK_LEFT});
    EXPECT_EQ(NameEntryFocus, 0);
    EXPECT_EQ(NameEntryCaret, 2);
    EXPECT_TRUE(Playing(SlotSeCursor));
}

TEST_F(NameEntryTest, UpAndDownStepThroughTheItemsAndDecideMovesOn) {
    Enter();
    Frame({DIK_RETURN});  // family -> given field
    EXPECT_EQ(NameEntryFocus, 1);
    Frame();
    // Entering a field with the decide key puts the caret at its end, 3, where Right entered it at
    // 0. The frame before lets the new focus take effect.
    EXPECT_EQ(NameEntryCaret, 3);
    EXPECT_EQ(PopupAnchorX, 441.0);
    Frame({DIK_RETURN});
    EXPECT_EQ(NameEntryFocus, 2);
    Frame();
    EXPECT_EQ(Sprites[5].visible, 1);
    // The input method is closed while a button has the focus and open while a field has it.
    EXPECT_EQ(PlatformImeIsOpen(), 0);
    // Cuts the name to one character directly in the buffer, so that the reset has something to
    // restore.
    FamilyName[2] = 0;
    ArmSounds();
    Frame({DIK_RETURN});  // reset
    EXPECT_EQ(std::string(FamilyName), kHoshimiya);
    EXPECT_TRUE(Playing(SlotSeDecide));
    Frame({DIK_DOWN});
    // Pressed once more than may be needed: a list that wrapped would not end on 3. The four
    // presses of Up below test the other end in the same way, since three already reach 0.
    Frame({DIK_DOWN});
    EXPECT_EQ(NameEntryFocus, 3);
    EXPECT_EQ(Sprites[7].visible, 1);
    EXPECT_EQ(Sprites[24].visible, 0);
    EXPECT_EQ(PopupHelpState.index, 40);
    Frame({DIK_UP});
    Frame({DIK_UP});
    Frame({DIK_UP});
    Frame({DIK_UP});
    EXPECT_EQ(NameEntryFocus, 0);
    EXPECT_EQ(NameEntryCaret, 2);
}

TEST_F(NameEntryTest, AnEmptyNameIsRefusedAndTheScreenStays) {
    Enter();
    Frame({DIK_DOWN});
    Frame();
    ASSERT_EQ(NameEntryFocus, 1);
    ASSERT_EQ(NameEntryCaret, 3);
    // One press for each of the three characters, leaving the given name empty while the family
    // name is still filled.
    for (int i = 0; i < 3; ++i) Frame({DIK_BACK});
    EXPECT_EQ(GivenName[0], 0);
    Frame({DIK_DOWN});
    Frame({DIK_DOWN});
    ASSERT_EQ(NameEntryFocus, 3);
    ArmSounds();
    Frame({DIK_RETURN});
    // The refusal has its own sound, and the unchanged state shows that the question is not even
    // asked.
    EXPECT_TRUE(Playing(SlotSeRefuse));
    EXPECT_FALSE(Playing(SlotSeDecide));
    EXPECT_EQ(GameState, StateNameInput);
}

TEST_F(NameEntryTest, StartAsksFirstNoKeepsTheNamesYesStartsTheGame) {
    Enter();
    Commit(kA);
    Frame({DIK_DOWN});
    Frame({DIK_DOWN});
    Frame({DIK_DOWN});
    ASSERT_EQ(NameEntryFocus, 3);
    ArmSounds();
    Frame({DIK_RETURN});
    EXPECT_EQ(GameState, StateConfirmInit);
    EXPECT_EQ(ConfirmKind, 0);
    // The dialog returns to the running screen and not to its set-up, which is why the focus and
    // the edited names survive a No.
    EXPECT_EQ(DialogReturnState, StateNameInput);
    EXPECT_TRUE(Playing(SlotSeDecide));
    Frame();
    ASSERT_EQ(GameState, StateConfirm);
    EXPECT_EQ(Sprites[800].y, 377.0);
    Frame({DIK_RIGHT});
    // Right and then Left end on No, so the answer does not depend on which button the dialog
    // starts with.
    Frame({DIK_LEFT});
    Frame({DIK_RETURN});  // No
    EXPECT_EQ(GameState, StateNameInput);
    EXPECT_EQ(NameEntryFocus, 3);
    Frame();
    EXPECT_EQ(NameEntryFocus, 3);
    EXPECT_EQ(std::string(FamilyName), kHoshimiya + kA);
    EXPECT_EQ(std::string(GivenName), kYuzuha);

    Frame({DIK_RETURN});
    Frame();
    ASSERT_EQ(GameState, StateConfirm);
    // Opened by hand, so that finding it closed after Yes shows that the start of the game shuts
    // it.
    PlatformImeOpen();
    Frame({DIK_RIGHT});
    Frame({DIK_RETURN});  // Yes
    EXPECT_EQ(GameState, StatePlayInit);
    EXPECT_EQ(PlatformImeIsOpen(), 0);
    EXPECT_EQ(std::string(FamilyName), kHoshimiya + kA);
}

TEST_F(NameEntryTest, WhileComposingOnlyLeftAndRightTakeTheKeyboard) {
    Enter();
    StartComposing();
    ASSERT_EQ(NameEntryComposing, 1);
    for (uint8_t key : {DIK_UP, DIK_DOWN, DIK_RETURN, DIK_Z, DIK_NUMPADENTER, DIK_BACK, DIK_DELETE, DIK_LEFT,
                        DIK_RIGHT}) {
        ArmSounds();
        Frame({key});
        // Left and Right are in the list too: while composing they move neither the caret nor the
        // focus.
        EXPECT_EQ(NameEntryFocus, 0) << int(key);
        EXPECT_EQ(NameEntryCaret, 2) << int(key);
        EXPECT_EQ(std::string(FamilyName), kHoshimiya) << int(key);
        EXPECT_EQ(Sprites[24].visible, 0) << int(key);
        EXPECT_FALSE(Playing(SlotSeCursor)) << int(key);
        EXPECT_EQ(GameState, StateNameInput);
    }
    // Left takes the keyboard back from the mouse even then.
    NameKeyboardMode = 0;
    Frame({DIK_LEFT});
    EXPECT_EQ(NameKeyboardMode, 1);
    // The result ends the composition that is already open, so no new start is sent; the character
    // then goes in at the unmoved caret.
    HeadlessImeResult(kA);
    DispatchPendingEvents();
    Frame();
    EXPECT_EQ(NameEntryComposing, 0);
    EXPECT_EQ(std::string(FamilyName), kHoshimiya + kA);
    EXPECT_EQ(NameEntryCaret, 3);
}

TEST_F(NameEntryTest, TheMouseTakesFocusOnButtonsAndByClicksOnFields) {
    Enter();
    MouseAt(400, 430);  // the reset button: keyboard control ends, the editor closes
    ArmSounds();
    Frame();
    EXPECT_EQ(NameKeyboardMode, 0);
    EXPECT_EQ(NameEntryFocus, 2);
    EXPECT_EQ(Sprites[5].visible, 1);
    EXPECT_TRUE(Playing(SlotSeCursor));
    EXPECT_EQ(PlatformImeIsOpen(), 0);
    ArmSounds();
    Frame();
    // Staying on the button is silent, since the focus is the same as in the frame before.
    EXPECT_FALSE(Playing(SlotSeCursor));
    MouseAt(700, 100);
    Frame();
    // Buttons lose the focus as soon as the mouse leaves them, unlike a field, which keeps it
    // further down.
    EXPECT_EQ(NameEntryFocus, -1);
    EXPECT_EQ(PopupHelpState.request, 0);
    // Hovering a field takes nothing; a click does.
    MouseAt(500, 300);
    Frame();
    EXPECT_EQ(NameEntryFocus, -1);
    ArmSounds();
    Frame({}, true);
    EXPECT_EQ(NameEntryFocus, 1);
    // A click puts the caret at the end of the name, wherever in the field it lands.
    EXPECT_EQ(NameEntryCaret, 3);
    EXPECT_TRUE(Playing(SlotSeScroll));
    EXPECT_EQ(PlatformImeIsOpen(), 1);
    // A focused field keeps the focus when the mouse wanders off.
    MouseAt(700, 100);
    Frame();
    EXPECT_EQ(NameEntryFocus, 1);
    // Bounds included on both fields; the family field's takes in x 359.
    struct Hit {
        int32_t x, y, focus;
    };
    // Opposite corners of each area, which belong to it: x 153 to 359 and 441 to 647 for the
    // fields, 280 to 518 for the start button.
    const Hit hits[] = {{153, 288, 0}, {359, 313, 0}, {441, 288, 1}, {647, 313, 1}, {280, 472, 3}, {518, 510, 3}};
    for (const Hit& h : hits) {
        MouseAt(h.x, h.y);
        // Fields need a click to take the focus; the start button gets none here and takes it by
        // hovering.
        Frame({}, h.focus <= 1);
        EXPECT_EQ(NameEntryFocus, h.focus) << h.x << ", " << h.y;
    }
    MouseAt(360, 300);
    // With this at 0, a click one pixel past the field's right edge, 360 after 359 and 648 after
    // 647, drops the focus.
    NameImeKeep = 0;
    Frame({}, true);
    EXPECT_EQ(NameEntryFocus, -1);
    MouseAt(648, 300);
    NameImeKeep = 0;
    Frame({}, true);
    EXPECT_EQ(NameEntryFocus, -1);
}

// Frame pixels of the headless device.
class NameEntryFrameTest : public NameEntryTest {
protected:
    void SetUp() override {
        // The screens must be up before the font is made; the tear-down runs the other way round
        // and releases the text resources first.
        NameEntryTest::SetUp();
        GlyphSetSource(GlyphSource::FreeType);
        ASSERT_EQ(TextFontInit(), 1);
    }
    void TearDown() override {
        ReleaseTextResources();
        NameEntryTest::TearDown();
    }
    // The bounding box of the whitish pixels in [x0, x1) x [y0, y1) (the
    // pictures behind have blue channels of 77 at most).
    void WhiteBox(int x0, int y0, int x1, int y1, int* left, int* top) {
        *left = *top = -1;
        // Left and top are tracked separately, so they may come from different pixels. If nothing
        // white is found both stay -1, which fails the lower bounds in the test.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((BackPixel(x, y) & 0xFF) >= 0xC0) {
                    if (*left < 0 || x < *left) *left = x;
                    if (*top < 0 || y < *top) *top = y;
                }
    }
};

TEST_F(NameEntryFrameTest, NamesAndCaretStandWhereTheFieldsAre) {
    Enter();
    // A frame with the caret shown: the blink flips it twice a second.
    for (int i = 0; i < 60 && !Sprites[24].visible; ++i) Frame();
    ASSERT_EQ(Sprites[24].visible, 1);
    Frame({}, false, true);
    // The drawn frame may be the one in which the blink turns the caret off; a second frame then
    // catches it on again.
    if (!Sprites[24].visible) Frame({}, false, true);
    ASSERT_EQ(Sprites[24].visible, 1);
    int left = 0, top = 0;
    WhiteBox(150, 280, 440, 330, &left, &top);
    EXPECT_GE(left, 194);
    // A glyph need not touch the edge of its cell, so a few pixels of room are left to the right
    // of 194 and below 293.
    EXPECT_LT(left, 194 + 6);
    EXPECT_GE(top, 293);
    EXPECT_LT(top, 293 + 8);
    WhiteBox(440, 280, 700, 330, &left, &top);
    EXPECT_GE(left, 485);
    EXPECT_LT(left, 485 + 6);
    EXPECT_GE(top, 293);
    // The caret: 2 x 24 black at 194 + 24 x 2.
    for (int y = 293; y < 317; ++y) {
        EXPECT_EQ(BackPixel(242, y), 0u) << y;
        EXPECT_EQ(BackPixel(243, y), 0u) << y;
    }
    // The pixels next to the caret on all four sides are not black, which fixes its size at
    // exactly 2 x 24.
    EXPECT_NE(BackPixel(244, 300), 0u);
    EXPECT_NE(BackPixel(241, 300), 0u);
    EXPECT_NE(BackPixel(242, 292), 0u);
    EXPECT_NE(BackPixel(242, 317), 0u);
}

}  // namespace
