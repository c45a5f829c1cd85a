// The save and load lists: fifty slots on ten pages of five, with the
// automatic saves as a third list.
#pragma once

#include <cstddef>
#include <cstdint>

enum SaveListModeValue : int32_t {
    ListLoadSetUp = 0, ListLoad = 1, ListSaveSetUp = 2, ListSave = 3, ListAutoSetUp = 4, ListAuto = 5,
};

extern int32_t SaveListMode;
extern int32_t SlotListPage;           // 0-9
extern int32_t SlotListSelection;      // row 0-4, or the left column's item 0-5; -1 none
extern int32_t SlotListSelectionPrev;
extern int32_t SlotListFocusLeft;      // 1 the left column, 0 the rows
extern int32_t SlotListKeyboardMode;
extern int32_t SlotListMouseX, SlotListMouseY;
extern int32_t SlotListFromGame;       // 1 opened from the system menu
extern int32_t SlotListStatus[5];      // 0 no save, 1 an old one, 2 a current one
extern int32_t SlotListSlotNumber[5];

void SaveLoadInit();  // state 30
void SaveLoadMain();  // state 31, every frame
void LoadListInit();
void LoadListMain();
void SaveListInit();
void SaveListMain();
void AutoSaveListInit();
void AutoSaveListMain();
// Kind 0 the normal slots, 1 the automatic ones; page 0-9.
void SlotListPageSet(int32_t kind, int32_t page);
void SlotListDraw(int32_t kind);
// The page that shows a slot 1-50; 0 for anything else.
int32_t SlotPage(int64_t slot);
// The row's texts as the list prints them, each at most 127 bytes: the
// names, the speaker with the save time, the snippet.
struct SaveRecord;
void SlotRowTexts(const SaveRecord& record, char* names, char* speakerDate, char* snippet, size_t size);
