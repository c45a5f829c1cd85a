// One copy per user and display: the single-instance names, the headless
// claim, and the real claim's abstract socket (held while alive, gone when the
// holder is killed).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sdl_backend.h"

namespace {

// The 11 characters of this class name are what the prefix check on long names compares.
const char kClass[] = "Main Window";
const char kTitle[] = "Quenvale ver1.03 ";

// User and displays are passed in rather than taken from the process, so any pair of identities
// can be compared without a second user or display.
std::string Name(unsigned uid, const char* display, const char* wayland) {
    return PlatformSingleInstanceName(kClass, kTitle, uid, display, wayland);
}

TEST(SingleInstance, NameIsScopedToTheUserAndTheDisplay) {
    struct Case {
        const char* what;
        unsigned uidA;
        const char *displayA, *waylandA;
        unsigned uidB;
        const char *displayB, *waylandB;
        // Whether both sides must get the same name. The screen number does not count, so :0.0 and
        // :0.1 match, while the same text counts as different when it names an X display on one
        // side and a Wayland display on the other.
        bool same;
    } cases[] = {
        {"same user, same display", 1000, ":0", nullptr, 1000, ":0", nullptr, true},
        {"two users on one display", 1000, ":0", nullptr, 1001, ":0", nullptr, false},
        {"users 1 and 10 on :0 and :00", 1, ":00", nullptr, 10, ":0", nullptr, false},
        {"one user on two displays", 1000, ":0", nullptr, 1000, ":1", nullptr, false},
        {"two screens of one X server", 1000, ":0.0", nullptr, 1000, ":0.1", nullptr, true},
        {"a screen and its server", 1000, "host:1.0", nullptr, 1000, "host:1", nullptr, true},
        {"two hosts", 1000, "a:0", nullptr, 1000, "b:0", nullptr, false},
        {"two Wayland displays", 1000, nullptr, "wayland-0", 1000, nullptr, "wayland-1", false},
        {"Wayland with and without X", 1000, ":0", "wayland-0", 1000, nullptr, "wayland-0", false},
        {"X named as Wayland", 1000, ":0", nullptr, 1000, nullptr, ":0", false},
        {"unset and empty", 1000, nullptr, nullptr, 1000, "", "", true},
    };
    for (const Case& c : cases) {
        std::string a = Name(c.uidA, c.displayA, c.waylandA), b = Name(c.uidB, c.displayB, c.waylandB);
        EXPECT_EQ(a == b, c.same) << c.what << ": " << a << " / " << b;
        EXPECT_LE(a.size(), kSingleInstanceNameMax) << c.what;
    }
}

TEST(SingleInstance, LongNamesStayShortAndApart) {
    // The two displays differ only in their last character, so merely cutting the name at the
    // limit would make them equal.
    const std::string head(200, 'x');
    std::string a = Name(1000, (head + ":1").c_str(), nullptr);
    std::string b = Name(1000, (head + ":2").c_str(), nullptr);
    EXPECT_EQ(a.size(), kSingleInstanceNameMax);
    EXPECT_EQ(b.size(), kSingleInstanceNameMax);
    EXPECT_NE(a, b);
    // The same input must give the same name again, or a second copy could not find the first.
    EXPECT_EQ(a, Name(1000, (head + ":1").c_str(), nullptr));
    EXPECT_EQ(a.compare(0, 11, kClass), 0);
}

class HeadlessClaim : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* s = std::getenv(v);
            // A lone \x01 byte marks a variable that was unset, which TearDown must tell apart
            // from one set to an empty string.
            saved_.push_back(s ? std::string(s) : std::string("\x01"));
        }
        setenv("DISPLAY", ":5", 1);
        unsetenv("WAYLAND_DISPLAY");
        PlatformInit(PlatformBackend::Headless);
    }
    void TearDown() override {
        PlatformShutdown();
        const char* vars[] = {"DISPLAY", "WAYLAND_DISPLAY"};
        // Entries are matched by position, so this list and the one in SetUp must keep the same
        // order.
        for (size_t i = 0; i < 2; ++i) {
            if (saved_[i] == "\x01")
                unsetenv(vars[i]);
            else
                setenv(vars[i], saved_[i].c_str(), 1);
        }
    }
    std::vector<std::string> saved_;
};

TEST_F(HeadlessClaim, CopiesOfOtherUsersAndDisplaysDoNotCount) {
    // Must be the real user id, since the claim is made for the user running the test.
    const unsigned me = static_cast<unsigned>(getuid());
    HeadlessAddOtherInstanceName(Name(me + 1, ":5", nullptr));  // another user here
    HeadlessAddOtherInstanceName(Name(me, ":6", nullptr));      // me, elsewhere
    HeadlessAddOtherInstanceName(Name(me, nullptr, "wayland-5"));
    EXPECT_EQ(PlatformClaimSingleInstance(kClass, kTitle), 1);
    // Given up first, so that the refusal below is due to the added name and not to this claim.
    PlatformReleaseSingleInstance();

    HeadlessAddOtherInstanceName(Name(me, ":5.0", nullptr));  // me, on this desktop
    EXPECT_EQ(PlatformClaimSingleInstance(kClass, kTitle), 0);
    // Only the environment changes here, so the claim has to read DISPLAY when it is made, not at
    // start-up.
    setenv("DISPLAY", ":7", 1);
    EXPECT_EQ(PlatformClaimSingleInstance(kClass, kTitle), 1);
}

// The real claim: a bound abstract socket, so nothing is left on disk and a
// killed holder frees the name at once.
TEST(SingleInstanceSocket, HeldWhileAliveFreedWhenTheHolderIsKilled) {
    // The process id keeps test runs going on at the same time from competing for one name.
    const std::string name = "single-instance test " + std::to_string(getpid());

    // The pipe makes the parent wait until the child has tried its claim; without it the two would
    // race.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        char c = SdlClaimSingleInstance(name) ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        // The child must not return from here, or it would carry on with the remaining tests as a
        // second runner. The loop is there because pause returns after a handled signal.
        for (;;) pause();  // until killed
    }
    // With the parent's own write end closed, the read below ends if the child dies early, instead
    // of waiting forever.
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    EXPECT_EQ(got, '1');

    EXPECT_EQ(SdlClaimSingleInstance(name), 0);  // the holder lives
    kill(holder, SIGKILL);
    int status = 0;
    // kill only sends the signal. Waiting until the child is gone ensures its socket is closed
    // before the next claim.
    waitpid(holder, &status, 0);
    EXPECT_EQ(SdlClaimSingleInstance(name), 1);  // no stale lock
    EXPECT_EQ(SdlClaimSingleInstance(name), 0);  // now this process holds it
    SdlReleaseSingleInstance();
    EXPECT_EQ(SdlClaimSingleInstance(name), 1);
    SdlReleaseSingleInstance();
}

}  // namespace
