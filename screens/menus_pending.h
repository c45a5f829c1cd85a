// Stand-ins for what the menus use of screens that have not landed in this
// branch yet: the in-game controller's state, the backlog records, the dialog's
// kind and the save records of the list page.  Same names and types as theirs.
#pragma once

#include <cstddef>
#include <cstdint>

extern int32_t PlaySubState;         // 0 resume, 1 run, 2/3 backlog, 4/5 system menu, 6 load
extern int32_t RebuildOnResume;      // 1: the next resume rebuilds the scene
extern int32_t ReplayMode;           // 0 play, 1 a scene replay, 2 an ending replay
extern int32_t WindowSelection;      // the message window's item, -1 none
extern int32_t WindowSelectionPrev;
extern int32_t PlayKeyboardMode;     // 1 while the keys drive the window
extern int32_t PlayMouseX, PlayMouseY;

extern int32_t ConfirmKind;  // 1 title, 2 quit, 3 save, 4 load, 5 automatic load

struct BacklogRecord {
    int32_t kind;  // 0 message, 1 choices
    char lines[7][64];
    int32_t voiceId;      // -1 none
    int32_t lineCount;    // display lines, the closing blank line included
    int32_t choiceIndex;  // the 1-based pick among the options shown; 0 a message
};
inline constexpr int32_t kBacklogRecordCount = 80;
extern BacklogRecord Backlog[kBacklogRecordCount];
extern int32_t BacklogCount;
extern int32_t BacklogLineTotal;

#pragma pack(push, 1)
struct SaveRecord {
    char version[12];
    uint32_t opOffset;
    uint8_t flags[32];
    char scriptName[256];
    char bgName[256];
    char charImage[2][256];
    char charMask[2][256];
    char eventName[256];
    char bgmName[256];
    char familyName[16];
    char givenName[16];
    char speakerName[16];
    char snippet[32];
    char lines[4][256];
    uint32_t fadeActive;
    uint16_t time[6];  // year, month, day, hour, minute, second
    int32_t vars[256];
    uint32_t charPos[2];
    uint32_t tintKind;
};
#pragma pack(pop)
static_assert(sizeof(SaveRecord) == 4252);
static_assert(offsetof(SaveRecord, speakerName) == 0x850);
static_assert(offsetof(SaveRecord, time) == 0xC84);

extern SaveRecord SlotRecords[5];
// 2 a current save, 1 an old one, 0 none.
int32_t LoadGameData(int32_t kind, int32_t slot, void* buffer);

// The scene rebuild's pieces that closing the backlog reuses: the waiting
// choice's texts and boxes, and the click indicator after the last line.
void RebuildChoiceBoxes();
void PlaceClickIndicator();
