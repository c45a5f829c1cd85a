// The configuration screen.
#pragma once

void ConfigInit();  // set-up: hands over to the per-frame state
void ConfigMain();  // once a frame while the screen runs
