// The game while a story is read: starting a new game or a replay, the play
// sub-states, one interpreter frame per frame, Ctrl for skipping, the staff
// roll's strips, and the message window's six buttons and keys.
#include "screens/play.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "data/index_tables.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "runtime/capture.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/choice.h"
#include "scenario/game_state.h"
#include "scenario/interpreter.h"
#include "scenario/message.h"
#include "scenario/opcodes.h"
#include "scenario/picture_names.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/backlog.h"
#include "screens/menu_common.h"
#include "screens/name_entry.h"
#include "screens/play_rebuild.h"
#include "screens/play_sprites.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"
#include "screens/system_menu.h"

int32_t WindowSelectionPrev = 0;
int32_t PlayKeyboardMode = 0;
int32_t PlayMouseX = 0, PlayMouseY = 0;
// 1 after HideWindow; PlayRun then stops calling ScriptMain, so the story stands still until
// ShowHiddenWindow.
int32_t WindowHidden = 0;
int32_t RebuildOnResume = 0;
int32_t QuickLoadPending = 0;
// 0 in a normal game. 1 and 2 make PlayInit start ReplayScript, and a value other than 0 blocks
// quick save and quick load.
int32_t ReplayMode = 0;
// May fill all 64 bytes without a terminator; PlayInit copies it into a buffer one byte longer.
char ReplayScript[64];

static ScenarioStateRecord& S = ScenarioState;

namespace {


// One button of the message window. ShowButtonCells puts the normal cell back first, after which
// HighlightSelection may set the lit one; popupId is the help requested while the button is
// selected.
struct ButtonRow {
    int32_t selection, sprite, normal, lit, modeOn, popupId;
};
constexpr ButtonRow kButtons[] = {
    {ButtonBacklog, kBacklogButtonSprite, 272, 52, -1, 0},
    {ButtonAuto, kAutoButtonSprite, kAutoButtonCell, 53, kAutoOnCell, 1},
    {ButtonSkip, kSkipButtonSprite, kSkipButtonCell, 54, kSkipOnCell, 2},
    {ButtonSystemMenu, kSystemMenuButtonSprite, 275, 57, -1, 3},
    {ButtonQuickSave, kQuickSaveButtonSprite, 276, 58, -1, 5},
    {ButtonQuickLoad, kQuickLoadButtonSprite, 277, 59, -1, 4},
};

// Choices and -1 have no row and give nullptr, which callers read as no button selected.
const ButtonRow* FindButton(int32_t selection) {
    for (const ButtonRow& b : kButtons)
        if (b.selection == selection) return &b;
    return nullptr;
}

void SetVisible(int32_t first, int32_t last, uint8_t visible) {
    for (int32_t s = first; s <= last; ++s) Sprites[s].visible = visible;
}

void SetLayersVisible(int32_t first, int32_t last, uint8_t visible) {
    for (int32_t l = first; l <= last; ++l) TextLayers[l].visible = visible;
}

bool Pressed(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys)
        if (KeyboardState.pressed[k]) return true;
    return false;
}

bool Held(std::initializer_list<uint8_t> keys) {
    for (uint8_t k : keys)
        if (KeyboardState.down[k]) return true;
    return false;
}

bool ChoiceWaiting() { return S.waitActive != 0 && S.waitKind == WaitKindSelect; }

// Clamped because the count indexes the choice sprites and their hit areas.
int32_t WaitingChoices() {
    return S.choiceCount < 0 ? 0 : (S.choiceCount > kMaxChoices ? kMaxChoices : S.choiceCount);
}

