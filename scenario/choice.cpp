// Placeholder until the choice opcode lands: the opcodes do nothing (the interpreter still
// skips their operands) and a wait ends at once.
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"

void ScrSelect() {}
void WaitSelect() { ScenarioState.waitActive = 0; }
