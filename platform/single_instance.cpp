// One copy of the game a user runs on one desktop: the name a copy claims,
// and the claim (a lock the SDL backend takes; a scripted answer headless).
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/headless.h"
#include "platform/platform_model.h"
#include "platform/sdl_backend.h"

using namespace platform_model;

namespace {

bool g_otherInstance = false;
std::set<std::string> g_otherInstanceNames;
bool g_haveInstance = false;

// One X server is one desktop whichever of its screens a copy names: ":0" and
// ":0.1" are the same session.
std::string X11ServerOf(const char* display) {
    std::string d = display ? display : "";
    size_t colon = d.rfind(':');
    if (colon == std::string::npos) return d;
    size_t dot = d.find('.', colon);
    return dot == std::string::npos ? d : d.substr(0, dot);
}

}  // namespace

std::string PlatformSingleInstanceName(const char* className, const char* title, unsigned uid,
                                       const char* display, const char* waylandDisplay) {
    std::string name = std::string(className ? className : "") + "|" + (title ? title : "") + "|uid " +
                       std::to_string(uid) + "|x11 " + X11ServerOf(display) + "|wayland " +
                       (waylandDisplay ? waylandDisplay : "");
    if (name.size() <= kSingleInstanceNameMax) return name;
    // FNV-1a over the whole name: two long names that share their head stay apart.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char tail[18];
    std::snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(h));
    return name.substr(0, kSingleInstanceNameMax - 17) + tail;
}

int PlatformClaimSingleInstance(const char* className, const char* title) {
    std::string name = PlatformSingleInstanceName(className, title, static_cast<unsigned>(getuid()),
                                                  std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!g_sdl) {
        if (g_otherInstance || g_otherInstanceNames.count(name)) return 0;
        g_haveInstance = true;
        return 1;
    }
    if (!SdlClaimSingleInstance(name)) return 0;
    g_haveInstance = true;
    return 1;
}

void PlatformReleaseSingleInstance() {
    if (!g_haveInstance) return;
    g_haveInstance = false;
    if (g_sdl) SdlReleaseSingleInstance();
}

void HeadlessSetOtherInstance(int running) { g_otherInstance = running != 0; }
void HeadlessAddOtherInstanceName(const std::string& name) { g_otherInstanceNames.insert(name); }

void platform_model::ResetSingleInstance() {
    g_otherInstance = false;
    g_otherInstanceNames.clear();
}
