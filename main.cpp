// The game: the real window, sound and input, in the current directory.
#include "data/index_tables.h"
#include "game/game_hooks.h"
#include "platform/platform.h"
#include "runtime/window.h"

int main() {
    InstallIndexTables();
    InstallGameHooks();
    if (!PlatformInit(PlatformBackend::Sdl)) return 1;
    int code = WinMain(1);
    PlatformShutdown();
    return code;
}
