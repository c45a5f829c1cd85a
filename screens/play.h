// The game while a story is read.
#pragma once

void PlayInit();  // set-up: hands over to the per-frame state
void PlayMain();  // once a frame while the screen runs
