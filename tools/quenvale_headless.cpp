// quenvale-headless: runs the game loop without a display, in the current
// directory, on a fake clock, from a timeline of input events; writes the
// frames it is asked for as BMP files and the message boxes to its output.
// The same timeline gives the same output, bit for bit.
//
//   quenvale-headless TIMELINE
//
// Timeline: one event a line, "TIME COMMAND ARGS", TIME in milliseconds of
// game time; '#' starts a comment.
//   move X Y                   cursor in client coordinates
//   press|release BUTTON       left, right or middle
//   click BUTTON               press now, release 50 ms later
//   keydown|keyup KEY          a key name (return, z, f2, up, kpenter, ...) or a code (0x1C)
//   tap KEY                    key down now, up 50 ms later
//   wheel N                    N notches, positive away from the user
//   activate | deactivate | click-activate | minimize | close | escape
//   ime-start                  a composition starts
//   ime-compose TEXT CURSOR    the composition (UTF-8) and its cursor in characters
//   ime-result TEXT            the composition ends with this result (UTF-8)
//   frame FILE.bmp             write the next frame drawn at or after TIME
//   end                        stop
// Without "end" the run stops one second of game time after the last event,
// or when the game quits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "runtime/draw_thread.h"
#include "runtime/window.h"
#include "screens/game_hooks.h"

