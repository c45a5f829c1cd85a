// Stand-ins until the controller, the dialog and the save reader land.
#include "screens/menus_pending.h"

#include <cstdio>
#include <cstring>

#include "platform/file_io.h"

int32_t PlaySubState = 0;
int32_t RebuildOnResume = 0;
int32_t ReplayMode = 0;
int32_t WindowSelection = -1;
int32_t WindowSelectionPrev = -1;
int32_t PlayKeyboardMode = 0;
int32_t PlayMouseX = 0, PlayMouseY = 0;
int32_t ConfirmKind = 0;
BacklogRecord Backlog[kBacklogRecordCount];
int32_t BacklogCount = 0;
int32_t BacklogLineTotal = 0;
SaveRecord SlotRecords[5];

// Returns 2 for a "ver1.03" record, 1 for "ver1.01" and 0 for a file that cannot be opened, has
// the wrong size or carries another version. The caller's buffer must hold a whole SaveRecord and
// is written only when the result is not 0.
int32_t LoadGameData(int32_t kind, int32_t slot, void* buffer) {
    char name[64];
    std::snprintf(name, sizeof name, kind == 1 ? "SAVE/a_save%d.sav" : "SAVE/save%d.sav", static_cast<int>(slot));
    std::FILE* f = PlatformOpenRegularFile(name);
    if (!f) return 0;
    static SaveRecord read[2];
    // Asking for one byte more than a record exposes files that are too long as well as too short;
    // the second array element gives that byte room.
    size_t n = std::fread(read, 1, sizeof(SaveRecord) + 1, f);
    std::fclose(f);
    if (n != sizeof(SaveRecord)) return 0;
    int32_t version = 0;
    if (std::strncmp(read[0].version, "ver1.03", sizeof read[0].version) == 0) version = 2;
    if (std::strncmp(read[0].version, "ver1.01", sizeof read[0].version) == 0) version = 1;
    if (version) std::memcpy(buffer, &read[0], sizeof(SaveRecord));
    return version;
}

void RebuildChoiceBoxes() {}
void PlaceClickIndicator() {}
