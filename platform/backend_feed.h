// What a backend tells the common platform model: the system's events and
// input as they arrive.  The SDL backend feeds the model through these; the
// headless backend's test controls (headless.h) do the same for a script.
#pragma once

#include <string>

// The window became active (how 1, or 2 by a click) or inactive (how 0);
// minimized says whether it is minimised as well.
void FeedActivate(int how, int minimized);
void FeedMinimize();
void FeedClose();

// Input.  The cursor is given in client coordinates of the game window.
void FeedCursorClient(int x, int y);
void FeedMouseButton(int button, int down);
void FeedWheel(int notches);  // positive: away from the user
void FeedKey(int dikCode, int down);

// The input method: a composition starts, changes (Shift-JIS text with its
// cursor in characters and one attribute byte a character), or ends with a
// result (an empty one when it was cancelled).
void FeedImeStart();
void FeedImeCompose(const std::string& compositionSjis, int cursorChars, const std::string& attributes);
void FeedImeResult(const std::string& resultSjis);
void FeedImeNotify(int code);
