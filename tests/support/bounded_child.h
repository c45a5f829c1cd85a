// Runs a piece of a test in a child process with an alarm, so a call that
// blocks for ever (an open of a FIFO nobody writes) fails the test instead of
// hanging it.
#pragma once

#include <functional>

// Runs body in a forked child; returns its result (0 to 255), or -1 when the
// child did not finish within seconds or died of a signal.
int RunInBoundedChild(const std::function<int()>& body, unsigned seconds = 10);
