// The yes/no confirmation dialog.
#pragma once

void ConfirmInit();  // set-up: hands over to the per-frame state
void ConfirmMain();  // once a frame while the screen runs
