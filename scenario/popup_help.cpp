#include "scenario/popup_help.h"

PopupHelpStateRecord PopupHelpState;
int32_t PopupByKeyboard = 0;
double PopupAnchorX = 0.0, PopupAnchorY = 0.0;

// No screen posts requests yet, so there is no balloon to run.
void PopupHelpProc() {}
