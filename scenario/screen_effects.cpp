// Placeholder until the screen fades, flash, quake and sound opcodes lands: the opcodes do nothing (the interpreter still
// skips their operands) and a wait ends at once.
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"

void ScrFadeOut() {}
void ScrFadeIn() {}
void ScrFadeWait() {}
void ScrFlash() {}
void ScrQuake() {}
void ScrBgmPlay() {}
void ScrBgmStop() {}
void ScrSePlay() {}
void WaitFade() { ScenarioState.waitActive = 0; }
void WaitFlash() { ScenarioState.waitActive = 0; }
void WaitQuake() { ScenarioState.waitActive = 0; }