// The focus under a point: a button of the column, else a waiting choice.
int32_t SelectionAt(int32_t x, int32_t y) {
    // The button column is tested first and returns without touching choiceHover.
    if (x > 642 && x < 769) {
        static constexpr RangePair kRows[] = {{424, 461}, {462, 499}, {500, 537}, {538, 575}};
        int32_t row = GetRangeIndex(0, 4, y, kRows);
        if (row == 0) {
            // The top row holds three buttons side by side: x 700 is ButtonAuto, while 683, 684
            // and 725 fall on the seams and select nothing.
            if (x < 683) return ButtonBacklog;
            if (x > 684 && x < 725) return ButtonAuto;
            if (x > 725) return ButtonSkip;
            return -1;
        }
        if (row >= 1) return ButtonSystemMenu + row - 1;
        return -1;
    }
    if (!ChoiceWaiting()) return -1;
    int32_t n = WaitingChoices();
    int32_t hit = -1;
    if (x > Sprites[kFirstChoiceSprite].x && x < Sprites[kFirstChoiceSprite + kMaxChoices].x + 24) {
        for (int32_t i = 0; i < n && hit < 0; ++i) {
            int32_t top = ChoiceHitTop(n, i);
            if (y > top && y < top + kChoiceHitHeight) hit = i + 1;
        }
    }
    S.choiceHover = hit;
    return hit;
}

void ShowButtonCells() {
    for (const ButtonRow& b : kButtons) Sprites[b.sprite].cell = static_cast<int16_t>(b.normal);
    if (S.messageMode == MsgAuto) Sprites[kAutoButtonSprite].cell = kAutoOnCell;
    if (S.messageMode == MsgSkip) Sprites[kSkipButtonSprite].cell = kSkipOnCell;
}

// Has to follow ShowButtonCells, which would overwrite the lit cell. A button whose mode is on
// keeps its on-cell. Under keyboard control the popup is anchored at the button, as the pointer
// may be elsewhere.
void HighlightSelection() {
    const ButtonRow* b = FindButton(WindowSelection);
    if (!b) return;
    bool modeOn = (b->selection == ButtonAuto && S.messageMode == MsgAuto) ||
                  (b->selection == ButtonSkip && S.messageMode == MsgSkip);
    if (!modeOn) Sprites[b->sprite].cell = static_cast<int16_t>(b->lit);
    if (PlayKeyboardMode) {
        PopupAnchorX = Sprites[b->sprite].x;
        PopupAnchorY = Sprites[b->sprite].y;
    }
}

// Selections 1 to n are choices and 6 to 11 the buttons; the numbers between are jumped over. With
// three choices, next goes from 3 to 6 and from 11 to 1, and back goes from 6 to 3 and from 1 to
// 11. With no choice waiting the step stays within 6-11, and from -1 it enters at 6 or 11.
void StepSelection(bool next) {
    int32_t v = WindowSelection + (next ? 1 : -1);
    if (ChoiceWaiting()) {
        int32_t n = WaitingChoices();
        if (next) {
            if (v < 1) v = 1;
            else if (v > n && v < 6) v = 6;
            else if (v > 11) v = 1;
        } else {
            if (v > n && v < 6) v = n;
            else if (v < 1) v = 11;
        }
    } else if (next) {
        if (v > 11 || v < 6) v = 6;
    } else if (v < 6) {
        v = 11;
    }
    WindowSelection = v;
    PlayKeyboardMode = 1;
}

// Only visibility and the popup request change; texts, choices and the wait stay as they are,
// which lets ShowHiddenWindow bring them back.
void HideWindow() {
    PopupHelpState.request = 0;
    PopupHelpState.index = -1;
    WindowHidden = 1;
    SetVisible(kNamePlateSprite, kLastWindowSprite, 0);
    SetLayersVisible(0, 11, 0);
    Sprites[kIndicatorSprite].visible = 0;
    SetVisible(kFirstChoiceSprite, kLastChoiceSprite, 0);
}

// Not everything HideWindow hid comes back: name plate, indicator and choice boxes depend on the
// scenario state, so the range here starts at the window frame and not at the name plate.
void ShowHiddenWindow() {
    WindowHidden = 0;
    SetVisible(kWindowFrameSprite, kLastWindowSprite, 1);
    if (S.nameHidden != 1) Sprites[kNamePlateSprite].visible = 1;
    SetLayersVisible(0, 11, 1);
    if (S.messageComplete == 1) Sprites[kIndicatorSprite].visible = 1;
    if (S.waitKind == WaitKindSelect) SetChoiceBoxesVisible(WaitingChoices(), S.choiceTiles, true);
}

