// The display connection going away under the running game: Xlib would end
// the process on the spot, with the draw and mixer threads still running and
// the settings unsaved.  Instead the loss is noted and the game closes through
// its usual end.
#pragma once

struct SDL_Window;

// The line on standard error when the connection is lost (printed once).
constexpr char kDisplayLostMessage[] = "quenvale: the connection to the display was lost; closing the game\n";

// Keeps Xlib from ending the process when the window's display connection
// breaks (nothing for a window on another kind of display).
void DisplayWatchWindow(SDL_Window* window);
// How long the game has after a loss to close through its usual end before
// it is ended without it.
constexpr int kDisplayLostGraceSeconds = 10;
// Notes the loss (and prints the line the first time).
void DisplayMarkLost();
// 1 once, on the first call after a loss: the backend then closes the window.
int DisplayTakeLoss();
