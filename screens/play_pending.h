// The extras' record, until that screen lands with it.  Same name and type
// as its own.
#pragma once

#include <cstdint>

struct ExtrasStateRecord {
    int32_t item;
    int32_t page;
    int32_t keyboardMode;
};
extern ExtrasStateRecord ExtrasState;