void OpenBacklog() {
    PlaySubState = SubBacklogInit;
    for (int32_t l = 0; l <= 11; ++l) SetTextLayer(l, 650 + l, 24, 0, 300, 255, 255, 255, 255, "");
    Sprites[kIndicatorSprite].visible = 0;
}

void OpenSystemMenu() {
    int32_t frames = HalfSecondFrames();
    for (int32_t s = kNamePlateSprite; s <= kLastWindowSprite; ++s) StartAlphaFadeOut(frames, s);
    // Text layers come after the sprites in the fade numbering, layer 0 being kSpriteCount.
    for (int32_t l = 0; l <= 11; ++l) StartAlphaFadeOut(frames, kSpriteCount + l);
    for (int32_t s = kFirstChoiceSprite; s < kFirstLitChoiceSprite; ++s) StartAlphaFadeOut(frames, s);
    StartAlphaFadeOut(frames, kIndicatorSprite);
    // The picture a manual save from this visit keeps.
    GetScreenShot("test.bmp", 0, 0, 116, 85);
    PlaySubState = SubSystemMenuInit;
}

void QuickSave() {
    // A replay refuses without a sound; a missing saveGameData or a result other than 1 gets the
    // refuse sound below.
    if (ReplayMode != 0) return;
    ForgetHiddenPictures();
    int32_t written = ScenarioCalls.saveGameData ? ScenarioCalls.saveGameData(0, SaveKindQuick, 0, nullptr) : 0;
    // The saved sound promises a save the player can load.
    PlaySoundSlot(written == 1 ? SlotSeSave : SlotSeRefuse, 0);
}

// A quick save worth leaving the game for: present, not empty, and one the
// reader accepts (a record it refuses would be applied to a reset game).
bool QuickSaveLoadable() {
    std::FILE* f = PlatformOpenRegularFile(kQuickSavePath);
    if (!f) return false;
    int first = std::fgetc(f);
    std::fclose(f);
    if (first == EOF) return false;
    // Static to keep the record off the stack; it serves only this check, and loading the save for
    // use is left to PlayLoad.
    static SaveRecord record;
    return LoadGameData(SaveKindQuick, 0, &record) != 0;
}

// The save is checked before anything changes, so a refusal leaves the game running as it was.
// After that the black fade covers the switch: PlayMain holds SubLoad until the fade ends and then
// calls PlayLoad, while music, script effects and voice are released at once.
void QuickLoad() {
    if (ReplayMode != 0 || !QuickSaveLoadable()) return;
    FadeOutBlack(HalfSecondFrames(), 0, 0);
    FadeState.drawSlot = 1058;
    GameState = StatePlay;
    PlaySubState = SubLoad;
    QuickLoadPending = 1;
    ReleaseSoundSlot(SlotBgm);
    ReleaseSoundSlot(SlotScriptSe);
    ReleaseSoundSlot(SlotVoice);
}

// The button's action; returns true when the frame ends with it.
bool RunButton(int32_t selection) {
    // True makes MessageWindowInput stop at once; false lets it run its last steps, among them the
    // right-button test that ends skipping.
    switch (selection) {
        case ButtonBacklog:
            OpenBacklog();
            return false;
        case ButtonAuto:
            if (S.messageMode == MsgAuto) {
                S.messageMode = MsgNormal;
                Sprites[kAutoButtonSprite].cell = kAutoButtonCell;
            } else {
                S.messageMode = MsgAuto;
                Sprites[kAutoButtonSprite].cell = kAutoOnCell;
            }
            return true;
        case ButtonSkip:
            if (S.messageMode == MsgSkip) {
                S.messageMode = MsgNormal;
                Sprites[kSkipButtonSprite].cell = kSkipButtonCell;
                return true;
            }
            S.messageMode = MsgSkip;
            Sprites[kSkipButtonSprite].cell = kSkipOnCell;
            return false;
        case ButtonSystemMenu:
            OpenSystemMenu();
            return true;
        case ButtonQuickSave:
            QuickSave();
            return false;
        case ButtonQuickLoad:
            QuickLoad();
            return false;
        default:
            return false;
    }
}

