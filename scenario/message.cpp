// Placeholder until the message opcodes lands: the opcodes do nothing (the interpreter still
// skips their operands) and a wait ends at once.
#include "scenario/interpreter.h"
#include "scenario/opcodes.h"

void ScrMessage() {}
void ScrWindowOff() {}
void ScrName() {}
void WaitMessage() { ScenarioState.waitActive = 0; }
