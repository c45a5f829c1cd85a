// Start-up without a display: the game says so in one line on standard error
// and exits at once, instead of running unseen on a driver that draws nowhere.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl_backend.h"
#include "tests/support/headless_env.h"

namespace {

TEST(SdlDisplay, DriversThatDrawNowhereAreRefused) {
    struct Case {
        const char* driver;
        int shows;
    } cases[] = {
        {"x11", 1}, {"wayland", 1}, {"KMSDRM", 1}, {"offscreen", 0}, {"dummy", 0}, {"DUMMY", 0}, {"evdev", 0},
        {"", 1},   {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlVideoDriverShowsAWindow(c.driver), c.shows) << (c.driver ? c.driver : "(none)");
}

struct GameRun {
    int status = -1;  // exit status, or -1 when it had to be killed
    std::string err;
};

// Runs the game with the environment changes (NAME=VALUE sets, NAME alone
// removes) in a scratch directory, reading its standard error; a run that
// does not end within ten seconds is killed and reported as such.
GameRun RunGame(const std::vector<std::string>& envChanges) {
    GameRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        unsetenv("SDL_VIDEODRIVER");
        // Under the address sanitizer the leak checker would add its report of
        // the system's D-Bus library to the one line.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        for (const std::string& e : envChanges) {
            size_t eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::string game = std::string(QV_BINARY_DIR) + "/quenvale";
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    bool killed = false;
    for (int waited = 0;;) {
        pollfd p{fds[0], POLLIN, 0};
        int r = poll(&p, 1, 100);
        if (r > 0) {
            char buf[512];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the game closed its end: it has ended
            run.err.append(buf, static_cast<size_t>(n));
        } else if (++waited >= 100) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

TEST(SdlDisplay, GameWithoutADisplayExitsWithOneLine) {
    ScratchDir dir;
    const std::vector<std::string> cases[] = {
        {"DISPLAY", "WAYLAND_DISPLAY"},
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"},
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy"},
        {"DISPLAY=:97", "WAYLAND_DISPLAY"},  // a display that nothing serves
    };
    for (const auto& env : cases) {
        std::string what;
        for (const std::string& e : env) what += e + " ";
        GameRun run = RunGame(env);
        EXPECT_NE(run.status, -1) << what << ": still running, killed";
        EXPECT_NE(run.status, 0) << what;
        EXPECT_NE(run.status, 127) << what << ": the game could not be started";
        EXPECT_EQ(run.err, kNoDisplayMessage) << what;
    }
}

}  // namespace