// The actions of the window; returns true when the frame ends at once.
bool RunActions() {
    if (DecidePressed()) {
        PopupHelpState.request = 0;
        // A click acts on what lies under the pointer now, even when the keyboard had selected
        // something else.
        if (MouseState.pressed[0]) {
            WindowSelection = SelectionAt(MouseState.x, MouseState.y);
            // While skipping, clicks on these lower buttons are swallowed without a sound; the
            // decide key still reaches them.
            if (S.messageMode == MsgSkip && WindowSelection >= ButtonSystemMenu && WindowSelection <= ButtonQuickLoad)
                return true;
        }
        // QuickSave plays its own sound for success or refusal.
        if (WindowSelection != -1 && WindowSelection != ButtonQuickSave) PlaySoundSlot(SlotSeDecide, 0);
        return RunButton(WindowSelection);
    }
    if (KeyboardState.pressed[DIK_SPACE]) {
        HideWindow();
        return false;
    }
    // The return matters: without it the next test would see MsgAuto and switch it straight off
    // again.
    if (KeyboardState.pressed[DIK_F1] && S.messageMode == MsgNormal) {
        S.messageMode = MsgAuto;
        Sprites[kAutoButtonSprite].cell = kAutoOnCell;
        return true;
    }
    if (KeyboardState.pressed[DIK_F1] && S.messageMode == MsgAuto) {
        S.messageMode = MsgNormal;
        Sprites[kAutoButtonSprite].cell = kAutoButtonCell;
        return true;
    }
    if (MouseState.pressed[1]) {
        if (S.messageMode == MsgSkip || S.messageMode == MsgAuto) S.messageMode = MsgNormal;
        else if (S.messageMode == MsgNormal) HideWindow();
        return false;
    }
    if (MouseState.pressed[2] && S.messageMode != MsgSkip) {
        OpenSystemMenu();
        PopupHelpState.request = 0;
        return false;
    }
    if (MouseState.wheel > MouseState.prevWheel || Pressed({DIK_PRIOR, DIK_NEXT, DIK_NUMPAD9, DIK_NUMPAD3})) {
        OpenBacklog();
        PopupHelpState.request = 0;
    }
    return false;
}

// Moves the strips by elapsed time and not per frame: from 820 to 1660, 2500 of 10000 ms give 820
// + 840 x 0.25 = 1030. Positions are computed afresh from the leg's start, so slow frames add no
// drift.
void AdvanceStaffRoll() {
    uint32_t now = TimeGetTime();
    StaffRollTimer.now = now;
    // Unsigned subtraction stays right when the millisecond counter wraps.
    uint32_t elapsed = now - StaffRollTimer.startTime;
    // A leg length of 0 would divide by zero.
    double leg = StaffRollTimer.legLength ? static_cast<double>(StaffRollTimer.legLength) : 1.0;
    for (int32_t i = 0; i < kStaffRollSpriteCount; ++i) {
        SpriteRecord& r = Sprites[kStaffRollTopSprite + i];
        r.x = r.moveStartX + (r.moveTargetX - r.moveStartX) * static_cast<double>(elapsed) / leg;
    }
    if (elapsed < StaffRollTimer.legLength) return;
    StaffRollTimer.legLength = 10000;
    StaffRollTimer.startTime = TimeGetTime();
    static constexpr double kLegs[2][4][2] = {
        {{820, 1660}, {-20, 820}, {-20, -840}, {820, -20}},  // toggle was 1
        {{-20, 820}, {820, 1660}, {820, -20}, {-20, -840}},  // toggle was 0
    };
    // The row is taken before the toggle flips. Strips 0 and 1 trade places: the one that reached
    // 820 goes on to 1660 while the other starts again at -20. Strips 2 and 3 do the same in the
    // other direction, ending at -840.
    int row = StaffRollTimer.legToggle == 1 ? 0 : 1;
    StaffRollTimer.legToggle = StaffRollTimer.legToggle == 1 ? 0 : 1;
    for (int32_t i = 0; i < 4; ++i) {
        SpriteRecord& r = Sprites[kStaffRollTopSprite + i];
        r.x = r.moveStartX = kLegs[row][i][0];
        r.moveTargetX = kLegs[row][i][1];
    }
}

// The game sheet into texture slot 4 by its fixed rows of the set index.

}  // namespace

