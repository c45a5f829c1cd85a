#include "screens/sys_data.h"

#include <cstdio>
#include <cstring>

#include "screens/name_entry.h"

SettingsBlockRecord SettingsBlock;

int LoadSystemData() {
    std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
    std::FILE* f = std::fopen(kSystemDataPath, "rb");
    if (!f) return 0;
    size_t n = std::fread(&SettingsBlock, 1, sizeof SettingsBlock, f);
    std::fclose(f);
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

namespace {
// Copies a name into a 32-byte field, terminated, the rest zero.
void CopyName(char (&field)[32], const char* name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, strnlen(name, sizeof field - 1));
}
}  // namespace

int SaveSystemData() {
    CopyName(SettingsBlock.familyName, FamilyName);
    CopyName(SettingsBlock.givenName, GivenName);
    std::FILE* f = std::fopen(kSystemDataPath, "wb");
    if (!f) return 0;
    size_t n = std::fwrite(&SettingsBlock, 1, sizeof SettingsBlock, f);
    std::fclose(f);
    return static_cast<int>(n);
}
