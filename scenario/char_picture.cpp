// Placeholder until the character pictures lands: the opcodes do nothing (the interpreter still
// skips their operands) and a wait ends at once.
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"

void ScrCharOn() {}
void ScrCharOff() {}
void WaitCharOn() { ScenarioState.waitActive = 0; }
void WaitCharOff() { ScenarioState.waitActive = 0; }
