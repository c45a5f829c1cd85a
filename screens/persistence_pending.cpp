// Stand-ins until the save reader and the scene rebuild land: nothing reads
// as a save, and a load goes straight back to the story.
#include "screens/persistence_pending.h"

#include "screens/play.h"

int32_t LoadGameData(int32_t, int32_t, void*) { return 0; }
void SetLoadGameData() {}
void PlayScreenRebuild() {}
void PlayLoad() {
    QuickLoadPending = 0;
    PlaySubState = SubResume;
}
