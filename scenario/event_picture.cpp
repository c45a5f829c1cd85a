// Placeholder until the event pictures, backgrounds and cut-ins lands: the opcodes do nothing (the interpreter still
// skips their operands) and a wait ends at once.
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"

void ScrEventOn() {}
void ScrEventOff() {}
void ScrBgChange() {}
void ScrCutInOn() {}
void ScrCutInOff() {}
void WaitEventOn() { ScenarioState.waitActive = 0; }
void WaitEventOff() { ScenarioState.waitActive = 0; }
void WaitBgChange() { ScenarioState.waitActive = 0; }
void WaitCutInOn() { ScenarioState.waitActive = 0; }
void WaitCutInOff() { ScenarioState.waitActive = 0; }
