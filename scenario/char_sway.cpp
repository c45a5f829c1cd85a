// Placeholder until the character sway lands: the opcodes do nothing (the interpreter still
// skips their operands) and a wait ends at once.
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"

void ScrCharShakeX() {}
void ScrCharShakeY() {}
void WaitCharShakeX() { ScenarioState.waitActive = 0; }
void WaitCharShakeY() { ScenarioState.waitActive = 0; }
