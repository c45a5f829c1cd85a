#include "screens/save_data.h"

int32_t SaveGameData(int32_t, int32_t, int32_t, void*) { return 0; }
