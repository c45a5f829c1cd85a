// quenvale-headless: runs the game loop without a display, in the current
// directory, on a fake clock, from a timeline of input events; writes the
// frames it is asked for as BMP files and the message boxes to its output.
// The same timeline gives the same output, bit for bit.  The timeline's
// statements are in kHelp below, which --help prints.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "game/game_hooks.h"
#include "platform/file_io.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/sjis.h"
#include "runtime/draw_thread.h"
#include "runtime/settings.h"
#include "runtime/window.h"
#include "scenario/interpreter.h"

namespace {

const char kUsage[] = "usage: quenvale-headless [--count-opcodes] TIMELINE\n";
const char kHelp[] =
    "Runs the game in the current directory (a data set: PICTURE/, SOUND/, SCRIPT/,\n"
    "SAVE/) without a window, on a fake clock, from a timeline of input events.\n"
    "Prints each frame written and each message box as \"TIME frame FILE\" and\n"
    "\"TIME messagebox [CAPTION] TEXT\", then \"TIME exit CODE\".\n"
    "\n"
    "With --count-opcodes the last lines before the exit line say how many times\n"
    "each script opcode ran (\"opcodes 1:N 2:N ...\") and which never ran\n"
    "(\"opcodes-missing ...\" or \"opcodes-missing none\").\n"
    "\n"
    "Timeline: one event a line, \"TIME COMMAND ARGS\", TIME in milliseconds of\n"
    "game time (0 to 2147483647); '#' starts a comment.  The game's window starts active.\n"
    "  move X Y                   cursor in client coordinates (-32768 to 32767)\n"
    "  press|release BUTTON       left, right or middle\n"
    "  click BUTTON               press now, release 50 ms later\n"
    "  keydown|keyup KEY          a key name (return, z, f2, up, kpenter, ...) or a code (0x1C)\n"
    "  tap KEY                    key down now, up 50 ms later\n"
    "  wheel N                    N notches (-273 to 273), positive away from the user\n"
    "  activate | deactivate       the window gains or loses the focus (the game pauses while inactive)\n"
    "  click-activate             a click on the inactive window activates it\n"
    "  minimize | close           the window is minimised, or closed (the game quits)\n"
    "  escape                     the Esc key's window message (leaves full screen, then minimises)\n"
    "  ime-start                  a composition starts\n"
    "  ime-compose TEXT [CURSOR]  the composition (UTF-8) and its cursor in characters (0 to its length)\n"
    "  ime-result TEXT            the composition ends with this result (UTF-8)\n"
    "  frame FILE.bmp             write the next frame drawn at or after TIME (800 x 600, 24-bit)\n"
    "  end                        stop\n"
    "Without \"end\" the run stops one second of game time after the last event,\n"
    "or when the game quits.  A malformed timeline exits with 2 before the run, a\n"
    "frame that cannot be written makes the run exit with 1, and so does a SAVE\n"
    "folder that another copy of the game holds (one line on standard error,\n"
    "before the run).\n";

// Game time in milliseconds, and the time stamp of the output lines. It moves only when the game
// sleeps through kClock or when main's loop adds a step; real time never enters, which is what
// keeps runs repeatable.
uint32_t g_now = 0;
uint32_t NowMs() { return g_now; }
// Returns at once: sleeping just moves the clock on.
void Sleep(uint32_t ms) { g_now += ms; }
const PlatformClock kClock{NowMs, Sleep};

// The wall clock a save records follows the game clock from a fixed moment
// (1 April 2026, 10:00), so saves and their lists come out the same every run.
// A timeline lasts under 25 days, so the day stays within April.
void FixedLocalTime(PlatformDateTime* out) {
    // Seconds since midnight of 1 April, starting at 10:00. At g_now = 50400000 (14 hours) s is
    // 36000 + 50400 = 86400, which gives 2 April, 00:00:00.
    uint32_t s = 10 * 3600 + g_now / 1000;
    *out = {2026, 4, 1 + static_cast<int>(s / 86400), static_cast<int>(s / 3600 % 24),
            static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
}

// One timeline statement. The line number is kept for error messages. Apply builds delayed
// releases by listing the fields in this order, so reordering them means changing those places
// too.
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
// KeyCode searches this table before it tries a number, and --help prints the names from it.
// Several names may share a code, as "return" and "enter" do. A name must not start with a digit,
// or it could hide a numeric code.
constexpr KeyName kKeys[] = {
    {"escape", 0x01}, {"backspace", 0x0E}, {"tab", 0x0F}, {"return", 0x1C}, {"enter", 0x1C},
    {"lctrl", 0x1D}, {"a", 0x1E}, {"s", 0x1F}, {"d", 0x20}, {"z", 0x2C}, {"x", 0x2D}, {"c", 0x2E},
    {"space", 0x39}, {"f1", 0x3B}, {"f2", 0x3C}, {"kp9", 0x49}, {"kp3", 0x51}, {"kpenter", 0x9C},
    {"rctrl", 0x9D}, {"up", 0xC8}, {"pageup", 0xC9}, {"left", 0xCB}, {"right", 0xCD}, {"down", 0xD0},
    {"pagedown", 0xD1}, {"delete", 0xD3},
};

// A whole decimal number from lo to hi; false for anything else.
bool ParseNumber(const std::string& s, long lo, long hi, long* value) {
    // strtol would skip leading blanks and take a '+'; this test refuses both, along with the
    // empty string.
    if (s.empty() || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // errno catches overflow and *end catches trailing characters such as "12x". A lone "-" fails
    // too, as strtol then leaves end at the start. On failure *value is left untouched.
    if (errno != 0 || !end || *end || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Times stay below 2^31 so a delayed release or the run's last second never wraps.
constexpr long kMaxTime = INT32_MAX;
// Window coordinates are 16-bit; a wheel delta of N x 120 fits 16 bits too.
constexpr long kCoordMin = INT16_MIN, kCoordMax = INT16_MAX;
// 32767 / 120 gives 273: 273 x 120 = 32760 still fits 16 bits, 274 x 120 = 32880 does not.
constexpr long kMaxNotches = INT16_MAX / 120;

// Returns the code for a name or number, or -1, which Check reports as an unknown key.
int KeyCode(const std::string& s) {
    for (const KeyName& k : kKeys)
        if (s == k.name) return k.code;
    if (s.empty() || s[0] < '0' || s[0] > '9') return -1;
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x1C", "28" and the octal "034" all give 28. "1C" is refused
    // because the C is left over.
    long v = std::strtol(s.c_str(), &end, 0);
    if (errno == 0 && end && *end == 0 && v >= 0 && v < 256) return static_cast<int>(v);
    return -1;
}

// Characters of a UTF-8 text (bytes that do not continue a character).
long Utf8Length(const std::string& s) {
    long n = 0;
    // Continuation bytes have the form 10xxxxxx, so E3 81 82, one kana in three bytes, counts as
    // 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The index that HeadlessSetMouseButton is given; -1 marks an unknown name, which Check turns away
// before Apply can pass it on.
int ButtonIndex(const std::string& s) {
    if (s == "left") return 0;
    if (s == "right") return 1;
    if (s == "middle") return 2;
    return -1;
}

// The result is always false, so a caller can report and give up in one return statement.
bool Fail(const Event& e, const std::string& why) {
    std::fprintf(stderr, "timeline line %d: %s\n", e.line, why.c_str());
    return false;
}

bool Check(const Event& e);

// Reads and checks the whole timeline before the game starts, stopping at the first bad line, so a
// mistake near the end cannot waste a run.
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
        // The comment is cut before the line is split, so a '#' ends the statement even inside an
        // argument.
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream ss(text);
        std::string time;
        // A line that is blank, or was nothing but a comment, has no first word and is skipped; it
        // still counts in lineNo.
        if (!(ss >> time)) continue;
        Event e;
        e.line = lineNo;
        long t = 0;
        if (!ParseNumber(time, 0, kMaxTime, &t))
            return Fail(e, "the time \"" + time + "\" is not a number of milliseconds from 0 to " +
                               std::to_string(kMaxTime));
        e.time = static_cast<uint32_t>(t);
        if (!(ss >> e.command)) return Fail(e, "no command");
        std::string arg;
        while (ss >> arg) e.args.push_back(arg);
        if (!Check(e)) return false;
        out->push_back(e);
    }
    // Lines need not be in time order. The sort is stable, so a press and a release both at 100
    // are applied in the order they were written.
    std::stable_sort(out->begin(), out->end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return true;
}

// Writes one frame; false (and a line on stderr) when the file cannot be
// written whole.
bool WriteBmp(const std::string& path, const uint32_t* pixels) {
    // BMP rows must fill whole groups of 4 bytes. 800 x 3 = 2400 already does, so there is no
    // padding; another screen width might need some.
    const int w = kScreenW, h = kScreenH, row = w * 3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(row) * h, 0);
    // BMP fields are little-endian whatever the host: the size of an 800 x 600 file, 54 + 1440000
    // = 0x15F936, is stored as 36 F9 15 00.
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
    // One plane and 24 bits a pixel. These are 16-bit fields whose high bytes stay zero from the
    // fill above, as does the compression field, which means uncompressed.
    file[26] = 1;
    file[28] = 24;
    put32(34, static_cast<uint32_t>(row) * h);
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means the rows run bottom up, so screen row 0 goes last,
        // at 54 + 599 x 2400.
        uint8_t* dst = &file[54 + static_cast<size_t>(h - 1 - y) * row];
        for (int x = 0; x < w; ++x) {
            // Null pixels give a black frame. Otherwise 0x00112233 is written as 33 22 11, the
            // blue, green, red order of BMP.
            uint32_t p = pixels ? pixels[y * w + x] : 0;
            dst[x * 3 + 0] = static_cast<uint8_t>(p);
            dst[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            dst[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes before ok in the test so that the file is closed even after a short write.
    if (f) ok = std::fclose(f) == 0 && ok;  // a full disk shows at the close
    if (!ok) {
        std::fprintf(stderr, "frame %s: cannot write\n", path.c_str());
        return false;
    }
    std::printf("%u frame %s\n", g_now, path.c_str());
    return true;
}

// How many entries of the platform's message box list are already printed. PrintMessageBoxes
// carries on from here, so calling it again repeats nothing; main calls it after the start-up,
// after a turn and after the shutdown.
size_t g_boxesShown = 0;
void PrintMessageBoxes() {
    const auto& boxes = HeadlessMessageBoxes();
    for (; g_boxesShown < boxes.size(); ++g_boxesShown)
        std::printf("%u messagebox [%s] %s\n", g_now, SjisToUtf8(boxes[g_boxesShown].caption).c_str(),
                    SjisToUtf8(boxes[g_boxesShown].text).c_str());
}

// Checks one event's command and arguments; false (with a line on stderr)
// for a malformed one.
bool Check(const Event& e) {
    const auto& a = e.args;
    const std::string& c = e.command;
    // Tests for a minimum, so surplus arguments are accepted and ignored.
    auto need = [&](size_t n) { return a.size() >= n; };
    auto range = [](const std::string& what, const std::string& value, long lo, long hi) {
        return what + " \"" + value + "\" must be a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi);
    };
    // Receives numbers that are only being checked; Apply parses them again through NumberArg.
    long v = 0;
    if (c == "move") {
        if (!need(2)) return Fail(e, "move X Y");
        if (!ParseNumber(a[0], kCoordMin, kCoordMax, &v)) return Fail(e, range("move: X", a[0], kCoordMin, kCoordMax));
        if (!ParseNumber(a[1], kCoordMin, kCoordMax, &v)) return Fail(e, range("move: Y", a[1], kCoordMin, kCoordMax));
    } else if (c == "press" || c == "release" || c == "click") {
        if (!need(1)) return Fail(e, c + " needs a button: left, right or middle");
        if (ButtonIndex(a[0]) < 0) return Fail(e, "unknown button \"" + a[0] + "\" (left, right or middle)");
    } else if (c == "keydown" || c == "keyup" || c == "tap") {
        if (!need(1)) return Fail(e, c + " needs a key name or code");
        if (KeyCode(a[0]) < 0)
            return Fail(e, "unknown key \"" + a[0] + "\" (a name such as return, z, f2, up, or a code 0 to 255)");
    } else if (c == "wheel") {
        if (!need(1)) return Fail(e, "wheel N");
        if (!ParseNumber(a[0], -kMaxNotches, kMaxNotches, &v))
            return Fail(e, range("wheel: N", a[0], -kMaxNotches, kMaxNotches));
    } else if (c == "ime-compose") {
        if (!need(1)) return Fail(e, "ime-compose TEXT [CURSOR]");
        // The cursor's upper limit depends on the text: a composition of 3 characters takes 0 to
        // 3, where 3 is the position after the last one.
        long length = Utf8Length(a[0]);
        if (need(2) && !ParseNumber(a[1], 0, length, &v))
            return Fail(e, range("ime-compose: CURSOR", a[1], 0, length) + " (the composition's length)");
    } else if (c == "frame") {
        if (!need(1)) return Fail(e, "frame FILE.bmp");
    } else if (c != "activate" && c != "deactivate" && c != "click-activate" && c != "minimize" && c != "close" &&
               c != "escape" && c != "ime-start" && c != "ime-result" && c != "end") {
        return Fail(e, "unknown command \"" + c + "\"");
    }
    return true;
}

// A missing argument reads as 0, which is how ime-compose without CURSOR puts the cursor at the
// start. The full range of long is allowed here because Check has already applied the real limits.
long NumberArg(const Event& e, size_t i) {
    long v = 0;
    if (i < e.args.size()) ParseNumber(e.args[i], LONG_MIN, LONG_MAX, &v);
    return v;
}

// Applies one event that Check accepted.  Frame requests and delayed
// releases are queued.
void Apply(const Event& e, std::vector<std::string>* frames, std::vector<Event>* later, bool* end) {
    // Arguments are indexed without a size test wherever Check has made them compulsory; a new
    // command needs its own branch in both functions.
    const auto& a = e.args;
    const std::string& c = e.command;
    if (c == "move") {
        HeadlessSetCursorClient(static_cast<int>(NumberArg(e, 0)), static_cast<int>(NumberArg(e, 1)));
    } else if (c == "press" || c == "release" || c == "click") {
        HeadlessSetMouseButton(ButtonIndex(a[0]), c != "release");
        // The release goes to later, not straight into the timeline: e refers to an element of
        // that vector, and growing it here could leave e dangling. The 50 ms run from the event's
        // own time, so a click at 100 is released at 150 even if it was applied late.
        if (c == "click") later->push_back({e.time + 50, e.line, "release", a});
    } else if (c == "keydown" || c == "keyup" || c == "tap") {
        HeadlessSetKey(KeyCode(a[0]), c != "keyup");
        if (c == "tap") later->push_back({e.time + 50, e.line, "keyup", a});
    } else if (c == "wheel") {
        HeadlessAddWheel(static_cast<int>(NumberArg(e, 0)));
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
        // Posts a key message to the window, whereas "keydown escape" goes through HeadlessSetKey.
        PlatformPostEvent({EventType::KeyDown, VK_ESCAPE_CODE, 0});
    } else if (c == "ime-start") {
        HeadlessImeStart();
    } else if (c == "ime-compose") {
        std::string sjis = Utf8ToSjis(a[0]);
        // The cursor is passed on as a count of characters, while the zero bytes of the last
        // argument match the length of the Shift-JIS text in bytes.
        HeadlessImeCompose(sjis, static_cast<int>(NumberArg(e, 1)), std::string(sjis.size(), '\0'));
    } else if (c == "ime-result") {
        // Check lets this command through without a text; the result is then an empty string.
        HeadlessImeResult(!a.empty() ? Utf8ToSjis(a[0]) : std::string());
    } else if (c == "frame") {
        // The name just waits here; main writes the file after the next turn, when the picture
        // includes the events applied so far.
        frames->push_back(a[0]);
    } else if (c == "end") {
        *end = true;
    }
}

void PrintOpcodeCounts() {
    std::string counts = "opcodes", missing = "opcodes-missing";
    // Starts at 1, so slot 0 of the counters is not reported.
    for (int op = 1; op < kOpcodeCount; ++op) {
        counts += " " + std::to_string(op) + ":" + std::to_string(OpcodeRunCount[op]);
        if (OpcodeRunCount[op] == 0) missing += " " + std::to_string(op);
    }
    // Still equal to its opening word means that no opcode was added to the list.
    if (missing == "opcodes-missing") missing += " none";
    std::printf("%u %s\n%u %s\n", g_now, counts.c_str(), g_now, missing.c_str());
}

}  // namespace

// Parses the timeline, sets up the headless platform, runs the game's start-up and then alternates
// between applying due events and giving the game one turn. The game's own exit code appears only
// in the "exit" line; the process returns 2 for bad usage or a bad timeline, 1 for a busy save
// folder or a failed frame, and otherwise 0.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        std::fputs("Key names:", stdout);
        for (const KeyName& k : kKeys) std::printf(" %s", k.name);
        std::fputs("\n", stdout);
        return 0;
    }
    bool countOpcodes = argc == 3 && std::strcmp(argv[1], "--count-opcodes") == 0;
    if (argc != 2 && !countOpcodes) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<Event> events;
    if (!ParseTimeline(argv[argc - 1], &events)) return 2;
    // An empty timeline becomes a single "end" at time 0, so that events.back() in the loop has an
    // element to look at.
    if (events.empty()) events.push_back({0, 0, "end", {}});

    InstallIndexTables();
    InstallGameHooks();
    PlatformInit(PlatformBackend::Headless);
    // The clock and the date source are in place before the start-up, so whatever time it takes or
    // reads is already the fake one.
    PlatformSetClock(&kClock);
    PlatformSetLocalTimeSource(FixedLocalTime);
    DrawThreadInline = true;
    // The start-up would refuse with the game's message box; a driver says so
    // on its error output and fails.
    if (PlatformLockFolder(kSaveFolder) == FolderLock::Busy) {
        std::fprintf(stderr, "quenvale-headless: %s is in use by another copy of the game\n", kSaveFolder);
        return 1;
    }
    int r = WinMainStartUp(1);
    PrintMessageBoxes();
    // -2 means that the start-up succeeded and the loop may run; any other value is an exit code,
    // reported here without entering the loop.
    if (r != -2) {
        if (countOpcodes) PrintOpcodeCounts();
        std::printf("%u exit %d\n", g_now, r);
        return 0;
    }

    std::vector<std::string> frames;
    // Events before next have been applied; those from next on are pending and sorted by time.
    size_t next = 0;
    bool end = false, running = true, framesWritten = true;
    while (running && !end) {
        std::vector<Event> later;
        // Applies everything that has come due, which can be several events when the last turn
        // moved the clock far.
        while (next < events.size() && events[next].time <= static_cast<uint32_t>(ClockMs())) {
            Apply(events[next], &frames, &later, &end);
            ++next;
        }
        if (!later.empty()) {
            events.insert(events.end(), later.begin(), later.end());
            // Sorts just the pending part, so applied events are not run again. Being stable, it
            // puts a release due at 150 after the timeline's own events at 150. Since the merge
            // waits until the pass above is over, the game gets a turn between a click's press and
            // its release.
            std::stable_sort(events.begin() + static_cast<long>(next), events.end(),
                             [](const Event& a, const Event& b) { return a.time < b.time; });
        }
        // Leaves before the turn, so nothing more is drawn once "end" has been applied.
        if (end) break;
        // The last event may be a delayed release: with a final tap at 2000 the key goes up at
        // 2050, and the run stops once the clock is past 3050.
        if (next >= events.size() && frames.empty() && g_now > events.back().time + 1000) break;
        uint32_t before = g_now;
        running = MessageLoopTurn() != 0;
        // Skipped once the message loop has reported the quit.
        if (running) DrawThreadTurn();
        // WriteBmp stands first in the test so that a failed frame does not keep the others from
        // being written. Names queued for the same turn all receive the same picture.
        for (const std::string& f : frames) framesWritten = WriteBmp(f, PlatformLastPresented()) && framesWritten;
        frames.clear();
        PrintMessageBoxes();
        // Without this step a turn that never sleeps would leave the clock standing, and the next
        // event or the stop would never come due.
        if (g_now == before) g_now += 16;  // no pacing in force: one retrace a turn
    }
    // Still running means that the timeline ended the run, which counts as 0; otherwise the game
    // quit with a code of its own.
    int code = running ? 0 : QuitCode();
    if (running) {
        // The game did not quit by itself here, so the driver clears the flag before the shutdown.
        DrawThreadRunning = 0;
    }
    WinMainShutdown();
    // Picks up boxes raised during the shutdown, ahead of the exit line.
    PrintMessageBoxes();
    if (countOpcodes) PrintOpcodeCounts();
    std::printf("%u exit %d\n", g_now, code);
    return framesWritten ? 0 : 1;
}
