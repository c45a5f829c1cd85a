// The scene's full-screen pictures: what ends a change of the event picture
// or the background that runs without a wait, for the opcodes that must not
// start a change over it and for the scene rebuild.
#pragma once

// An incoming event picture (sprite 5, slot 2) takes over sprite 4 and slot 1
// under its name.
void CommitEvent();
// An incoming background (sprite 1, slot 2) takes over sprite 0 and slot 0.
void CommitBackground();
// The event picture's change without a wait, if one runs, ends as its tween
// would end it: the incoming picture committed, a leaving one gone.
void FinishPendingEvent();
// The same for the background's change without a wait.
void FinishPendingBackground();
