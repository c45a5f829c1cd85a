// Mouse and keyboard state: edges, held counts, the wheel, coordinates and
// read failures.
#include "runtime/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "runtime/window.h"

namespace {

// Drives the headless platform's mouse, keyboard, focus and read results, then checks what the
// update functions leave in MouseState and KeyboardState. A test changes the simulated devices,
// calls Frame for one read of both, and compares the records. Edges and counts therefore depend on
// how the changes are spread over the calls to Frame. SetUp makes the window and shows it before
// DInputInit, and TearDown releases the devices before the platform shuts down.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformInit(PlatformBackend::Headless);
        // A framed window whose client area starts at screen (100, 130).
        ASSERT_TRUE(PlatformCreateWindow("t", WindowStyle::Framed, 97, 105, 806, 628));
        PlatformShowWindow(ShowCommand::Show);  // active: the devices can be acquired
        Windowed = 1;
        ASSERT_TRUE(DInputInit());
    }
    void TearDown() override {
        DInputRelease();
        PlatformShutdown();
    }
    static void Frame() {
        MouseUpdate();
        KeyBoardUpdate();
    }
};

TEST_F(InputTest, ButtonHeldForThreeFramesThenReleased) {
    struct Expect {
        int down;
        uint8_t isDown, pressed;
        uint32_t held;
        uint8_t prevDown;
    };
    // The fourth row is the read that sees the release: down and held drop to 0 at once, while
    // prevDown stays 1 for that read and clears in the fifth.
    const Expect frames[] = {
        {1, 1, 1, 1, 0}, {1, 1, 0, 2, 1}, {1, 1, 0, 3, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0},
    };
    for (const Expect& e : frames) {
        HeadlessSetMouseButton(0, e.down);
        HeadlessSetKey(DIK_RETURN, e.down);
        Frame();
        EXPECT_EQ(MouseState.down[0], e.isDown);
        EXPECT_EQ(MouseState.pressed[0], e.pressed);
        EXPECT_EQ(MouseState.held[0], e.held);
        EXPECT_EQ(MouseState.prevDown[0], e.prevDown);
        EXPECT_EQ(KeyboardState.down[DIK_RETURN], e.isDown);
        EXPECT_EQ(KeyboardState.pressed[DIK_RETURN], e.pressed);
        EXPECT_EQ(KeyboardState.held[DIK_RETURN], e.held);
    }
    EXPECT_EQ(MouseState.down[1], 0);
}

