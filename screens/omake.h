// The extras: gallery, scene replays and sound room.
#pragma once

void OmakeInit();  // set-up: hands over to the per-frame state
void OmakeMain();  // once a frame while the screen runs
