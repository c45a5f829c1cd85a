// The save and load lists' page and row and the extras' record, until those
// screens land with them.  Same names and types as theirs.
#pragma once

#include <cstdint>

extern int32_t SaveListMode;       // 0 the load list to set up, 2 the save list
extern int32_t SlotListPage;       // the page on screen, 0-9
extern int32_t SlotListSelection;  // the row 0-4 picked on it, -1 none
// Rereads the page's five records (kind 0 normal, 1 automatic slots).
void SlotListPageSet(int32_t kind, int32_t page);

struct ExtrasStateRecord {
    int32_t item;
    int32_t page;
    int32_t keyboardMode;
};
extern ExtrasStateRecord ExtrasState;
