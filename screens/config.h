// The configuration screen: the volume page (three levels, eight voice
// switches) and the environment page (text speed, auto wait, four options),
// a tab column and the flowers.
#pragma once

#include <cstdint>

enum ConfigPageValue : int32_t { ConfigVolumeSetUp = 0, ConfigVolume = 1, ConfigEnvSetUp = 2, ConfigEnv = 3 };

struct ConfigWorkRecord {
    int32_t textSpeed, autoWait, skipKind, screenMode, effectsOn, popupHelpOn;
    int32_t bgmVolume, seVolume, voiceVolume;
    int32_t voiceChoice[8];
};

extern int32_t ConfigPage;
extern int32_t ConfigKeyboardMode;   // 1 while the arrow keys drive the screen
extern int32_t ConfigFocusTabs;      // 1 the tab column has the focus, 0 the rows
extern int32_t ConfigSelection;      // tab 0-3 or row, -1 none
extern int32_t ConfigSelectionPrev;
extern int32_t ConfigMouseX, ConfigMouseY;
extern ConfigWorkRecord ConfigWork;

void ConfigInit();  // state 50
void ConfigMain();  // state 51, every frame
void VolumePageInit();
void VolumePageMain();
void EnvPageInit();
void EnvPageMain();
void ConfigTabReset();
// A level 0-6 into the sound slots of music (0), effects (1, 5-12), voices
// (3); a level outside 0-6 changes nothing.
void SetBgmVolume(int32_t level);
void SetSeVolume(int32_t level);
void SetVoiceVolume(int32_t level);
// The step of a slider under x: environment steps [338 + 32k, 370 + 32k) for
// k 0-10, volume steps [464 + 32k, 496 + 32k) for k 0-6, clamped to the ends.
int32_t EnvSliderStep(int32_t x);
int32_t VolumeSliderStep(int32_t x);
