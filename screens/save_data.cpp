#include "screens/save_data.h"

#include <cstdio>
#include <cstring>

#include "platform/file_io.h"
#include "platform/platform.h"
#include "runtime/capture.h"
#include "runtime/picture_loader.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "scenario/loaders.h"
#include "scenario/picture_names.h"
#include "screens/name_entry.h"
#include "screens/sys_data.h"

SaveRecord SlotRecords[5];
SaveRecord LoadRecord;

namespace {

constexpr uint32_t kSpriteFlagsScaleRotateTint = 0x13;
constexpr int32_t kThumbnailW = 116, kThumbnailH = 85;

template <size_t N>
void CopyField(char (&field)[N], const char* source, size_t sourceSize) {
    CopyTextField(field, N, source, sourceSize);
}

// A text field of a record read from disk, as a terminated string: a field's
// last byte is its terminator's place, so at most N - 1 bytes are taken.
template <size_t N>
void CopyOut(char* destination, size_t destinationSize, const char (&field)[N]) {
    CopyTextField(destination, destinationSize, field, N - 1);
}

bool FieldTerminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void SaveFileName(char* out, size_t size, int32_t kind, int32_t slot, const char* extension) {
    if (kind == SaveKindManual) std::snprintf(out, size, "SAVE/save%d%s", slot, extension);
    else if (kind == SaveKindAuto) std::snprintf(out, size, "SAVE/a_save%d%s", slot, extension);
    else std::snprintf(out, size, "SAVE/q_save%s", extension);
}

int32_t VersionOf(const SaveRecord& r) {
    if (std::strncmp(r.version, kSaveVersionOld, sizeof r.version) == 0) return 1;
    if (std::strncmp(r.version, kSaveVersion, sizeof r.version) == 0) return 2;
    return 0;
}

// The script position the record names, or -1 when it lies outside a script
// of scriptSize bytes (an old record's bias can also wrap below zero).
int32_t RecordPosition(const SaveRecord& r, int32_t version, int32_t scriptSize) {
    uint32_t pos = r.opOffset;
    if (version == 1) {
        if (pos < kOldOffsetBias) return -1;
        pos -= kOldOffsetBias;
    }
    if (pos < static_cast<uint32_t>(kScriptHeaderSize) || pos >= static_cast<uint32_t>(scriptSize)) return -1;
    return static_cast<int32_t>(pos);
}

// Finds an old record's message again: the text of a message opcode starts 15
// bytes behind it and must match the snippet over 10 bytes.  A candidate is
// only looked at while its text lies inside the script.
int32_t ResyncOldPosition(int32_t pc, const char* snippet) {
    constexpr int32_t kTextOffset = 15, kCompared = 10, kMisses = 20;
    const int32_t end = ScriptLength;
    auto matches = [&](int32_t p) {
        return std::strncmp(reinterpret_cast<const char*>(ScriptBuffer + p + kTextOffset), snippet, kCompared) == 0;
    };
    if (ScriptBuffer[pc] == OpMessage) return pc;
    int misses = 0;
    for (int32_t p = pc + 1; p + kTextOffset + kCompared <= end && misses < kMisses; ++p) {
        if (ScriptBuffer[p] != OpMessage) continue;
        if (matches(p)) return p;
        ++misses;
    }
    misses = 0;
    for (int32_t p = pc; p >= 0 && misses < kMisses; --p) {
        if (ScriptBuffer[p] != OpMessage || p + kTextOffset + kCompared > end) continue;
        if (matches(p)) return p;
        ++misses;
    }
    // Back to the name or choice opcode before it; never into the header.
    int32_t p = pc;
    while (p > kScriptHeaderSize && ScriptBuffer[p] != OpName && ScriptBuffer[p] != OpSelect) --p;
    return p;
}

}  // namespace

int32_t ShowCharacterPicture(int32_t k, const char* image, const char* mask, uint32_t code) {
    ScenarioStateRecord& s = ScenarioState;
    int32_t picture = SearchCharIndex(image);
    int32_t alpha = SearchCharIndex(mask);
    // A picture not in the index is skipped; the rest of the scene still loads.
    if (picture < 0 || alpha < 0) return 0;
    const ArchiveIndexEntry& e = CharIndex.entries[picture];
    const ArchiveIndexEntry& m = CharIndex.entries[alpha];
    LoadBmpArchiveMasked(3, kCharArchive, kCharArchive, 400 * k, 0, e.offset, e.size, m.offset, m.size);
    SetCellPivot(2 + k, 3, 400 * k, 0, 400, 600, 200, 300);
    double x = code == 1 ? 200 : code == 2 ? 600 : 400;
    s.charPos[k] = code <= 2 ? static_cast<int32_t>(code) : 0;
    SetSprite(2 + k, kSpriteFlagsScaleRotateTint, 0, 0, x, 300, 2 + k);
    Sprites[2 + k].moveTargetX = x;
    Sprites[2 + k].moveTargetY = 300;
    if (s.charImage[k] != image) CopyTextField(s.charImage[k], sizeof s.charImage[k], image, sizeof s.charImage[k] - 1);
    if (s.charMask[k] != mask) CopyTextField(s.charMask[k], sizeof s.charMask[k], mask, sizeof s.charMask[k] - 1);
    return 1;
}

