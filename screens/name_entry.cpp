#include "screens/name_entry.h"

char FamilyName[256];
char GivenName[256];
int32_t NameEntryFocus = 0;
int32_t NameEntryCaret = 0;
int32_t NameEntryComposing = 0;
int32_t NameEntryCommitted = 0;
