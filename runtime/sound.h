// The sixteen sound slots.
#pragma once

#include <cstdint>

int DSoundInitForSound();
void SoundUpdate();
int PlaySoundSlot(int32_t slot, int32_t flags);
int PlayStreamSound(int32_t slot, int32_t loop);
int IsSoundPlaying(int32_t slot);
// 1 when the slot was last started looping.
int SoundSlotLooping(int32_t slot);
// Releases every slot, the primary buffer and the sound device.
void ReleaseSoundSystem();