namespace {

uint32_t g_now = 0;
uint32_t NowMs() { return g_now; }
void Sleep(uint32_t ms) { g_now += ms; }
const PlatformClock kClock{NowMs, Sleep};

struct Event {
    uint32_t time = 0;
    int line = 0;
    std::string command;
    std::vector<std::string> args;
};

struct KeyName {
    const char* name;
    int code;
};
constexpr KeyName kKeys[] = {
    {"escape", 0x01}, {"backspace", 0x0E}, {"tab", 0x0F}, {"return", 0x1C}, {"enter", 0x1C},
    {"lctrl", 0x1D}, {"a", 0x1E}, {"s", 0x1F}, {"d", 0x20}, {"z", 0x2C}, {"x", 0x2D}, {"c", 0x2E},
    {"space", 0x39}, {"f1", 0x3B}, {"f2", 0x3C}, {"kp9", 0x49}, {"kp3", 0x51}, {"kpenter", 0x9C},
    {"rctrl", 0x9D}, {"up", 0xC8}, {"pageup", 0xC9}, {"left", 0xCB}, {"right", 0xCD}, {"down", 0xD0},
    {"pagedown", 0xD1}, {"delete", 0xD3},
};

int KeyCode(const std::string& s) {
    for (const KeyName& k : kKeys)
        if (s == k.name) return k.code;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    if (end && *end == 0 && v >= 0 && v < 256) return static_cast<int>(v);
    return -1;
}

int ButtonIndex(const std::string& s) {
    if (s == "left") return 0;
    if (s == "right") return 1;
    if (s == "middle") return 2;
    return -1;
}

bool Fail(const Event& e, const char* why) {
    std::fprintf(stderr, "timeline line %d: %s\n", e.line, why);
    return false;
}

bool ParseTimeline(const char* path, std::vector<Event>* out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream ss(text);
        std::string time;
        if (!(ss >> time)) continue;
        Event e;
        e.line = lineNo;
        char* end = nullptr;
        unsigned long t = std::strtoul(time.c_str(), &end, 10);
        if (!end || *end) return Fail(e, "the time is not a number");
        e.time = static_cast<uint32_t>(t);
        if (!(ss >> e.command)) return Fail(e, "no command");
        std::string arg;
        while (ss >> arg) e.args.push_back(arg);
        out->push_back(e);
    }
    std::stable_sort(out->begin(), out->end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return true;
}

void WriteBmp(const std::string& path, const uint32_t* pixels) {
    const int w = kScreenW, h = kScreenH, row = w * 3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(row) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    file[26] = 1;
    file[28] = 24;
    put32(34, static_cast<uint32_t>(row) * h);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = &file[54 + static_cast<size_t>(h - 1 - y) * row];
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixels ? pixels[y * w + x] : 0;
            dst[x * 3 + 0] = static_cast<uint8_t>(p);
            dst[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            dst[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::printf("frame %s: cannot write\n", path.c_str());
        return;
    }
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::printf("%u frame %s\n", g_now, path.c_str());
}

size_t g_boxesShown = 0;
void PrintMessageBoxes() {
    const auto& boxes = HeadlessMessageBoxes();
    for (; g_boxesShown < boxes.size(); ++g_boxesShown)
        std::printf("%u messagebox [%s] %s\n", g_now, SjisToUtf8(boxes[g_boxesShown].caption).c_str(),
                    SjisToUtf8(boxes[g_boxesShown].text).c_str());
}

// Applies one event; returns false on a malformed one.  Frame requests and
// delayed releases are queued.
bool Apply(const Event& e, std::vector<std::string>* frames, std::vector<Event>* later, bool* end) {
    const auto& a = e.args;
    const std::string& c = e.command;
    auto need = [&](size_t n) { return a.size() >= n; };
    if (c == "move") {
        if (!need(2)) return Fail(e, "move X Y");
        HeadlessSetCursorClient(std::atoi(a[0].c_str()), std::atoi(a[1].c_str()));
    } else if (c == "press" || c == "release" || c == "click") {
        int b = need(1) ? ButtonIndex(a[0]) : -1;
        if (b < 0) return Fail(e, "a button: left, right or middle");
        HeadlessSetMouseButton(b, c != "release");
        if (c == "click") later->push_back({e.time + 50, e.line, "release", a});
    } else if (c == "keydown" || c == "keyup" || c == "tap") {
        int k = need(1) ? KeyCode(a[0]) : -1;
        if (k < 0) return Fail(e, "a key name or code");
        HeadlessSetKey(k, c != "keyup");
        if (c == "tap") later->push_back({e.time + 50, e.line, "keyup", a});
    } else if (c == "wheel") {
        if (!need(1)) return Fail(e, "wheel N");
        HeadlessAddWheel(std::atoi(a[0].c_str()));
    } else if (c == "activate") {
        HeadlessActivate(1, 0);
    } else if (c == "deactivate") {
        HeadlessActivate(0, 0);
    } else if (c == "click-activate") {
        HeadlessActivate(2, 1);
    } else if (c == "minimize") {
        HeadlessMinimize();
    } else if (c == "close") {
        HeadlessClose();
    } else if (c == "escape") {
        PlatformPostEvent({EventType::KeyDown, VK_ESCAPE_CODE, 0});
    } else if (c == "ime-start") {
        HeadlessImeStart();
    } else if (c == "ime-compose") {
        if (!need(1)) return Fail(e, "ime-compose TEXT [CURSOR]");
        std::string sjis = Utf8ToSjis(a[0]);
        HeadlessImeCompose(sjis, need(2) ? std::atoi(a[1].c_str()) : 0, std::string(sjis.size(), '\0'));
    } else if (c == "ime-result") {
        HeadlessImeResult(need(1) ? Utf8ToSjis(a[0]) : std::string());
    } else if (c == "frame") {
        if (!need(1)) return Fail(e, "frame FILE.bmp");
        frames->push_back(a[0]);
    } else if (c == "end") {
        *end = true;
    } else {
        return Fail(e, "unknown command");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenvale-headless TIMELINE\n");
        return 2;
    }
    std::vector<Event> events;
    if (!ParseTimeline(argv[1], &events)) return 2;
    if (events.empty()) events.push_back({0, 0, "end", {}});

    InstallIndexTables();
    InstallGameHooks();
    PlatformInit(PlatformBackend::Headless);
    PlatformSetClock(&kClock);
    DrawThreadInline = true;
    int r = WinMainStartUp(1);
    PrintMessageBoxes();
    if (r != -2) {
        std::printf("%u exit %d\n", g_now, r);
        return 0;
    }

    std::vector<std::string> frames;
    size_t next = 0;
    bool end = false, running = true;
    while (running && !end) {
        std::vector<Event> later;
        while (next < events.size() && events[next].time <= static_cast<uint32_t>(ClockMs())) {
            if (!Apply(events[next], &frames, &later, &end)) return 2;
            ++next;
        }
        if (!later.empty()) {
            events.insert(events.end(), later.begin(), later.end());
            std::stable_sort(events.begin() + static_cast<long>(next), events.end(),
                             [](const Event& a, const Event& b) { return a.time < b.time; });
        }
        if (end) break;
        if (next >= events.size() && frames.empty() && g_now > events.back().time + 1000) break;
        uint32_t before = g_now;
        running = MessageLoopTurn() != 0;
        if (running) DrawThreadTurn();
        for (const std::string& f : frames) WriteBmp(f, PlatformLastPresented());
        frames.clear();
        PrintMessageBoxes();
        if (g_now == before) g_now += 16;  // no pacing in force: one retrace a turn
    }
    int code = running ? 0 : QuitCode();
    if (running) {
        DrawThreadRunning = 0;
    }
    WinMainShutdown();
    PrintMessageBoxes();
    std::printf("%u exit %d\n", g_now, code);
    return 0;
}
