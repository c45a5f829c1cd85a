#include "screens/play_pending.h"

int32_t ConfirmKind = 0;
int32_t SlotListPage = 0;
int32_t SlotListSelection = 0;
