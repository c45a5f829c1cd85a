#include "runtime/settings.h"

#include <cstdio>
#include <cstring>

#include "platform/file_io.h"

SettingsBlockRecord SettingsBlock;

namespace {
bool g_writable = true;

// A block read from disk is outside input: the fields other code indexes or
// uses as levels are brought back into their range.
void ClampLoadedSettings() {
    SettingsBlockRecord& s = SettingsBlock;
    if (s.navigator < 1 || s.navigator > 5) s.navigator = 1;
    if (s.textSpeed > 10) s.textSpeed = 5;
    if (s.autoWait > 10) s.autoWait = 5;
    if (s.bgmVolume > 6) s.bgmVolume = 3;
    if (s.seVolume > 6) s.seVolume = 3;
    if (s.voiceVolume > 6) s.voiceVolume = 6;
    if (s.autoSaveCounter > 51) s.autoSaveCounter = 0;
    if (s.lastSaveSlot > 50) s.lastSaveSlot = 0;
}

// The files the game keeps in SAVE/: sys.dat, the quick save, and the
// manual and automatic saves of slots 1 to 50 with their thumbnails.
bool IsSaveFileName(const char* name) {
    if (std::strcmp(name, "sys.dat") == 0 || std::strcmp(name, "q_save.sav") == 0) return true;
    const char* p = name;
    if (std::strncmp(p, "a_", 2) == 0) p += 2;
    if (std::strncmp(p, "save", 4) != 0) return false;
    p += 4;
    if (*p < '1' || *p > '9') return false;
    int slot = 0;
    while (*p >= '0' && *p <= '9' && slot <= 50) slot = slot * 10 + (*p++ - '0');
    return slot <= 50 && (std::strcmp(p, ".sav") == 0 || std::strcmp(p, ".bmp") == 0);
}

void RefuseWrites(const char* why) {
    g_writable = false;
    std::fprintf(stderr, "%s: %s; settings and progress will not be saved this run\n", kSystemDataPath, why);
}
}  // namespace

int LoadSystemData() {
    // Start-up, under the save folder's lock: no write of this copy or of
    // another is under way, so a temporary file beside a save is what a
    // killed write left.  Without the lock it may be another copy's.
    if (PlatformHoldsFolderLock(kSaveFolder)) PlatformRemoveWriteLeftovers(kSaveFolder, IsSaveFileName);
    std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
    g_writable = true;
    OpenResult why = OpenResult::Ok;
    std::FILE* f = PlatformOpenRegularFile(kSystemDataPath, &why);
    if (!f) {
        if (why == OpenResult::NotRegular) RefuseWrites("not a regular file");
        else if (why == OpenResult::Unreadable) RefuseWrites("cannot be read");
        return 0;
    }
    size_t n = std::fread(&SettingsBlock, 1, sizeof SettingsBlock, f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
        RefuseWrites("read error");
        return 0;
    }
    if (n > 0) ClampLoadedSettings();
    return static_cast<int>(n);
}

void SetDefaultSettings() {
    std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
    SettingsBlock.screenMode = 1;
    SettingsBlock.effectsOn = 1;
    SettingsBlock.popupHelpOn = 1;
    for (uint32_t& v : SettingsBlock.charaVoiceOn) v = 1;
    SettingsBlock.navigator = 1;
    SettingsBlock.textSpeed = 5;
    SettingsBlock.autoWait = 5;
    SettingsBlock.bgmVolume = 3;
    SettingsBlock.seVolume = 3;
    SettingsBlock.voiceVolume = 6;
}

int WriteSystemData() {
    if (!g_writable) return 0;
    if (!PlatformWriteFileAtomic(kSystemDataPath, &SettingsBlock, sizeof SettingsBlock)) return 0;
    return static_cast<int>(sizeof SettingsBlock);
}

int SystemDataWritable() { return g_writable ? 1 : 0; }
