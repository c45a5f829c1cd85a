// The message opcodes: a message with its voice, name plate and backlog
// record; the speaker name; closing the window; and the typewriter wait with
// its skip and auto modes and the click indicator.
#include "scenario/message.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/opcodes.h"
#include "scenario/player_names.h"
#include "scenario/screen_helpers.h"
#include "scenario/sjis_text.h"
#include "scenario/window_focus.h"

// Records 0 to BacklogCount - 1 are in use, oldest first, and BacklogLineTotal is the sum of their
// lineCount values.
std::array<BacklogRecord, kBacklogRecordCount> Backlog;
int32_t BacklogCount = 0;
int32_t BacklogLineTotal = 0;

static ScenarioStateRecord& S = ScenarioState;

namespace {

constexpr int32_t kLineBytes = 256;  // a message line after the names are put in
constexpr int32_t kOperandLineBytes = 64;

// Per character, text speeds 0 to 10.
constexpr std::array<int32_t, 11> kTypeDelays = {135, 120, 105, 90, 75, 60, 45, 30, 15, 5, 0};

// A two-byte character starts here (a lead byte with a trail byte after it).
bool TwoByteAt(const char* p) { return IsSjisLead(static_cast<unsigned char>(p[0])) && p[1] != '\0'; }

// Appends text to a buffer of the given capacity, cut on a character boundary.
void AppendBounded(char* buffer, size_t capacity, const char* text) {
    size_t used = std::strlen(buffer);
    if (used + 1 >= capacity) return;
    CopySjisBounded(buffer + used, capacity - used, text);
}

void SetCorners(int32_t layer, int16_t topLeft, int16_t topRight, int16_t bottomRight, int16_t bottomLeft) {
    TextLayer& l = TextLayers[layer];
    l.cornerAlpha[0] = topLeft;
    l.cornerAlpha[1] = topRight;
    l.cornerAlpha[2] = bottomRight;
    l.cornerAlpha[3] = bottomLeft;
}

void ShowNamePlate() {
    SetTextLayer(0, 650, 24, 15, 368, 255, 255, 255, 255, S.speakerName);
    Sprites[kNamePlateSprite].visible = 1;
    SetCorners(0, 255, 255, 255, 255);
}

// A line with the player's name put in for its placeholder: the text before
// the first "#", the name, the text after the last "#".
void SubstituteName(char (&line)[kLineBytes]) {
    const char* name = nullptr;
    if (std::strstr(line, "#Family#")) name = FamilyName;
    else if (std::strstr(line, "#First#")) name = GivenName;
    if (!name) return;
    // "Hi #First#!" becomes "Hi ", GivenName and "!". A plain byte search is enough because "#"
    // (0x23) cannot be a Shift-JIS trail byte.
    const char* first = std::strchr(line, '#');
    const char* last = std::strrchr(line, '#');
    char out[kLineBytes] = {};
    std::memcpy(out, line, static_cast<size_t>(first - line));
    AppendBounded(out, sizeof out, name);
    AppendBounded(out, sizeof out, last + 1);
    std::memcpy(line, out, sizeof out);
}

// The voice id of the operand: -1 for "NO", for an empty field or for
// anything but digits.
int32_t ParseVoiceId(const char* text) {
    if (std::strcmp(text, "NO") == 0 || text[0] == '\0') return -1;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return -1;
    return ParseDecimal(text);
}

// Whether the character's voice is switched on: any stored non-zero value,
// and a character without a switch is always heard.
bool VoiceSwitchedOn(int32_t character) {
    if (character < 0 || character >= 8) return true;
    return S.voiceOn[character] != 0;
}

// Loads and plays the voice as the character's switch and the mode say;
// returns the id, -1 when it is not there.  *missing is set when a voice
// that should play was not found.
int32_t StartVoice(int32_t character, int32_t id, bool* missing) {
    // With the switch on, the voice is really loaded; with it off, LoadVoice only tests presence,
    // so the id can still go into the backlog while nothing sounds.
    if (VoiceSwitchedOn(character)) {
        ReleaseSoundSlot(SlotVoice);
        if (LoadVoice(SlotVoice, id, 1) != 1) {
            *missing = true;
            ReleaseSoundSlot(SlotVoice);
            return -1;
        }
        PlaySoundSlot(SlotVoice, 0);
        // While skipping, the voice is cut off at once, but the load has confirmed the id that is
        // returned for the backlog.
        if (S.messageMode == MsgSkip) ReleaseSoundSlot(SlotVoice);
        return id;
    }
    if (LoadVoice(SlotVoice, id, 0) != 1) id = -1;
    ReleaseSoundSlot(SlotVoice);
    return id;
}

// Fills the slot from BacklogAppendBegin in place and commits last, since BacklogCommit adds the
// finished lineCount to the total. Empty script lines are left out, so the rest close up. A
// speaker and two text lines give 1 + 2 + 1 = 4 display lines; the most possible is 1 + 4 + 1 = 6,
// within the seven stored.
void AppendMessageRecord(int32_t voiceId, bool voiceField, bool missing) {
    BacklogRecord& r = BacklogAppendBegin();
    r.voiceId = voiceId;
    CopyBacklogLine(r.lines[0], S.speakerName);
    // A voice without a name keeps a blank first line for the voice icon.
    if (S.speakerName[0] != '\0' || (voiceField && !missing)) r.lineCount += 1;
    for (int i = 0; i < 4; ++i) {
        if (S.lines[i][0] == '\0') continue;
        CopyBacklogLine(r.lines[r.lineCount], S.lines[i]);
        r.lineCount += 1;
    }
    r.lineCount += 1;
    r.kind = BacklogMessage;
    BacklogCommit(r);
}

void StartTypewriter() {
    std::memset(TypeBuffer, 0, sizeof TypeBuffer);
    TypeCharIndex = 0;
    S.typeLine = 1;
    S.waitStart = TimeGetTime();
    S.waitActive = 1;
    S.waitKind = WaitKindMessage;
    S.messageComplete = 0;
}

void ShowAllLines() {
    for (int32_t i = 1; i <= 4; ++i) {
        SetMessageLayer(i, S.lines[i - 1]);
        SetCorners(i, 255, 255, 255, 255);
    }
}

// Call this once the text is in the layers, because PlaceClickIndicator measures the layer's text.
void FinishMessage(uint32_t now) {
    S.messageComplete = 1;
    PlaceClickIndicator(now);
}

// Also cuts off a voice that is still playing, so dismissing a message early silences it.
void EndMessage() {
    S.waitActive = 0;
    S.lastTime = 0;
    S.typeLine = 0;
    TypeCharIndex = 0;
    Sprites[kIndicatorSprite].visible = 0;
    S.messageComplete = 0;
    StopSoundSlot(SlotVoice);
    ReleaseSoundSlot(SlotVoice);
}

// Alpha climbs to 255 over 500 ms and falls over the next 500; 250 ms into a rise gives 250 * 255
// / 500 = 127. The unsigned subtraction survives the timer wrapping, and the 64-bit product keeps
// long gaps from overflowing.
void BlinkIndicator(uint32_t now) {
    SpriteRecord& ind = Sprites[kIndicatorSprite];
    int64_t step = int64_t{static_cast<int32_t>(now - ind.blinkStart)} * 255 / 500;
    if (ind.blinkPhase == 0) {
        if (step >= 255) {
            ind.alpha = 255;
            ind.blinkPhase = 1;
            ind.blinkStart = now;
        } else {
            ind.alpha = static_cast<int16_t>(step);
        }
    } else {
        int64_t a = 255 - step;
        if (a <= 0) {
            ind.alpha = 0;
            ind.blinkPhase = 0;
            ind.blinkStart = now;
        } else {
            ind.alpha = static_cast<int16_t>(a);
        }
    }
}

// One step of the typewriter on line typeLine; returns true once all four
// lines are done.
bool TypeStep(uint32_t now) {
    // Each line goes through two stages: its characters are typed one per call, then its
    // right-hand corners fade in over 500 ms, after which typeLine moves on.
    int32_t line = S.typeLine;
    if (line < 1 || line > 4) return true;
    SetCorners(line, 255, 0, 0, 255);
    const char* text = S.lines[line - 1];
    int32_t at = TypeCharIndex;
    if (at < 0 || at >= kLineBytes) at = kLineBytes - 1;
    if (text[at] != '\0') {
        // A lead byte just before the terminator is typed alone, so typing
        // never steps past the end of the line.
        int32_t bytes = TwoByteAt(text + at) ? 2 : 1;
        size_t used = strnlen(TypeBuffer, sizeof TypeBuffer);
        if (used + static_cast<size_t>(bytes) < sizeof TypeBuffer) {
            std::memcpy(TypeBuffer + used, text + at, static_cast<size_t>(bytes));
            TypeBuffer[used + static_cast<size_t>(bytes)] = '\0';
        }
        // Advances even when TypeBuffer had no room, otherwise the line would never reach its end.
        TypeCharIndex = at + bytes;
        SetMessageLayer(line, TypeBuffer);
        // Times the delay to the next character and, after the last one, the corner fade.
        S.waitStart = now;
        return false;
    }
    // An empty line after a typed one finishes in one call: waitStart still dates from the last
    // character, so 500 ms have already passed. An empty first line runs the full 500 ms from
    // StartTypewriter.
    int64_t r = int64_t{static_cast<int32_t>(now - S.waitStart)} * 255 / 500;
    if (r < 255) {
        int16_t a = static_cast<int16_t>(r < 0 ? 0 : r);
        TextLayers[line].cornerAlpha[1] = a;
        TextLayers[line].cornerAlpha[2] = a;
        return false;
    }
    TextLayers[line].cornerAlpha[1] = 255;
    TextLayers[line].cornerAlpha[2] = 255;
    S.typeLine = line + 1;
    if (S.typeLine == 5) return true;
    TypeCharIndex = 0;
    std::memset(TypeBuffer, 0, sizeof TypeBuffer);
    return false;
}

}  // namespace

