/*
 * Defines the title screen's selection state, starting on item 0.
 */
#include "screens/extras_pending.h"

int32_t TitleSelection = 0;
int32_t TitleKeyboardMode = -1;