void PlayUiInit() {
    LoadPlaySheet();
    ClearScreenCells();
    ClearScreenSprites();
    // Records and both counters are reset together, since the counters describe what the records
    // hold.
    for (BacklogRecord& r : Backlog) r = BacklogRecord{};
    SetPlayObjects();
    ResetAllTextLayers();
    BacklogCount = 0;
    BacklogLineTotal = 0;
}

// Starts the first script, then for a replay resets the scenario once more and loads ReplayScript
// in its place. The script name is stored after each load step even when no loadScript hook is
// set.
void PlayInit() {
    PlayUiInit();
    ScenarioInit();
    if (ScenarioCalls.loadScript) ScenarioCalls.loadScript(kFirstScript);
    std::snprintf(S.scriptName, sizeof S.scriptName, "%s", kFirstScript);
    if (SettingsBlock.flag115Bit & 1) SetScriptFlag(115, 1);
    if (SettingsBlock.flag116Bit & 1) SetScriptFlag(116, 1);
    if (SettingsBlock.allFlowersBit & 1) SetScriptFlag(1, 1);
    if (ReplayMode == 1 || ReplayMode == 2) {
        ScenarioInit();
        // One extra zero byte ends the string when the name fills ReplayScript.
        char script[sizeof ReplayScript + 1] = {};
        std::memcpy(script, ReplayScript, sizeof ReplayScript);
        if (ScenarioCalls.loadScript) ScenarioCalls.loadScript(script);
        std::snprintf(S.scriptName, sizeof S.scriptName, "%s", script);
        for (int32_t s = 0; s <= 6; ++s) ClearSprite(s);
        // A replay speaks with the names the player kept, not ones typed since.
        std::memset(FamilyName, 0, sizeof FamilyName);
        std::memset(GivenName, 0, sizeof GivenName);
        std::memcpy(FamilyName, SettingsBlock.familyName, strnlen(SettingsBlock.familyName, sizeof SettingsBlock.familyName));
        std::memcpy(GivenName, SettingsBlock.givenName, strnlen(SettingsBlock.givenName, sizeof SettingsBlock.givenName));
    }
    ReleaseSoundSlot(SlotBgm);
    PlaySubState = SubResume;
    GameState = StatePlay;
}

// Two ways back into the story: a full rebuild under a fade-in, or just putting the backlog view
// away. Either ends in SubRun, and PlayMain calls PlayRun in the same frame.
void PlayResume() {
    if (RebuildOnResume == 1) {
        FadeInBlack(HalfSecondFrames(), 0, 0);
        FadeState.drawSlot = 1058;
        PlayScreenRebuild();
        // The rebuild can bring the window back, so one the player had hidden is hidden again and
        // WindowHidden keeps matching the screen.
        if (WindowHidden == 1) {
            SetVisible(kNamePlateSprite, kLastWindowSprite, 0);
            SetLayersVisible(0, 11, 0);
            Sprites[kIndicatorSprite].visible = 0;
            SetVisible(kFirstChoiceSprite, kLastChoiceSprite, 0);
        }
        PlaySubState = SubRun;
        RebuildOnResume = 0;
        return;
    }
    HideBacklogView();
    SetVisible(kNamePlateSprite, kBacklogButtonSprite, 0);
    SetVisible(kSystemMenuButtonSprite, kLastWindowSprite, 0);
    if (S.speakerName[0] != '\0') Sprites[kNamePlateSprite].visible = 1;
    PlaySubState = SubRun;
}

