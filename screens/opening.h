// The opening slideshow.
#pragma once

void OpeningInit();  // set-up: hands over to the per-frame state
void OpeningMain();  // once a frame while the screen runs
