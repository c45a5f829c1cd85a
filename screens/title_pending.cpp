// Stand-ins until the in-game controller, the save and load lists, the save
// records and the extras land.
#include "screens/title_pending.h"

int32_t PlaySubState = 0;
int32_t QuickLoadPending = 0;
int32_t ReplayMode = 0;

int32_t SaveListMode = 0;
int32_t SlotListPage = 0;
int32_t SlotListSelection = -1;
void SlotListPageSet(int32_t, int32_t) {}

SaveRecord SlotRecords[5];

ExtrasStateRecord ExtrasState;
