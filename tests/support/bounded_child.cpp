/*
 * Runs the body in a forked child under an alarm and passes its result back as the exit status, so
 * only the low 8 bits survive: 256 returns as 0. For the ordinary user, the parent hands over the
 * paths while still root, and only the child gives root up.
 */
#include "tests/support/bounded_child.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int RunInBoundedChild(const std::function<int()>& body, unsigned seconds) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::alarm(seconds);  // the default action ends the child
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunAsOrdinaryUser(const std::string& scratch, const std::vector<std::string>& owned, const std::string& folder,
                      const std::function<int()>& body) {
    if (::geteuid() != 0)
        return RunInBoundedChild([&] { return ::access(folder.c_str(), W_OK | X_OK) != 0 ? kUserOutOfReach : body(); });
    const uid_t nobody = 65534;
    if (::chmod(scratch.c_str(), 0711) != 0) return kUserNotChanged;
    for (const std::string& path : owned)
        if (::lchown(path.c_str(), nobody, nobody) != 0) return kUserNotChanged;
    return RunInBoundedChild([&] {
        // The order matters: after setuid has dropped root, the groups could no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) return kUserNotChanged;
        if (::geteuid() != nobody || ::setuid(0) == 0) return kUserNotChanged;  // no way back to root
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return kUserOutOfReach;
        return body();
    });
}