// Presses shorter than a frame: what happens between two reads is a string of
// d (down) and u (up); each read then expects down, pressed, held, prevDown.
TEST_F(InputTest, PressesBetweenTwoReadsAreSeenForOneFrame) {
    struct Step {
        const char* between;
        uint8_t isDown, pressed;
        uint32_t held;
        uint8_t prevDown;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A press between two reads shows as down for one read even if it has already ended. In "held,
    // then a tap" the events "udu" leave the button up, yet the read gives down 1 and pressed 1,
    // and held restarts at 1 instead of going on to 2. The next read then reports the release.
    const Case cases[] = {
        {"tap", {{"du", 1, 1, 1, 0}, {"", 0, 0, 0, 1}, {"", 0, 0, 0, 0}}},
        {"two taps count once", {{"dudu", 1, 1, 1, 0}, {"", 0, 0, 0, 1}}},
        {"press and hold", {{"d", 1, 1, 1, 0}, {"", 1, 0, 2, 1}, {"u", 0, 0, 0, 1}}},
        {"held, released and held again", {{"d", 1, 1, 1, 0}, {"", 1, 0, 2, 1}, {"ud", 1, 1, 1, 1}, {"", 1, 0, 2, 1}}},
        {"held, then a tap", {{"d", 1, 1, 1, 0}, {"udu", 1, 1, 1, 1}, {"", 0, 0, 0, 1}}},
        {"tap, then press again", {{"du", 1, 1, 1, 0}, {"d", 1, 1, 1, 1}, {"", 1, 0, 2, 1}}},
        {"repeat is no new press", {{"d", 1, 1, 1, 0}, {"dd", 1, 0, 2, 1}}},
        {"tap then press", {{"dud", 1, 1, 1, 0}, {"", 1, 0, 2, 1}}},
    };
    for (const Case& c : cases) {
        HeadlessSetMouseButton(1, 0);
        HeadlessSetKey(DIK_Z, 0);
        // Two reads are needed between cases: after a case that ends held, the first sees the
        // release but still has prevDown 1, and the second brings prevDown to 0, as the first step
        // of each case expects.
        Frame();
        Frame();
        int n = 0;
        for (const Step& st : c.steps) {
            for (const char* e = st.between; *e; ++e) {
                // Button and key get the same events, so one row of expected values serves both
                // devices.
                HeadlessSetMouseButton(1, *e == 'd');
                HeadlessSetKey(DIK_Z, *e == 'd');
            }
            Frame();
            ++n;
            const std::string where = std::string(c.name) + ", read " + std::to_string(n);
            EXPECT_EQ(MouseState.down[1], st.isDown) << where;
            EXPECT_EQ(MouseState.pressed[1], st.pressed) << where;
            EXPECT_EQ(MouseState.held[1], st.held) << where;
            EXPECT_EQ(MouseState.prevDown[1], st.prevDown) << where;
            EXPECT_EQ(KeyboardState.down[DIK_Z], st.isDown) << where;
            EXPECT_EQ(KeyboardState.pressed[DIK_Z], st.pressed) << where;
            EXPECT_EQ(KeyboardState.held[DIK_Z], st.held) << where;
            EXPECT_EQ(KeyboardState.prevDown[DIK_Z], st.prevDown) << where;
        }
    }
    EXPECT_EQ(MouseState.down[0], 0);  // the other buttons and keys saw nothing
    EXPECT_EQ(KeyboardState.down[DIK_X], 0);
}

TEST_F(InputTest, TapDuringAFailedReadIsSeenByTheNextRead) {
    HeadlessSetMouseButton(0, 1);
    HeadlessSetMouseButton(0, 0);
    HeadlessSetKey(DIK_F2, 1);
    HeadlessSetKey(DIK_F2, 0);
    // The failure covers one read of each device. The next Frame reads normally with no reset, and
    // must still find the tap made before the failure.
    HeadlessSetInputReadResult(InputResult::Failed, InputResult::Failed);
    Frame();
    EXPECT_EQ(MouseState.pressed[0], 0);
    EXPECT_EQ(KeyboardState.pressed[DIK_F2], 0);
    Frame();
    EXPECT_EQ(MouseState.pressed[0], 1);
    EXPECT_EQ(KeyboardState.pressed[DIK_F2], 1);
    Frame();
    EXPECT_EQ(MouseState.down[0], 0);
    EXPECT_EQ(KeyboardState.down[DIK_F2], 0);
}

TEST_F(InputTest, TapBeforeTheFocusWentIsDropped) {
    HeadlessSetKey(DIK_LCONTROL, 1);
    HeadlessSetKey(DIK_LCONTROL, 0);
    HeadlessSetMouseButton(0, 1);
    HeadlessSetMouseButton(0, 0);
    // The focus goes before any read has seen the taps, so they are still pending here. Unlike a
    // tap before a failed read, they must not turn up once the window is active and the devices
    // are acquired again.
    HeadlessActivate(0, 0);
    Frame();
    HeadlessActivate(1, 0);
    DInputAcquire();
    Frame();
    EXPECT_EQ(KeyboardState.down[DIK_LCONTROL], 0);
    EXPECT_EQ(KeyboardState.pressed[DIK_LCONTROL], 0);
    EXPECT_EQ(MouseState.pressed[0], 0);
}

TEST_F(InputTest, CursorInClientCoordinatesUnclamped) {
    HeadlessSetCursorClient(50, 50);  // screen 150, 180
    Frame();
    EXPECT_EQ(MouseState.x, 50);
    EXPECT_EQ(MouseState.y, 50);
    EXPECT_EQ(CursorClientOrigin[0], 100);
    EXPECT_EQ(CursorClientOrigin[1], 130);
    // A point outside the client area is kept as it is, negative or past the edge. The deltas are
    // taken from the previous read: -20 - 50 = -70 and 700 - 50 = 650.
    HeadlessSetCursorClient(-20, 700);
    Frame();
    EXPECT_EQ(MouseState.x, -20);
    EXPECT_EQ(MouseState.y, 700);
    EXPECT_EQ(MouseState.deltaX, -70);
    EXPECT_EQ(MouseState.deltaY, 650);

    // Full screen: the same screen point, origin 0, 0.
    PlatformSetWindowStyle(WindowStyle::FullScreen);
    Windowed = 0;
    // With the origin at 0, 0 client and screen coordinates are the same, so this is the point
    // that read as 50, 50 in the framed window.
    HeadlessSetCursorClient(150, 180);
    Frame();
    EXPECT_EQ(MouseState.x, 150);
    EXPECT_EQ(MouseState.y, 180);
    EXPECT_EQ(CursorClientOrigin[0], 0);
    EXPECT_EQ(CursorClientOrigin[1], 0);
}

TEST_F(InputTest, WarpIsSeenByTheNextRead) {
    int x = 300, y = 200;
    // The warp takes screen coordinates: 300, 200 becomes 400, 330 with the client origin at 100,
    // 130, and the read takes the origin off again.
    PlatformClientToScreen(&x, &y);
    PlatformSetCursorPos(x, y);
    Frame();
    EXPECT_EQ(MouseState.x, 300);
    EXPECT_EQ(MouseState.y, 200);
}

TEST_F(InputTest, WheelAccumulatesAndDeltaLastsOneFrame) {
    HeadlessAddWheel(1);
    Frame();
    EXPECT_EQ(MouseState.wheel, 120);
    EXPECT_EQ(MouseState.deltaWheel, 120);
    Frame();
    EXPECT_EQ(MouseState.deltaWheel, 0);
    // One notch counts 120, so two notches back give a delta of -240 and bring the running total
    // from 120 to -120.
    HeadlessAddWheel(-2);
    Frame();
    EXPECT_EQ(MouseState.wheel, -120);
    EXPECT_EQ(MouseState.deltaWheel, -240);
}

TEST_F(InputTest, LostDeviceIsAcquiredAgainAndPressIsNotRepeated) {
    HeadlessSetMouseButton(0, 1);
    HeadlessSetKey(DIK_SPACE, 1);
    Frame();
    ASSERT_EQ(MouseState.pressed[0], 1);
    int acquires = HeadlessAcquireCount();
    HeadlessSetInputReadResult(InputResult::InputLost, InputResult::InputLost);
    Frame();
    // One acquire for the mouse and one for the keyboard, both within the frame that lost them.
    EXPECT_EQ(HeadlessAcquireCount(), acquires + 2);
    EXPECT_EQ(MouseState.pressed[0], 0);  // not acted on twice
    EXPECT_EQ(KeyboardState.pressed[DIK_SPACE], 0);
    EXPECT_EQ(MouseState.down[0], 1);     // the rest keeps its values
    Frame();                              // reads normally again
    // The lost read did not count as a held frame: three calls to Frame have passed, but held goes
    // from 1 to 2.
    EXPECT_EQ(MouseState.held[0], 2);
    EXPECT_EQ(MouseState.pressed[0], 0);
}

TEST_F(InputTest, InactiveWindowLeavesRecordsAsTheyWere) {
    HeadlessSetCursorClient(5, 6);
    Frame();
    HeadlessActivate(0, 0);
    HeadlessSetCursorClient(400, 400);
    // Pressed while the window is inactive and never let go, so the first read after DInputAcquire
    // reports it as a new press, along with the cursor's new place.
    HeadlessSetMouseButton(0, 1);
    Frame();  // lost: acquire fails while inactive
    Frame();  // not acquired
    EXPECT_EQ(MouseState.x, 5);
    EXPECT_EQ(MouseState.down[0], 0);
    HeadlessActivate(1, 0);
    DInputAcquire();
    Frame();
    EXPECT_EQ(MouseState.x, 400);
    EXPECT_EQ(MouseState.pressed[0], 1);
}

TEST_F(InputTest, HeldKeyIsNotPressedAgainAfterDevicesAreMadeAgain) {
    HeadlessSetKey(DIK_F2, 1);
    Frame();
    ASSERT_EQ(KeyboardState.pressed[DIK_F2], 1);
    DInputRelease();
    ASSERT_TRUE(DInputInit());
    // Must come after the devices are made again and before the first read. The key is still down,
    // and that read has to show it as held, not as a second press.
    InputCarryHeldState();
    Frame();
    EXPECT_EQ(KeyboardState.down[DIK_F2], 1);
    EXPECT_EQ(KeyboardState.pressed[DIK_F2], 0);
}

}  // namespace