// The script runs before the mode tests, so a mode it sets counts in the same frame. During the
// staff roll neither Ctrl nor window input is looked at.
void PlayRun() {
    if (Sprites[kMenuPanelSprite].alphaFadeActive == 1) return;
    if (ScriptHalted != 1 && WindowHidden == 0) ScriptMain();
    if (S.messageMode == MsgStaffRoll) {
        AdvanceStaffRoll();
        return;
    }
    // Ctrl held sets skip anew each frame; the frame of its release goes back to normal, also when
    // skip had been switched on by the button. With both keys down, letting go of one changes
    // nothing.
    if (Held({DIK_LCONTROL, DIK_RCONTROL})) {
        S.messageMode = MsgSkip;
        Sprites[kSkipButtonSprite].cell = kSkipOnCell;
    } else if ((KeyboardState.prevDown[DIK_LCONTROL] && !KeyboardState.down[DIK_LCONTROL]) ||
               (KeyboardState.prevDown[DIK_RCONTROL] && !KeyboardState.down[DIK_RCONTROL])) {
        S.messageMode = MsgNormal;
        Sprites[kSkipButtonSprite].cell = kSkipButtonCell;
    }
    // An effect blocks the window's input, but Ctrl above still works.
    if (S.effectBusy == 1) return;
    bool windowWait = S.waitActive == 0 || S.waitKind == WaitKindMessage || S.waitKind == WaitKindSelect ||
                      S.waitKind == WaitKindCharOn;
    if (windowWait && S.windowClosed != 1) MessageWindowInput();
}

// The order carries the logic: cells back to normal, then the selection by key or mouse, then its
// highlight, sound and popup, and actions last so that they work on the settled selection.
void MessageWindowInput() {
    ShowButtonCells();

    // A hidden window answers only to the inputs that show it. The return keeps the same Space or
    // right click from hiding it again in RunActions.
    if (WindowHidden == 1) {
        if (Pressed({DIK_SPACE, DIK_BACK, DIK_DELETE, DIK_X}) || MouseState.pressed[1]) ShowHiddenWindow();
        return;
    }

    if (PlayKeyboardMode && PointerMovedOff(kPlayCursor)) PlayKeyboardMode = 0;

    if (Pressed({DIK_UP, DIK_LEFT})) StepSelection(false);
    else if (Pressed({DIK_DOWN, DIK_RIGHT})) StepSelection(true);

    // While skipping, a key held down is enough; otherwise it must be newly pressed.
    bool clear = S.messageMode == MsgSkip ? Held({DIK_BACK, DIK_DELETE, DIK_X}) : Pressed({DIK_BACK, DIK_DELETE, DIK_X});
    if (clear) {
        WindowSelection = -1;
        if (S.messageMode == MsgAuto || S.messageMode == MsgSkip) S.messageMode = MsgNormal;
    }

    if (PlayKeyboardMode == 0) WindowSelection = SelectionAt(MouseState.x, MouseState.y);
    HighlightSelection();

    RememberPointer(kPlayCursor);
    SoundOnNewSelection(kPlayCursor);
    WindowSelectionPrev = WindowSelection;

    const ButtonRow* button = FindButton(WindowSelection);
    if (button) {
        PopupHelpState.request = 1;
        PopupByKeyboard = PlayKeyboardMode;
        PopupHelpState.index = button->popupId;
    } else {
        PopupHelpState.request = 0;
    }

    if (RunActions()) return;
    // Tests down and not pressed, so a right button held since earlier also ends skipping.
    if (S.messageMode == MsgSkip && MouseState.down[1]) S.messageMode = MsgNormal;
    // Stored again because a click in RunActions can have changed the selection.
    WindowSelectionPrev = WindowSelection;
}

// Init sub-states run set-up and first step in one call, so the new screen is stepped in the frame
// it is set up. SubResume and SubLoad wait for a running fade; during that wait the cursor's cell
// is left alone.
void PlayMain() {
    bool waiting = false;
    switch (PlaySubState) {
        case SubResume:
            if (FadeState.busy == 1) {
                waiting = true;
                break;
            }
            PlayResume();
            PlayRun();
            break;
        case SubRun:
            PlayRun();
            break;
        case SubBacklogInit:
            BacklogInit();
            BacklogMain();
            break;
        case SubBacklog:
            BacklogMain();
            break;
        case SubSystemMenuInit:
            SystemMenuInit();
            SystemMenuMain();
            break;
        case SubSystemMenu:
            SystemMenuMain();
            break;
        case SubLoad:
            if (FadeState.busy == 1) {
                waiting = true;
                break;
            }
            PlayLoad();
            break;
        default:
            break;
    }
    if (!waiting && WindowSelection != -1) Sprites[kCursorSprite].cell = kCursorOverItemCell;
}