void BuildSaveRecord(SaveRecord& r, int32_t kind) {
    const ScenarioStateRecord& s = ScenarioState;
    std::memset(&r, 0, sizeof r);
    PlatformDateTime now{};
    PlatformGetLocalTime(&now);
    std::memcpy(r.version, kSaveVersion, sizeof kSaveVersion);
    // A player's save between instructions names the next one, so a load does
    // not run again what has already run; a message or a choice must run again
    // to be shown, and an automatic save re-runs its own opcode on purpose.
    bool next = kind != SaveKindAuto && s.waitActive == 0 && s.opcode != OpMessage && s.opcode != OpSelect;
    r.opOffset = static_cast<uint32_t>(next ? s.pc : s.opPc);
    std::memcpy(r.flags, s.flags, sizeof r.flags);
    CopyField(r.scriptName, s.scriptName, sizeof s.scriptName);
    // The pictures as the changes that run without a wait leave them: a load
    // starts past their end, as the script already is.
    CopyField(r.bgName, BgNameAtEnd(), sizeof s.bgName);
    for (int k = 0; k < 2; ++k) {
        CopyField(r.charImage[k], CharacterNameAtEnd(k), sizeof s.charImage[k]);
        CopyField(r.charMask[k], s.charMask[k], sizeof s.charMask[k]);
    }
    CopyField(r.eventName, EventNameAtEnd(), sizeof s.eventName);
    CopyField(r.bgmName, s.bgmName, sizeof s.bgmName);
    CopyField(r.familyName, FamilyName, sizeof FamilyName);
    CopyField(r.givenName, GivenName, sizeof GivenName);
    CopyField(r.speakerName, s.speakerName, sizeof s.speakerName);
    // The list's preview: a byte cut, even inside a two-byte character.
    std::memcpy(r.snippet, s.lines[0], strnlen(s.lines[0], 30));
    for (int i = 0; i < 4; ++i) CopyField(r.lines[i], s.lines[i], sizeof s.lines[i]);
    r.fadeActive = static_cast<uint32_t>(s.fadeActive);
    const int parts[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    for (int i = 0; i < 6; ++i) r.time[i] = static_cast<uint16_t>(parts[i]);
    std::memcpy(r.vars, s.vars, sizeof r.vars);
    for (int k = 0; k < 2; ++k) r.charPos[k] = static_cast<uint32_t>(s.charPos[k]);
    r.tintKind = static_cast<uint32_t>(s.tintKind);
}

int32_t SaveGameData(int32_t withThumbnail, int32_t kind, int32_t slot, void* record) {
    SaveRecord& r = record ? *static_cast<SaveRecord*>(record) : SlotRecords[0];
    if (kind != SaveKindManual && kind != SaveKindAuto) kind = SaveKindQuick;
    // A slot no list shows would be a save nobody can load.
    if (kind == SaveKindManual && (slot < 1 || slot > 50)) return 0;
    BuildSaveRecord(r, kind);
    if (kind == SaveKindAuto) {
        if (SettingsBlock.autoSaveCounter == 51 || SettingsBlock.autoSaveCounter == 0)
            SettingsBlock.autoSaveCounter = 1;
        slot = static_cast<int32_t>(SettingsBlock.autoSaveCounter);
    }
    char recordName[64], pictureName[64];
    SaveFileName(recordName, sizeof recordName, kind, slot, ".sav");
    const bool withPicture = withThumbnail == 1 && kind != SaveKindQuick;
    // The record and its picture are one save: both are written before either
    // replaces its old file, the picture first and the record last, so a save
    // that fails keeps the old pair and the slot never shows the new text over
    // an old picture, nor an old record under a picture of a later scene.
    PlatformFileWrite files[2];
    size_t count = 0;
    if (withPicture) {
        SaveFileName(pictureName, sizeof pictureName, kind, slot, ".bmp");
        if (kind == SaveKindAuto) GetScreenShot(pictureName, 0, 0, kThumbnailW, kThumbnailH);
        int32_t size = ThumbnailSize < 0 ? 0 : ThumbnailSize > kThumbnailBufferBytes ? kThumbnailBufferBytes : ThumbnailSize;
        files[count++] = {pictureName, ThumbnailBuffer, static_cast<size_t>(size)};
    }
    files[count++] = {recordName, &r, sizeof r};
    int32_t ok = PlatformWriteFilesAtomic(files, count);
    if (withPicture && kind == SaveKindAuto && SettingsBlock.autoSaveCounter < 51) SettingsBlock.autoSaveCounter += 1;
    SaveSystemData();
    return ok;
}

int32_t CheckSaveRecord(const SaveRecord& r) {
    int32_t version = VersionOf(r);
    if (version == 0) return 0;
    if (!FieldTerminated(r.scriptName, sizeof r.scriptName)) return 0;
    int32_t i = SearchScriptIndex(r.scriptName);
    if (i < 0) return 0;
    uint32_t size = ScriptIndex.entries[i].size;
    if (size > static_cast<uint32_t>(kScriptBufferSize)) return 0;
    if (RecordPosition(r, version, static_cast<int32_t>(size)) < 0) return 0;
    return version;
}

int32_t LoadGameData(int32_t kind, int32_t slot, void* buffer) {
    char name[64];
    if (kind != SaveKindManual && kind != SaveKindAuto) kind = SaveKindQuick;
    SaveFileName(name, sizeof name, kind, slot, ".sav");
    std::FILE* f = PlatformOpenRegularFile(name);
    if (!f) return 0;
    // One byte more than a record tells a longer file from an exact one.
    static SaveRecord read[2];
    size_t n = std::fread(read, 1, sizeof(SaveRecord) + 1, f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || n != sizeof(SaveRecord)) return 0;
    int32_t version = CheckSaveRecord(read[0]);
    if (version == 0) return 0;
    std::memcpy(buffer, &read[0], sizeof(SaveRecord));
    return version;
}

int32_t ApplyLoadRecord() {
    const SaveRecord& r = LoadRecord;
    ScenarioStateRecord& s = ScenarioState;
    int32_t version = CheckSaveRecord(r);
    if (version == 0) return 0;
    if (!LoadScript(r.scriptName)) return 0;
    int32_t pc = RecordPosition(r, version, ScriptLength);
    if (pc < 0) return 0;
    std::memset(s.scriptName, 0, sizeof s.scriptName);
    CopyOut(s.scriptName, sizeof s.scriptName, r.scriptName);
    if (version == 1) pc = ResyncOldPosition(pc, r.snippet);
    s.pc = pc;

    if (r.bgName[0]) {
        CopyOut(s.bgName, sizeof s.bgName, r.bgName);
        LoadBgImage(s.bgName, 0);
        SetCellPivot(0, 0, 0, 0, 800, 600, 400, 300);
        SetSprite(0, kSpriteFlagsScaleRotateTint, 0, 0, 400, 300, 0);
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (r.charImage[k][0] == 0) continue;
        char image[256], mask[256];
        CopyOut(image, sizeof image, r.charImage[k]);
        CopyOut(mask, sizeof mask, r.charMask[k]);
        ShowCharacterPicture(k, image, mask, r.charPos[k]);
    }
    if (r.eventName[0]) {
        CopyOut(s.eventName, sizeof s.eventName, r.eventName);
        LoadEventImage(s.eventName, 1);
        SetCellPivot(4, 1, 0, 0, 800, 600, 400, 300);
        SetSprite(4, kSpriteFlagsScaleRotateTint, 0, 0, 400, 300, 4);
    }
    if (r.bgmName[0]) {
        char bgm[256];
        CopyOut(bgm, sizeof bgm, r.bgmName);
        ReleaseSoundSlot(0);
        if (LoadBgm(bgm) != -1) {
            PlayStreamSound(0, 1);
            std::memcpy(s.bgmName, bgm, sizeof bgm);
            std::memcpy(CurrentBgmName, bgm, sizeof bgm);
        }
    }
    // An old record has no tint; a kind no colour stands for is none.
    s.tintKind = version == 1 || r.tintKind > 8 ? 0 : static_cast<int32_t>(r.tintKind);
    // A tinted scene is one faded out to that colour: the next fade-in starts
    // from it, and leaving for a menu hides the scene.  Derived, not read, so
    // what an old record holds there is never trusted.
    if (s.tintKind != 0) s.fadeType = s.tintKind;
    s.fadeActive = s.tintKind != 0 ? 1 : 0;
    std::memcpy(s.flags, r.flags, sizeof s.flags);
    std::memcpy(s.vars, r.vars, sizeof s.vars);
    std::memset(FamilyName, 0, sizeof FamilyName);
    std::memset(GivenName, 0, sizeof GivenName);
    CopyOut(FamilyName, sizeof FamilyName, r.familyName);
    CopyOut(GivenName, sizeof GivenName, r.givenName);
    CopyOut(s.speakerName, sizeof s.speakerName, r.speakerName);
    for (int i = 0; i < 4; ++i) CopyOut(s.lines[i], sizeof s.lines[i], r.lines[i]);
    s.nameHidden = s.speakerName[0] == 0 ? 1 : 0;
    return 1;
}

void SetLoadGameData() { ApplyLoadRecord(); }
