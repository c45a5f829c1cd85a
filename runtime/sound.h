// The sixteen sound slots.
#pragma once

#include <cstdint>

int DSoundInitForSound();
void SoundUpdate();
int PlaySoundSlot(int32_t slot, int32_t flags);
// Releases every slot, the primary buffer and the sound device.
void ReleaseSoundSystem();