void PlaceClickIndicator(uint32_t now) {
    for (int32_t i = 1; i <= 4; ++i) SetCorners(i, 255, 255, 255, 255);
    // Line j - 1 is drawn on layer j, so the count of leading filled lines is also the layer
    // number of the last of them. With none, j is 0 and the name plate's layer is used.
    int32_t j = 0;
    while (j < 4 && S.lines[j][0] != '\0') ++j;
    const TextLayer& ref = TextLayers[j];  // the layer before the first empty line
    int32_t n = static_cast<int32_t>(strnlen(ref.text, sizeof ref.text)) / 2;
    SpriteRecord& ind = Sprites[kIndicatorSprite];
    // Two bytes count as one character, 24 pixels wide. Ten of them with ref.x at 32 put the
    // indicator at 32 + 24 * 10 = 272. A line of 24 is full, so the indicator goes to x 32 one row
    // down: with two lines, y is 432 + 72 = 504.
    if (n == 24) {
        ind.x = 32;
        ind.y = 432 + 36 * j;
    } else {
        ind.x = ref.x + 24 * n;
        ind.y = ref.y + 3;
    }
    ind.visible = 1;
    ind.alpha = 0;
    ind.blinkPhase = 0;
    ind.blinkStart = now;
}

// --- shared pieces -----------------------------------------------------------------

