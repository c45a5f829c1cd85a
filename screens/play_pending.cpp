#include "screens/play_pending.h"

int32_t SaveListMode = 0;
int32_t SlotListPage = 0;
int32_t SlotListSelection = -1;
void SlotListPageSet(int32_t, int32_t) {}

ExtrasStateRecord ExtrasState;
