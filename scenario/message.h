// The message window's story records: the backlog that every message and
// choice appends to, and the read bits of the messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kBacklogRecordCount = 80;
inline constexpr int32_t kBacklogLines = 7;
inline constexpr int32_t kBacklogLineBytes = 64;
// Message numbers with a read bit: 600 words of 32 bits.
inline constexpr uint32_t kReadBitCount = 19200;

enum BacklogKind : int32_t { BacklogMessage = 0, BacklogChoice = 1 };

struct BacklogRecord {
    int32_t kind;
    char lines[kBacklogLines][kBacklogLineBytes];
    int32_t voiceId;      // -1 none
    int32_t lineCount;    // display lines, the closing blank one included
    int32_t choiceIndex;  // a choice's pick, the option's number in the script (1-based); 0 for a message
    // The pick's place among the options the player saw (1-based), which is
    // the record's display line that holds it.  0 for a message.
    int32_t choiceLine;
};

extern std::array<BacklogRecord, kBacklogRecordCount> Backlog;
extern int32_t BacklogCount;
extern int32_t BacklogLineTotal;

// Makes room for one more record (dropping the oldest when all 80 are used)
// and returns the new one, cleared, at index BacklogCount; the caller fills it
// and then calls BacklogCommit.
BacklogRecord& BacklogAppendBegin();
void BacklogCommit(const BacklogRecord& record);
// Copies text into a backlog line: at most 63 bytes, never half a character.
void CopyBacklogLine(char (&line)[kBacklogLineBytes], const char* text);

// Bounded copy for Shift-JIS: at most capacity - 1 bytes of text into
// destination, cut before a two-byte character that would not fit whole;
// always terminated.  Returns the bytes copied.
size_t CopySjisBounded(char* destination, size_t capacity, const char* text);

// The read bit of a message number; a number without a bit reads as unread
// and is never written.
bool MessageRead(uint32_t messageNo);
void SetMessageRead(uint32_t messageNo);

// The delay per typed character and the auto wait for the current settings.
int32_t TypeDelayMs(uint32_t textSpeed);
int32_t AutoWaitMs(uint32_t autoWait);

// Draws a message line (1 to 4) or the name plate (0) in its place.
void SetMessageLayer(int32_t layer, const char* text);

// Makes the message window and its buttons visible (sprites 13 to 19 and 22
// to 26), with the lit face of the auto or skip button while that mode is on.
void ShowMessageWindow();
// Opaque message lines and the click indicator behind the last line before
// the first empty one (after a full line, at the start of the next), its
// blink restarting at now.
void PlaceClickIndicator(uint32_t now);
inline constexpr int32_t kIndicatorSprite = 337;  // the click indicator

// The message window's sprites: the name plate, the frame (13 the left end,
// 14-17 the middles, 18 the right end) and the buttons, 12 to 26 in all.
inline constexpr int32_t kNamePlateSprite = 12, kWindowFrameSprite = 13, kBacklogButtonSprite = 19;
inline constexpr int32_t kWindowFrameRightSprite = 18;
inline constexpr int32_t kSystemMenuButtonSprite = 22, kQuickSaveButtonSprite = 23, kQuickLoadButtonSprite = 24;
inline constexpr int32_t kAutoButtonSprite = 25, kSkipButtonSprite = 26, kLastWindowSprite = 26;
// The auto and skip buttons' cells, plain and with their mode on.
inline constexpr int16_t kAutoButtonCell = 273, kAutoOnCell = 55, kSkipButtonCell = 274, kSkipOnCell = 56;
