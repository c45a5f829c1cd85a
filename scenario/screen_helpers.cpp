/*
 * Clears the cells and sprites a screen leaves behind, looks up ranges, and carries the settings'
 * volumes and voice switches into the sound slots and the scenario state. The clearing helpers
 * spare what outlives a screen: cells from 50 up and the popup and cursor sprites.
 */
#include "scenario/screen_helpers.h"

#include <cstring>

#include <initializer_list>

#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "scenario/popup_help.h"

const std::array<const char*, 7> kSystemSoundNames = {
    "SOUND/SE/se054.wav", "SOUND/SE/se087.wav", "SOUND/SE/se088.wav", "SOUND/SE/se089.wav",
    "SOUND/SE/se091.wav", "SOUND/SE/se095.wav", "SOUND/SE/se096.wav",
};

namespace {

// The level is unsigned, so one comparison covers the whole check.
void SetLevel(uint32_t level, std::initializer_list<int32_t> slots) {
    // Levels come from "SAVE/sys.dat": one out of range changes nothing.
    if (level >= kVolumeLevels.size()) return;
    for (int32_t slot : slots) SoundSlots[slot].volume = kVolumeLevels[level];
}

}  // namespace

void ClearScreenCells() {
    for (int32_t cell = 0; cell < kFirstPermanentCell; ++cell) ClearCell(cell);
}

void ClearScreenSprites() {
    for (int32_t s = 0; s < kSpriteCount; ++s)
        if (s != kPopupSprite && s != kCursorSprite) ClearSprite(s);
}

// The first matching pair wins, and a value in a gap gives -1 even with clamp. For pairs 0-10 and
// 10-20, value 10 gives 1 because hi is exclusive.
int32_t GetRangeIndex(int32_t clamp, int32_t count, int32_t value, const RangePair* ranges) {
    if (count <= 0 || !ranges) return -1;
    if (clamp == 1) {
        if (value < ranges[0].lo) return 0;
        if (value > ranges[count - 1].hi) return count - 1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (ranges[i].lo <= value && value < ranges[i].hi) return i;
    return -1;
}

void SetHelpTextLine(int32_t layer, int32_t mode, int32_t fontSize, int32_t x, int32_t y, double scaleX,
                     double scaleY, const char* text) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    SetTextLayerEx(layer, 901 + layer, fontSize, mode, x, y, scaleX, scaleY, 255, 0, 0, 0, text ? text : "");
}

void SetSoundVolume() {
    for (int i = 0; i < 8; ++i) ScenarioState.voiceOn[i] = static_cast<int32_t>(SettingsBlock.charaVoiceOn[i]);
    SetLevel(SettingsBlock.bgmVolume, {SlotBgm});
    // The system voice follows the effects level, not the voice level.
    SetLevel(SettingsBlock.seVolume, {SlotScriptSe, 5, 6, 7, 8, 9, 10, 11, SlotSystemVoice});
    SetLevel(SettingsBlock.voiceVolume, {SlotVoice});
}

void ResetPopupHelp() {
    std::memset(&PopupHelpState, 0, sizeof PopupHelpState);
    // 0 is a valid popup id, so the cleared record needs -1 here to mean none.
    PopupHelpState.lastIndex = -1;
}
