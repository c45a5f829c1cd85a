// Runs random scripts of the picture and effect opcodes (characters, sways,
// event pictures, backgrounds, cut-ins, fades, flashes, quakes) with random
// keywords, lengths and modes, frame by frame as the game runs them (the
// script with its tweens, the sprite pass, the screen fade), and stops with
// a trap when a wait outlives its length by more than its stages allow, or a
// movement without a wait never ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "platform/platform.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "screens/sys_data.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

const char* const kNames[] = {"ch11101", "ch11102", "ch22201", "ch33301", "ch51115", "bg001", "ev0101", "x"};
const char* const kPositions[] = {"BU_C", "BU_L", "BU_R", "BU_LL", "BU_RR", "BU_ALL", "", "ZZ"};
const char* const kKeywords[] = {"",        "EF_FADE", "EF_LEFT", "EF_RIGHT", "EF_DOWN",  "SP_LINE",
                                 "SP_SLOW", "SP_FAST", "NOSYNC",  "_EF_FADE", "EF_UP",    "SP_LOOP",
                                 "EF_SWAPR", "TRANS_UP", "TRANS_CIRCLE_OPEN", "junk"};
const int16_t kLengths[] = {0, 1, 10, 19, 20, 40, 100, 333, 1000, -5};

void PutText(std::vector<uint8_t>& b, const char* text, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < std::strlen(text) ? static_cast<uint8_t>(text[i]) : 0);
}
void PutShort(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

struct Command {
    char text[160];
    std::vector<uint8_t> bytes;
    int32_t ms;
    uint8_t mode;
};

Command MakeCommand(Reader& r) {
    Command c;
    const uint8_t which = r.Next() % 12;
    const char* name = kNames[r.Next() % 8];
    const char* position = kPositions[r.Next() % 8];
    char effects[32];
    const char* k1 = kKeywords[r.Next() % 16];
    const char* k2 = kKeywords[r.Next() % 16];
    std::snprintf(effects, sizeof effects, "%s%s%s", k1, k2[0] ? "+" : "", k2);
    uint8_t l = r.Next();
    c.ms = l < 200 ? kLengths[l % 10] : (r.Next() | (r.Next() << 8)) % 1500;
    c.mode = r.Next();
    std::vector<uint8_t>& b = c.bytes;
    std::snprintf(c.text, sizeof c.text, "op %d name %s position %s effects %s ms %d mode %d", which, name, position,
                  effects, c.ms, c.mode);
    switch (which) {
        case 0:
            b.push_back(15);
            PutText(b, name, 8);
            PutText(b, position, 24);
            PutText(b, effects, 24);
            PutShort(b, c.ms);
            break;
        case 1:
            b.push_back(16);
            PutText(b, position, 24);
            PutText(b, effects, 24);
            PutShort(b, c.ms);
            break;
        case 4:
            b.push_back(19);
            PutText(b, name, 8);
            PutText(b, effects, 24);
            PutShort(b, c.ms);
            PutShort(b, r.Next() | (r.Next() << 8));
            PutShort(b, static_cast<int8_t>(r.Next()));
            break;
        case 5:
        case 8:
            b.push_back(which == 5 ? 20 : 41);
            PutText(b, which == 5 ? effects : k1, 24);
            PutShort(b, c.ms);
            break;
        case 6:
        case 7:
            b.push_back(which == 6 ? 21 : 40);
            PutText(b, (r.Next() & 1) ? "bg002d/x" : name, 8);
            PutText(b, which == 6 ? effects : k1, 24);
            PutShort(b, c.ms);
            break;
        case 9:
            b.push_back(31);
            PutShort(b, r.Next() % 10);
            PutShort(b, c.ms);
            break;
        case 10:
            b.push_back(32);
            PutShort(b, r.Next() % 20 - 5);
            PutShort(b, r.Next() % 20 - 5);
            PutShort(b, c.ms);
            PutShort(b, r.Next() % 8 - 2);
            break;
        case 11:
            b.push_back(28);
            PutText(b, k1, 24);
            PutShort(b, r.Next() % 10 - 1);
            PutShort(b, c.ms);
            b.push_back(30);
            b.push_back(0);
            break;
        default: {
            b.push_back(which == 2 ? 17 : 18);
            PutText(b, position, 24);
            PutShort(b, r.Next() % 40 - 5);
            char repeat[8];
            std::snprintf(repeat, sizeof repeat, "*%d", static_cast<int>(r.Next() % 6) - 1);
            PutText(b, (r.Next() & 1) ? repeat : "", 24);
            PutShort(b, c.ms);
            PutText(b, effects, 24);
            break;
        }
    }
    return c;
}

// With QV_FUZZ_TRACE set, what ran and how the character sprites stood.
bool Tracing() {
    static const bool on = std::getenv("QV_FUZZ_TRACE") != nullptr;
    return on;
}

void Trace(const char* what) {
    if (!Tracing()) return;
    std::fprintf(stderr, "%s | wait %d kind %d on %d", what, ScenarioState.waitActive, ScenarioState.waitKind,
                 ScenarioState.charOnSprite);
    for (int32_t i = 2; i <= 3; ++i) {
        const SpriteRecord& s = Sprites[i];
        std::fprintf(stderr, " | %d: act %d (%g,%g) -> (%g,%g) fade %d dir %d ease %d step %g f %d/%d ma %d", i,
                     s.active, s.x, s.y, s.moveTargetX, s.moveTargetY, s.alphaFadeActive, s.moveDirection,
                     s.moveEasing, s.moveStep, s.moveFrame, s.moveFrames, s.moveActive);
    }
    std::fprintf(stderr, "\n");
}

void Frame() {
    ResetBuildSide(WriteIndex);
    g_now += 20;
    ScriptMain();
    DrawAllSprites();
    FadeUpdate();
}

bool Unsynced() {
    for (int32_t i = 2; i <= 3; ++i)
        if (Sprites[i].moveActive == 1 || Sprites[i].swayNoSync == 1) return true;
    return ScenarioState.eventInUnsynced == 1 || ScenarioState.eventOutUnsynced == 1 ||
           ScenarioState.bgMoveUnsynced == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInit();
        // Slot sizes are all the sprite pass needs to run the alpha fades.
        for (int32_t slot = 0; slot < 4; ++slot) {
            TextureSlots[slot].width = 1024;
            TextureSlots[slot].height = 1024;
        }
        return true;
    }();
    (void)ready;
    ScenarioInit();
    SpriteInit();
    FadeReset();
    DrawFps = 50;
    SettingsBlock.effectsOn = 1;
    SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
    SetSprite(0, 0x13, 0, 0, 400, 300, 0);

    Reader r{data, size};
    int32_t unsyncFrames = 0;  // the longest movement without a wait that may still run
    for (int command = 0; command < 24 && r.n > 0; ++command) {
        Command c = MakeCommand(r);
        std::vector<uint8_t> script(kScriptHeaderSize, 0);
        script.insert(script.end(), c.bytes.begin(), c.bytes.end());
        SetScriptBytes(script.data(), script.size());
        ScenarioState.messageMode = (c.mode & 3) == 1 ? MsgSkip : ((c.mode & 3) == 2 ? MsgStaffRoll : MsgNormal);
        SettingsBlock.effectsOn = (c.mode & 4) ? 0 : 1;
        const int32_t frames = std::max(1, std::max(0, static_cast<int32_t>(c.ms)) / 20);
        // Stages a wait may pass through: a character in the way fading out
        // for a second, an old picture fading out before the new one comes
        // in, a sway's way home; and a movement without a wait on the same
        // sprite that holds it until it ends.
        const int32_t bound = 3 * frames + 50 + 5 + unsyncFrames;
        Trace(c.text);
        int32_t waited = 0;
        Frame();
        while (ScenarioState.waitActive == 1 || ScenarioState.pc < ScriptLength) {
            if (++waited > bound) {
                Trace("outlived");
                __builtin_trap();
            }
            Frame();
        }
        if (Unsynced()) unsyncFrames = std::max(unsyncFrames, 3 * frames + 50 + 5);
        else unsyncFrames = 0;
        if (c.mode & 0x80) {
            // A few frames of the script going on.
            for (int i = 0; i < (c.mode & 0x38); ++i) Frame();
        }
    }
    int32_t waited = 0;
    while (Unsynced()) {
        if (++waited > unsyncFrames + 5) {
            Trace("never ends");
            __builtin_trap();
        }
        Frame();
    }
    return 0;
}
