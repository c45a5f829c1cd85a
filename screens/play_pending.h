// The dialog's kind and the save and load lists' page and row, until those
// screens land with them.  Same names and types as theirs.
#pragma once

#include <cstdint>

extern int32_t ConfirmKind;       // the dialog's kind: 4 a slot load, 5 an automatic one
extern int32_t SlotListPage;      // the list page on screen
extern int32_t SlotListSelection; // the row 0-4 picked on it
