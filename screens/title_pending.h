// Stand-ins for what the title, the dialog and the name entry use of screens
// that have not landed yet: the in-game controller's state, the save and load
// lists' page, the save records of the page and the extras' record.  Same
// names and types as theirs.
#pragma once

#include <cstdint>

extern int32_t PlaySubState;      // 6: the load after the fade
extern int32_t QuickLoadPending;  // 1: the load takes the quick save
extern int32_t ReplayMode;        // 0 play, 1 a scene replay, 2 an ending replay

extern int32_t SaveListMode;       // 0 the load list to set up, 2 the save list
extern int32_t SlotListPage;       // the page on screen, 0-9
extern int32_t SlotListSelection;  // the row 0-4 picked on it, -1 none
// Rereads the page's five records (kind 0 normal, 1 automatic slots).
void SlotListPageSet(int32_t kind, int32_t page);

// The record of one saved game (4252 bytes on disk).
struct SaveRecord {
    char bytes[4252];
};
extern SaveRecord SlotRecords[5];

struct ExtrasStateRecord {
    int32_t item;
    int32_t page;
    int32_t keyboardMode;
};
extern ExtrasStateRecord ExtrasState;
