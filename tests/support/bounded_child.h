// Runs a piece of a test in a child process with an alarm, so a call that
// blocks for ever (an open of a FIFO nobody writes) fails the test instead of
// hanging it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs body in a forked child; returns its result (0 to 255), or -1 when the
// child did not finish within seconds or died of a signal.
int RunInBoundedChild(const std::function<int()>& body, unsigned seconds = 10);

// Results of RunAsOrdinaryUser besides the body's own.
constexpr int kUserNotChanged = 251;  // the child could not become the ordinary user
constexpr int kUserOutOfReach = 252;  // the ordinary user cannot reach the folder: skip the check

// Runs body in a bounded child as an ordinary user, for checks of what file
// modes keep from a player, which root would read through.  As root the
// child becomes "nobody" (65534), owning the paths given (relative to the
// scratch folder, which is opened to it for passing through); otherwise it
// runs as this user, the paths untouched.  A body that needs folder (relative)
// writable gets kUserOutOfReach when it is not.
int RunAsOrdinaryUser(const std::string& scratch, const std::vector<std::string>& owned, const std::string& folder,
                      const std::function<int()>& body);
