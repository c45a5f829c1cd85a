// The screen fade and the alpha fades of sprites and text layers.
#pragma once

void FadeInit();
void FadeReset();
void FadeUpdate();
