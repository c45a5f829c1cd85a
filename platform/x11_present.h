// The window's picture sent to an X server through a shared-memory image of
// our own.  A frame costs one request and no wait for the server: the image
// is written again only once the server has said it read the last one (a
// completion event, taken in by the next pump of the event queue), where
// SDL's window surface waits for the server's reply after every frame.
// Main thread only, as every other call on the window's display connection.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_Rect;

// Starts sending to the window's X display.  1 when it can (an X11 window on
// a server that shares memory with us and a true- or direct-colour visual), 0 when the
// window's own surface has to serve instead.
int X11PresentOpen(SDL_Window* window);
// Gives the image back and forgets the window (before the window goes).
void X11PresentClose();
int X11PresentIsOpen();

struct X11PresentTarget {
    uint8_t* pixels;
    int pitch;        // bytes a row
    uint32_t format;  // an SDL pixel format
    int w, h;
    bool fresh;       // made anew: nothing of an earlier frame is in it
};
// The image to write a frame of w x h pixels into, or null while the server
// may still be reading the one sent last (the frame waits for a later pump).
// A new size makes the image anew.
const X11PresentTarget* X11PresentBegin(int w, int h);
// Sends these rectangles of the image to the window.
void X11PresentSend(const SDL_Rect* rects, int count);
// Requests sent and completions seen since the image was made (for tests).
struct X11PresentStats {
    uint64_t sent;
    uint64_t waitedFor;  // frames that found the last one still being read
    uint64_t resynced;   // completions that never came, waited for with a round trip
};
X11PresentStats X11PresentGetStats();
