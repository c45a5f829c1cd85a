// Stand-ins until the in-game controller and the lists land: the state they
// own, and the set-up the load starts from (the game sheet, the screen's
// cells and sprites cleared, the text layers reset).
#include "screens/play_pending.h"

#include "runtime/text_layer.h"
#include "scenario/game_main.h"
#include "screens/play_rebuild.h"

int32_t PlaySubState = 0;
int32_t WindowHidden = 0;
int32_t RebuildOnResume = 0;
int32_t QuickLoadPending = 0;
int32_t ConfirmKind = 0;
int32_t SlotListPage = 0;
int32_t SlotListSelection = 0;

void PlayUiInit() {
    LoadPlaySheet();
    ClearScreenCells();
    ClearScreenSprites();
    SetPlayObjects();
    ResetAllTextLayers();
}
