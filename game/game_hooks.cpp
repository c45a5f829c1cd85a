/*
 * Connects the engine's and the interpreter's call tables to the game's functions.
 * InstallGameHooks stores plain function pointers, so it has to run before anything calls through
 * those tables. The small adapters in front of it work on the name-entry screen's globals: they
 * report the caret, track a running composition and splice finished text into the focused name.
 */
#include "game/game_hooks.h"

#include <algorithm>
#include <cstring>

#include "game/game_main.h"
#include "runtime/game_hooks.h"
#include "runtime/sound.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/screen_helpers.h"
#include "screens/name_entry.h"
#include "screens/save_data.h"
#include "screens/sys_data.h"

namespace {

int32_t IsNameEntryActive() { return NameEntryActive; }

int32_t NameFieldCaretX() {
    // The caret steps over characters of 24 pixels: focus 1 with caret 3 gives 485 + 72 = 557. Any
    // other focus gives -1.
    int32_t base = NameEntryFocus == 0 ? 194 : NameEntryFocus == 1 ? 485 : -1;
    return base < 0 ? -1 : base + 24 * NameEntryCaret;
}

void CompositionStarted() { NameEntryComposing = 1; }

void CompositionEnded() {
    NameEntryCommitted = 1;
    NameEntryComposing = 0;
}

int32_t InsertIntoNameField(const char* text) {
    char* field = NameEntryFocus == 0 ? FamilyName : NameEntryFocus == 1 ? GivenName : nullptr;
    if (!field) return 1;
    size_t fieldLen = strnlen(field, 255);
    // The caret comes from the screen; never insert past the text.
    size_t at = std::min(fieldLen, static_cast<size_t>(std::max(0, NameEntryCaret)) * 2);
    size_t resultLen = strnlen(text, 255);
    if (fieldLen + resultLen > 255) return 0;
    // The tail behind the caret is joined to the new text first, because writing straight into the
    // field would overwrite it.
    char joined[256];
    std::memcpy(joined, text, resultLen);
    std::memcpy(joined + resultLen, field + at, fieldLen - at);
    joined[resultLen + fieldLen - at] = 0;
    std::memcpy(field + at, joined, resultLen + fieldLen - at + 1);
    return 1;
}

void ReloadSystemSounds() {
    SetSoundVolume();
    SoundUpdate();
    LoadSystemSounds();
}

}  // namespace

void InstallGameHooks() {
    GameHooks.gameMain = GameMain;
    GameHooks.nameEntryActive = IsNameEntryActive;
    GameHooks.imeCaretX = NameFieldCaretX;
    GameHooks.imeCompositionStarted = CompositionStarted;
    GameHooks.imeCompositionEnded = CompositionEnded;
    GameHooks.imeInsertResult = InsertIntoNameField;
    GameHooks.settingsLoaded = RestoreStoredNames;
    GameHooks.saveSystemData = SaveSystemData;
    GameHooks.reloadSystemSounds = ReloadSystemSounds;
    GameHooks.loadBgm = LoadBgm;
    ScenarioCalls = {LoadScript, SaveGameData, SaveSystemData};
}