size_t CopySjisBounded(char* destination, size_t capacity, const char* text) {
    // Zero capacity leaves destination untouched, without even a terminator.
    if (capacity == 0) return 0;
    size_t n = 0;
    while (text[n] != '\0') {
        size_t step = TwoByteAt(text + n) ? 2 : 1;
        // With capacity 4 and two two-byte characters, the second would bring the length to 4,
        // over the 3 allowed, so 2 bytes are copied.
        if (n + step > capacity - 1) break;
        n += step;
    }
    std::memcpy(destination, text, n);
    destination[n] = '\0';
    return n;
}

void CopyBacklogLine(char (&line)[kBacklogLineBytes], const char* text) {
    std::memset(line, 0, sizeof line);
    CopySjisBounded(line, sizeof line, text);
}

// With 80 records stored, the others move down one place and the total is summed again without the
// dropped one. The new slot is not counted until BacklogCommit, so a second call before that
// returns the same slot, cleared.
BacklogRecord& BacklogAppendBegin() {
    if (BacklogCount >= kBacklogRecordCount) {
        for (int32_t k = 0; k + 1 < kBacklogRecordCount; ++k) Backlog[k] = Backlog[k + 1];
        Backlog[kBacklogRecordCount - 1] = BacklogRecord{};
        BacklogCount = kBacklogRecordCount - 1;
        BacklogLineTotal = 0;
        for (int32_t k = 0; k < BacklogCount; ++k) BacklogLineTotal += Backlog[k].lineCount;
    }
    if (BacklogCount < 0) BacklogCount = 0;
    BacklogRecord& r = Backlog[BacklogCount];
    r = BacklogRecord{};
    return r;
}

// The record already sits in Backlog and only the counters change here, so lineCount must be final
// by now.
void BacklogCommit(const BacklogRecord& record) {
    BacklogLineTotal += record.lineCount;
    BacklogCount += 1;
}

// Number 70 is bit 6 of word 2 (70 / 32 = 2, 70 % 32 = 6). The range test comes first because
// 19200 is already one past the last bit.
bool MessageRead(uint32_t messageNo) {
    if (messageNo >= kReadBitCount) return false;
    return (SettingsBlock.readFlags[messageNo / 32] >> (messageNo % 32)) & 1u;
}

