// Stand-ins until the backlog view and the system menu land: each closes at
// once and returns to the story through the scene rebuild.
#include "screens/menus_pending.h"

#include "screens/play.h"

namespace {
void BackToStory() {
    PlaySubState = SubResume;
    RebuildOnResume = 1;
}
}  // namespace

void BacklogInit() { PlaySubState = SubBacklog; }
void BacklogMain() { BackToStory(); }
void SystemMenuInit() { PlaySubState = SubSystemMenu; }
void SystemMenuMain() { BackToStory(); }
