/*
 * Runs the six-item menu over the play screen. The set-up fades the panel in and switches the play
 * sub-state; the per-frame function then takes a selection from the pointer or the arrow keys,
 * lights its highlight, requests its popup help and acts on a decision. An item either closes the
 * menu or hands over to another screen by changing GameState, with play noted as the state to come
 * back to. The selection lives in the shared WindowSelection, -1 meaning none.
 */
#include "screens/system_menu.h"

#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_state.h"
#include "scenario/choice.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/picture_names.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/confirm.h"
#include "screens/menu_common.h"
#include "screens/play.h"
#include "screens/play_rebuild.h"
#include "screens/play_sprites.h"
#include "screens/save_data.h"
#include "screens/save_load.h"

namespace {

constexpr int32_t kPanel = kMenuPanelSprite;
constexpr int32_t kFirstHighlight = kFirstMenuHighlightSprite;
constexpr int32_t kItemCount = 6;
constexpr int32_t kFirstPopup = 6;  // the items' popup help, in item order
// Vertical bands of the items, 48 pixels apart and 32 high, which leaves gaps of 16 between them.
constexpr RangePair kItemBands[kItemCount] = {{184, 216}, {232, 264}, {280, 312}, {328, 360}, {376, 408}, {424, 456}};
// The order is shared: one index picks the band, the highlight sprite and the popup help, so an
// item can't move here alone.
enum Item { ItemSave = 0, ItemLoad, ItemConfig, ItemResume, ItemTitle, ItemQuit };

// The sub-state changes at once, so the scene runs on while the menu fades out and the message
// window, text and choices fade back in.
void CloseMenu() {
    const int32_t frames = HalfSecondFrames();
    PlaySubState = SubRun;
    for (int32_t s = kPanel; s <= kFirstHighlight + 5; ++s) StartAlphaFadeOut(frames, s);
    for (int32_t s = kNamePlateSprite; s <= kLastWindowSprite; ++s) StartAlphaFadeIn(frames, s);
    // The fade functions number the text layers after the sprites: layer 0 is kSpriteCount.
    for (int32_t layer = 0; layer <= 11; ++layer) StartAlphaFadeIn(frames, kSpriteCount + layer);
    for (int32_t s = kFirstChoiceSprite; s < kFirstLitChoiceSprite; ++s) StartAlphaFadeIn(frames, s);
    StartAlphaFadeIn(frames, kIndicatorSprite);
    WindowSelection = WindowSelectionPrev = -1;
}

void LeaveForScreen(int32_t state) {
    GameState = state;
    ReturnState = StatePlay;
    // Play resumes as a running scene on return, not inside the menu.
    PlaySubState = SubRun;
    // The other screen clears the sprites, and with them what says that a
    // character is leaving without a wait; the rebuild on return shows the
    // scene as its changes end.
    ForgetLeavingCharacters();
    // A scene faded out to a colour must not show through the fade to black.
    if (ScenarioState.fadeActive == 1)
        for (int32_t s = 0; s <= 10; ++s) ClearSprite(s);
    FadeState.drawSlot = 1058;
    FadeOutBlack(HalfSecondFrames(), 0, 0);
    PlaySoundSlot(SlotSeDecide, 0);
}

}  // namespace

void SystemMenuInit() {
    SpriteRecord& panel = Sprites[kPanel];
    panel.visible = 1;
    panel.alpha = 0;
    StartAlphaFadeIn(HalfSecondFrames(), kPanel);
    // Closing starts a fade-out on these sprites; a menu opened again before it ends must not have
    // it go on.
    for (int32_t s = kFirstHighlight; s < kFirstHighlight + kItemCount; ++s) Sprites[s].alphaFadeActive = 0;
    WindowSelection = -1;
    // What is not on screen is not recorded by a save made from here.
    ForgetHiddenPictures();
    PlaySubState = SubSystemMenu;
}

void SystemMenuMain() {
    // No key or click is taken while the panel is still fading.
    if (Sprites[kPanel].alphaFadeActive == 1) return;
    for (int32_t s = kFirstHighlight; s < kFirstHighlight + kItemCount; ++s) ShowSprite(s, false);
    int32_t& sel = WindowSelection;
    if (PlayKeyboardMode == 1 && PointerMovedOff(kPlayCursor)) PlayKeyboardMode = 0;
    if (KeyPressed(DIK_UP) || KeyPressed(DIK_DOWN)) {
        // Wraps at both ends and enters from no selection: up from 0 or -1 gives 5, down from 5 or
        // -1 gives 0. Up wins when both are pressed.
        if (KeyPressed(DIK_UP)) sel = sel <= 0 || sel >= kItemCount ? kItemCount - 1 : sel - 1;
        else sel = sel < 0 || sel >= kItemCount - 1 ? 0 : sel + 1;
        PlayKeyboardMode = 1;
        PlaySoundSlot(SlotSeCursor, 0);
    }
    if (PlayKeyboardMode == 0) {
        // In pointer mode the selection is worked out anew each frame, so leaving the columns 306
        // to 496 drops it.
        sel = 305 < MouseState.x && MouseState.x < 497 ? GetRangeIndex(0, kItemCount, MouseState.y, kItemBands) : -1;
    } else if (sel >= 0 && sel < kItemCount) {
        PopupAnchorX = Sprites[kFirstHighlight + sel].x;
        PopupAnchorY = Sprites[kFirstHighlight + sel].y;
        RememberPointer(kPlayCursor);
    }
    if (sel >= 0 && sel < kItemCount) {
        SpriteRecord& h = Sprites[kFirstHighlight + sel];
        h.visible = 1;
        h.alpha = 255;
        h.alphaFadeActive = 0;
    }
    // Runs while WindowSelectionPrev still holds the last frame's selection; the next line
    // overwrites it.
    SoundOnNewSelection(kPlayCursor);
    WindowSelectionPrev = sel;
    if (sel >= 0 && sel < kItemCount) {
        PopupHelpState.request = 1;
        PopupByKeyboard = PlayKeyboardMode;
        PopupHelpState.index = kFirstPopup + sel;
    } else {
        PopupHelpState.request = 0;
    }
    if (DecidePressed()) {
        PopupHelpState.request = 0;
        const bool replay = ReplayMode == 1 || ReplayMode == 2;
        switch (sel) {
            case ItemSave:
            case ItemLoad:
                // A replay can neither save nor load: the decision ends here without a sound.
                if (replay) return;
                SaveListMode = sel == ItemSave ? ListSaveSetUp : ListLoadSetUp;
                SlotListFromGame = 1;
                LeaveForScreen(StateSaveLoadInit);
                return;
            case ItemConfig:
                LeaveForScreen(StateConfigInit);
                return;
            case ItemResume:
                CloseMenu();
                return;
            case ItemTitle:
            case ItemQuit:
                // The dialog is opened without a fade and PlaySubState is left alone, so it still
                // names the menu when play is resumed.
                DialogReturnState = StatePlay;
                GameState = StateConfirmInit;
                ConfirmKind = sel == ItemTitle ? DialogToTitle : DialogQuit;
                PlaySoundSlot(SlotSeDecide, 0);
                return;
            default:
                break;
        }
    }
    // After a decision this is reached only when no item was selected.
    if (MouseState.pressed[1] || BackKeyPressed()) CloseMenu();
}