void SetMessageRead(uint32_t messageNo) {
    if (messageNo >= kReadBitCount) return;
    SettingsBlock.readFlags[messageNo / 32] |= 1u << (messageNo % 32);
}

int32_t TypeDelayMs(uint32_t textSpeed) { return kTypeDelays[textSpeed > 10 ? 10 : textSpeed]; }

// Runs from 5000 ms at setting 0 down to 0 at 10; setting 3 gives 5000 - 1500 = 3500.
int32_t AutoWaitMs(uint32_t autoWait) { return 5000 - 500 * static_cast<int32_t>(autoWait > 10 ? 10 : autoWait); }

void SetMessageLayer(int32_t layer, const char* text) {
    if (layer == 0) {
        SetTextLayer(0, 650, 24, 15, 368, 255, 255, 255, 255, text);
        return;
    }
    SetTextLayer(layer, 650 + layer, 24, 32, 395 + 36 * layer, 255, 255, 255, 255, text);
}

void ShowMessageWindow() {
    for (int32_t s = kWindowFrameSprite; s <= kBacklogButtonSprite; ++s) Sprites[s].visible = 1;
    for (int32_t s = kSystemMenuButtonSprite; s <= kLastWindowSprite; ++s) Sprites[s].visible = 1;
    if (S.messageMode == MsgAuto) Sprites[kAutoButtonSprite].cell = kAutoOnCell;
    if (S.messageMode == MsgSkip) Sprites[kSkipButtonSprite].cell = kSkipOnCell;
}

// --- the opcodes -------------------------------------------------------------------

void ScrMessage() {
    S.effectBusy = 0;
    std::memset(S.lines, 0, sizeof S.lines);
    S.messageNo = GetLong(S.pc);
    GetTextField(S.pc + 4, 8, S.voiceText, sizeof S.voiceText);
    int32_t character = GetShort(S.pc + 12);
    if (character >= 1 && character <= 5) SettingsBlock.navigator = static_cast<uint8_t>(character);

    int32_t voiceId = ParseVoiceId(S.voiceText);
    bool missing = false;
    voiceId = StartVoice(character, voiceId, &missing);

    ShowNamePlate();
    if (S.nameHidden == 1) {
        Sprites[kNamePlateSprite].visible = 0;
        SetTextLayer(0, 650, 24, 15, 368, 255, 255, 255, 255, "");
        std::memset(S.speakerName, 0, sizeof S.speakerName);
    }
    for (int32_t layer = 1; layer <= 5; ++layer) ResetTextLayer(layer);

    for (int i = 0; i < 4; ++i) {
        GetTextField(S.pc + 14 + kOperandLineBytes * i, kOperandLineBytes, S.lines[i], sizeof S.lines[i]);
        SubstituteName(S.lines[i]);
    }
    AppendMessageRecord(voiceId, std::strcmp(S.voiceText, "NO") != 0, missing);

    uint32_t number = static_cast<uint32_t>(S.messageNo);
    if (S.messageMode == MsgSkip) {
        ReleaseSoundSlot(SlotVoice);
        if (SettingsBlock.skipKind != 0 || MessageRead(number)) {
            std::memset(TypeBuffer, 0, sizeof TypeBuffer);
            ShowAllLines();
        } else {
            // An unread message ends skipping and is read with its voice.
            StartTypewriter();
            S.messageMode = MsgNormal;
            bool again = false;
            StartVoice(character, ParseVoiceId(S.voiceText), &again);
        }
    } else {
        StartTypewriter();
    }

    // The window is shown already when one of these frame pieces is: the
    // left end, the first and third middles, the right end.
    constexpr int32_t kFramePieces[4] = {kWindowFrameSprite, kWindowFrameSprite + 1, kWindowFrameSprite + 3,
                                         kWindowFrameRightSprite};
    if (std::none_of(std::begin(kFramePieces), std::end(kFramePieces), [](int32_t s) { return Sprites[s].visible != 0; })) {
        if (S.speakerName[0] != '\0') ShowNamePlate();
        ShowMessageWindow();
    }
    S.windowClosed = 0;
    SetMessageRead(number);
}

