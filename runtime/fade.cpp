#include "runtime/fade.h"

void FadeInit() {}
void FadeReset() {}
void FadeUpdate() {}
