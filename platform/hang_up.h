// The terminal that started the game going away (SIGHUP): by default it would
// end the process on the spot, the settings and progress since their last
// write lost.  Instead the hang-up is noted and the window closes as at the
// close button, through the usual end that writes them.
#pragma once

// Installs the handler, once per process.  A hang-up the process was started
// to ignore (nohup) stays ignored.
void HangUpCatch();
// 1 once, on the first call after a hang-up: the backend then closes the window.
int HangUpTake();
// Forgets a hang-up not yet taken (a test's fresh start).
void HangUpForget();
