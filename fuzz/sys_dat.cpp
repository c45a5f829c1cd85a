// "SAVE/sys.dat" as the start-up reads it: the file into the block, the range
// clamps, the stored names into the player's names, the sound levels applied,
// and the block written back.  The written file keeps every byte the game
// does not own or bring into range exactly as it was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "platform/file_io.h"
#include "runtime/settings.h"
#include "scenario/screen_helpers.h"
#include "screens/logo_title.h"
#include "screens/name_entry.h"
#include "screens/sys_data.h"

namespace {

struct Range {
    size_t from, to;
};
// Written back as read: the settings that are not clamped, the unused bytes,
// the seen pictures and the read messages.
constexpr Range kKept[] = {{0x000, 0x030}, {0x139, 0x13A}, {0x144, 0x148}, {0x15C, 0x930}, {0x938, 0x1D80}};

std::string ReadAll(const char* path) {
    std::string s;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char b[8192];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
        std::fclose(f);
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInitInScratchDir({"SAVE"});
        FuzzSoundInit();
        // The start-up's lock: the clean-up of cut-off writes runs as well.
        if (PlatformLockFolder(kSaveFolder) != FolderLock::Held) std::abort();
        return true;
    }();
    (void)ready;
    if (size > 2 * sizeof(SettingsBlockRecord)) return 0;
    FuzzWriteFile(kSystemDataPath, data, size);
    const int n = LoadSystemData();
    if (static_cast<size_t>(n) != (size < sizeof(SettingsBlockRecord) ? size : sizeof(SettingsBlockRecord)))
        std::abort();
    const SettingsBlockRecord& s = SettingsBlock;
    if (n == 0) {
        SetDefaultSettings();
    } else {
        RestoreStoredNames();
        if (strnlen(FamilyName, sizeof FamilyName) >= sizeof s.familyName) std::abort();
        if (strnlen(GivenName, sizeof GivenName) >= sizeof s.givenName) std::abort();
    }
    if (NarratorIndex() < 1 || NarratorIndex() > 5 || s.navigator < 1 || s.navigator > 5) std::abort();
    if (s.textSpeed > 10 || s.autoWait > 10 || s.bgmVolume > 6 || s.seVolume > 6 || s.voiceVolume > 6) std::abort();
    if (s.lastSaveSlot > 50 || s.autoSaveCounter > 51) std::abort();
    SetSoundVolume();

    ScenarioInit();
    if (SaveSystemData() != static_cast<int>(sizeof(SettingsBlockRecord))) std::abort();
    const std::string written = ReadAll(kSystemDataPath);
    if (written.size() != sizeof(SettingsBlockRecord)) std::abort();
    if (n > 0)
        for (const Range& r : kKept)
            for (size_t i = r.from; i < r.to; ++i)
                if (static_cast<uint8_t>(written[i]) != (i < size ? data[i] : 0)) std::abort();
    FuzzForgetMessageBoxes();
    return 0;
}
