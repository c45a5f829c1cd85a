// Popup help: the balloon that explains the selected item after a second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct PopupHelpStateRecord {
    int32_t request;    // 1 while the screen has an item selected
    int32_t phase;      // 0 starting, 1 waiting, 2 growing, 3 shown (voice pending), 4 shown
    int32_t index;      // popup id of the selected item, -1 none
    int32_t lastIndex;  // the id the balloon belongs to, -1 none
    uint32_t nowTime;
    uint32_t phaseTime;
    int32_t quadrant;  // 2, 4, 6 or 8: the side the balloon opens to
    double anchorX, anchorY;
    double scaleX, scaleY;
};

extern PopupHelpStateRecord PopupHelpState;
extern int32_t PopupByKeyboard;  // 1: anchor at PopupAnchorX/Y, 0: at the mouse
extern double PopupAnchorX, PopupAnchorY;

inline constexpr int32_t kPopupIdCount = 60;
inline constexpr int32_t kPopupTextGroupCount = 49;
inline constexpr int32_t kPopupLineBytes = 64;  // a line's field, its NUL included
inline constexpr uint32_t kPopupDelayMs = 1001;
inline constexpr uint32_t kPopupGrowMs = 301;

// A popup id's row: placement (-1: by the anchor's quadrant), text group,
// voice row (-1 none; the narrator's file number is the row + 1).
struct PopupHelpRow {
    int32_t placement, group, voice;
};
extern std::array<PopupHelpRow, kPopupIdCount> PopupHelpTable;
// Four Shift-JIS lines a group, each under 64 bytes.
extern const std::array<std::array<const char*, 4>, kPopupTextGroupCount> PopupHelpText;

// The narrator's line of a voice row: "SOUND/SE/sv00" + narrator + the row's
// three-digit file number + ".ogg".  A narrator outside 1-5 speaks as 1.
void PopupVoicePath(int32_t voiceRow, int32_t narrator, char* out, size_t outSize);

// Once a frame, before the current screen: turns the screens' requests into
// the balloon, its text and the narrator's line.
void PopupHelpProc();
// Lays the current item's text out on the balloon.
void DrawPopupHelpText(int32_t placement);