// Builds speakerName from a 24-byte field in two passes: marks are cleaned out into plate, then a
// #keyword# is replaced by a name. The result stays in ScenarioState for the ScrMessage that
// follows.
void ScrName() {
    std::memset(S.speakerName, 0, sizeof S.speakerName);
    S.nameHidden = 0;
    char name[32];
    GetTextField(S.pc, 24, name, sizeof name);

    // The name with its brackets turned into blanks and its stars dropped.
    char plate[64] = {};
    size_t n = 0;
    for (const char* p = name; *p;) {
        if (TwoByteAt(p)) {
            uint8_t trail = static_cast<uint8_t>(p[1]);
            bool lead81 = static_cast<uint8_t>(p[0]) == 0x81;
            // The pair 81 9A ends the scan and sets nameHidden, which makes ScrMessage hide the
            // plate; the text before the pair is still stored.
            if (lead81 && trail == 0x9A) {
                S.nameHidden = 1;
                break;
            }
            if (!(lead81 && trail == 0x99) && n + 2 < sizeof plate) {
                bool bracket = lead81 && (trail == 0x79 || trail == 0x7A);
                plate[n++] = p[0];
                plate[n++] = static_cast<char>(bracket ? 0x40 : trail);
            }
            p += 2;
        } else {
            if (n + 1 < sizeof plate) plate[n++] = *p;
            p += 1;
        }
    }
    if (S.nameHidden == 1) {
        CopySjisBounded(S.speakerName, sizeof S.speakerName, plate);
        return;
    }

    const char* first = StrChrSjis(plate, '#');
    if (!first) {
        CopySjisBounded(S.speakerName, sizeof S.speakerName, plate);
        return;
    }
    // The keyword runs to the second "#", or to the end of the name.
    char keyword[64] = {};
    const char* second = StrChrSjis(first + 1, '#');
    // plate holds at most 63 bytes and one of them is the "#", so length is at most 62 and the
    // zero-filled keyword stays terminated.
    size_t length = second ? static_cast<size_t>(second - first - 1) : std::strlen(first + 1);
    std::memcpy(keyword, first + 1, length);

    static const char kBlank[] = "\x81\x40";
    char built[300] = {};
    // Only the text between the marks counts: anything around it in plate is discarded, and a
    // blank is put in front of the substituted name.
    if (std::strcmp(keyword, "Family") == 0) {
        std::strcpy(built, kBlank);
        AppendBounded(built, sizeof built, FamilyName);
    } else if (std::strcmp(keyword, "First") == 0) {
        std::strcpy(built, kBlank);
        AppendBounded(built, sizeof built, GivenName);
    } else if (std::strcmp(keyword, "Kirisato") == 0 && ScriptVar(5) >= 0 && ScriptVar(5) <= 2) {
        // The range test on ScriptVar(5) guards this three-entry table; with another value the
        // keyword itself is shown, as an unknown keyword is.
        static const char* const kForms[] = {"\x83\x7D\x83\x58\x83\x5E\x81\x5B", "Kirisato", "Souma"};
        std::strcpy(built, kBlank);
        AppendBounded(built, sizeof built, kForms[ScriptVar(5)]);
    } else {
        std::memcpy(built, keyword, sizeof keyword);
    }
    CopySjisBounded(S.speakerName, sizeof S.speakerName, built);
}

void ScrWindowOff() {
    for (int32_t layer = 0; layer <= 5; ++layer) ResetTextLayer(layer);
    for (int32_t s = kNamePlateSprite; s <= kLastWindowSprite; ++s) Sprites[s].visible = 0;
    Sprites[kIndicatorSprite].visible = 0;
    std::memset(S.speakerName, 0, sizeof S.speakerName);
    S.effectBusy = 1;
    S.windowClosed = 1;
}

void WaitMessage() {
    uint32_t now = TimeGetTime();
    bool decide = DecidePressed();
    bool skipping = S.messageMode == MsgSkip;
    if (S.messageComplete == 0) {
        S.lastTime = now;
        bool atOnce = SettingsBlock.textSpeed >= 10 ||
                      (MessageTakesDecide() && (decide || skipping));
        if (atOnce) {
            ShowAllLines();
            FinishMessage(now);
            return;
        }
        if (static_cast<int32_t>(now - S.waitStart) < TypeDelayMs(SettingsBlock.textSpeed)) return;
        if (TypeStep(now)) FinishMessage(now);
        return;
    }

    if (skipping || S.messageMode == MsgAuto) {
        if (decide || skipping) {
            EndMessage();
            return;
        }
        if (S.autoArmed == 0) {
            S.waitStart = now;
            S.autoArmed = 1;
        } else {
            S.lastTime = now;
            if (static_cast<int32_t>(now - S.waitStart) > AutoWaitMs(SettingsBlock.autoWait)) {
                // The voice is heard out before the next message.
                if (IsSoundPlaying(SlotVoice)) return;
                S.autoArmed = 0;
                EndMessage();
                return;
            }
        }
    } else {
        BlinkIndicator(now);
    }
    if (MessageTakesDecide() && (decide || skipping)) EndMessage();
}
