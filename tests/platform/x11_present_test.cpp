// Frames sent to an X server through our own shared image: on an X server of
// the test's own (Xvfb, started here; the tests are skipped without it), the
// window shows what was written, an image the server may still be reading is
// never handed out again, and a new size makes the image anew; a server that
// shares no memory is refused, so the window's own surface serves.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/x11_present.h"

// SDL's start keeps a D-Bus connection of the system's library to the end:
// not ours to free, so the leak checker leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

pid_t g_server = -1;
SDL_Window* g_window = nullptr;

// Starts Xvfb on a display it picks itself (with one more argument pair, when
// given); "" when it cannot be started.
std::string StartServer(const char* extra = nullptr, const char* extraValue = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", extra, extraValue, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return "";
    }
    g_server = pid;
    std::string display;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(fds[0]);
    return display;
}

void StopServer() {
    if (g_server <= 0) return;
    kill(g_server, SIGCONT);
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    g_server = -1;
}

Display* DisplayOf(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(w, &info) ? info.info.x11.display : nullptr;
}

::Window XWindowOf(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(w, &info) ? info.info.x11.window : 0;
}

// Begin, again each time the server has sent something (the completion, as
// a rule), until it hands out the image; null after ten tries or when the
// server says nothing for ten seconds.
const X11PresentTarget* BeginAfterAnswers(int w, int h) {
    Display* d = DisplayOf(g_window);
    for (int i = 0; i < 10; ++i) {
        if (const X11PresentTarget* t = X11PresentBegin(w, h)) return t;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return nullptr;
    }
    return nullptr;
}

void FillRect(const X11PresentTarget& t, const SDL_Rect& r, uint32_t rgb) {
    SDL_PixelFormat* f = SDL_AllocFormat(t.format);
    uint32_t v = SDL_MapRGB(f, rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255);
    SDL_FreeFormat(f);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            std::memcpy(t.pixels + static_cast<size_t>(y) * t.pitch + static_cast<size_t>(x) * 4, &v, 4);
}

// An X server of the test's own (with one more argument pair for it, when
// given) and an SDL window on it, mapped and exposed before anything is drawn:
// an exposure clears the window.
void OpenWindow(const char* extra = nullptr, const char* extraValue = nullptr) {
    std::string display = StartServer(extra, extraValue);
    if (display.empty()) return;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    g_window = SDL_CreateWindow("x11 present test", 0, 0, 800, 600, SDL_WINDOW_SHOWN);
    if (!g_window) return;
    SDL_Event e;
    bool exposed = false;
    while (!exposed && SDL_WaitEventTimeout(&e, 10000))
        exposed = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED;
}

void CloseWindow() {
    X11PresentClose();
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
    SDL_Quit();
    StopServer();
}

class X11Present : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenWindow(); }
    static void TearDownTestSuite() { CloseWindow(); }
    void SetUp() override {
        if (!g_window) GTEST_SKIP() << "no X server to test on (Xvfb)";
        ASSERT_EQ(X11PresentOpen(g_window), 1);
    }
    void TearDown() override { X11PresentClose(); }
};

// A server that shares no memory with its clients (as one on another machine).
class X11PresentWithoutSharedMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenWindow("-extension", "MIT-SHM"); }
    static void TearDownTestSuite() { CloseWindow(); }
    void SetUp() override {
        if (!g_window) GTEST_SKIP() << "no X server to test on (Xvfb)";
    }
};

TEST_F(X11PresentWithoutSharedMemory, IsRefusedSoTheWindowSurfaceServes) {
    EXPECT_EQ(X11PresentOpen(g_window), 0);
    EXPECT_EQ(X11PresentIsOpen(), 0);
    EXPECT_EQ(X11PresentBegin(800, 600), nullptr);
}

TEST_F(X11Present, TheWindowShowsTheRectanglesSent) {
    const X11PresentTarget* t = BeginAfterAnswers(800, 600);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->fresh);
    FillRect(*t, {0, 0, 800, 600}, 0x000000);
    SDL_Rect whole{0, 0, 800, 600};
    X11PresentSend(&whole, 1);
    // Two places of one frame, then a third written but not sent.
    t = BeginAfterAnswers(800, 600);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->fresh);
    const SDL_Rect sent[2] = {{10, 20, 30, 40}, {500, 400, 60, 50}};
    FillRect(*t, sent[0], 0xFF8000);
    FillRect(*t, sent[1], 0x20C0E0);
    FillRect(*t, {300, 300, 20, 20}, 0xFFFFFF);
    X11PresentSend(sent, 2);
    ASSERT_NE(BeginAfterAnswers(800, 600), nullptr);  // the server has read it all

    Display* d = DisplayOf(g_window);
    XImage* shot = XGetImage(d, XWindowOf(g_window), 0, 0, 800, 600, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    auto at = [&](int x, int y) { return static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF; };
    EXPECT_EQ(at(10, 20), 0xFF8000u);
    EXPECT_EQ(at(39, 59), 0xFF8000u);
    EXPECT_EQ(at(40, 60), 0x000000u);
    EXPECT_EQ(at(9, 20), 0x000000u);
    EXPECT_EQ(at(500, 400), 0x20C0E0u);
    EXPECT_EQ(at(559, 449), 0x20C0E0u);
    EXPECT_EQ(at(310, 310), 0x000000u) << "a place written but not sent reached the window";
    XDestroyImage(shot);
}

TEST_F(X11Present, AnImageTheServerMayStillReadIsNotHandedOut) {
    ASSERT_NE(BeginAfterAnswers(800, 600), nullptr);
    SDL_Rect r{0, 0, 64, 64};
    // The server stopped: what is sent now stays unread.
    ASSERT_EQ(kill(g_server, SIGSTOP), 0);
    X11PresentSend(&r, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(X11PresentBegin(800, 600), nullptr) << "try " << i;
    ASSERT_EQ(kill(g_server, SIGCONT), 0);
    // Its completion hands the image out again, without a round trip.
    EXPECT_NE(BeginAfterAnswers(800, 600), nullptr);
    X11PresentStats s = X11PresentGetStats();
    EXPECT_EQ(s.resynced, 0u);
    EXPECT_GE(s.waitedFor, 3u);
    // Frame after frame each completion comes in with the next pump.
    for (int i = 0; i < 20; ++i) {
        X11PresentSend(&r, 1);
        ASSERT_NE(BeginAfterAnswers(800, 600), nullptr) << "frame " << i;
    }
    EXPECT_EQ(X11PresentGetStats().resynced, 0u);
}

TEST_F(X11Present, ANewSizeMakesTheImageAnew) {
    const X11PresentTarget* t = BeginAfterAnswers(800, 600);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->fresh);
    EXPECT_EQ(t->w, 800);
    EXPECT_GE(t->pitch, 800 * 4);
    t = BeginAfterAnswers(800, 600);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->fresh);
    t = BeginAfterAnswers(1024, 768);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->fresh);
    EXPECT_EQ(t->w, 1024);
    EXPECT_EQ(t->h, 768);
    EXPECT_GE(t->pitch, 1024 * 4);
}

}  // namespace
