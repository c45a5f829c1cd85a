#include "runtime/sound.h"

int DSoundInitForSound() { return 1; }
void SoundUpdate() {}
int PlaySoundSlot(int32_t, int32_t) { return 0; }
int PlayStreamSound(int32_t, int32_t) { return 0; }
int IsSoundPlaying(int32_t) { return 0; }
int SoundSlotLooping(int32_t) { return 0; }
void ReleaseSoundSystem() {}
