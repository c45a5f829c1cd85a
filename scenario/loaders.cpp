/*
 * Turns asset names and voice ids into archive offsets and hands the bytes to the sound, picture
 * and script readers. Names go through one linear search over an index table, voice ids through a
 * binary search. The row found gives the offset and size within an archive. Sounds are first read
 * into the shared StagingBuffer, which is released before the loader returns, while pictures go
 * straight to the picture loader and scripts into ScriptBuffer.
 */
#include "scenario/loaders.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "runtime/archive.h"
#include "runtime/picture_loader.h"
#include "runtime/sound.h"
#include "scenario/interpreter.h"
#include "scenario/sjis_text.h"


int32_t SearchIndex(const ArchiveIndex& table, int32_t first, const char* name) {
    if (!table.entries || !name) return -1;
    for (int32_t i = first < 0 ? 0 : first; i < table.count; ++i) {
        const ArchiveIndexEntry& e = table.entries[i];
        // Rows are NUL-padded; a row that fills all 64 bytes is compared as
        // 64 bytes without reading past it.
        size_t n = strnlen(e.name, sizeof e.name);
        // Equal lengths are required first, so "bg1" does not match a row "bg10". The comparison
        // is case-sensitive.
        if (std::strlen(name) == n && std::memcmp(e.name, name, n) == 0) return i;
    }
    return -1;
}

int32_t SearchScriptIndex(const char* name) { return SearchIndex(ScriptIndex, 0, name); }
int32_t SearchCharIndex(const char* name) { return SearchIndex(CharIndex, 0, name); }

namespace {

template <size_t N>
int32_t FindKeyword(const std::array<KeywordSlot, N>& table, const char* text) {
    // The result is the slot's position in the table, so reordering a keyword table changes what
    // callers receive.
    if (!text) return -1;
    for (size_t i = 0; i < N; ++i)
        if (TokenEquals(table[i].data(), text)) return static_cast<int32_t>(i);
    return -1;
}

// Reads a member into the staging buffer; 0 when it cannot be read whole
// there (a member larger than the buffer is not read at all).
int32_t ReadToStaging(const char* archive, uint32_t offset, uint32_t size, uint32_t* bytesRead) {
    *bytesRead = 0;
    // Tested before the read because ReadFileRange is given the size but not the buffer's
    // capacity.
    if (size > static_cast<uint32_t>(kPictureBufferSize)) return 0;
    return ReadFileRange(archive, StagingBuffer, offset, size, bytesRead);
}

}  // namespace

int32_t FindPositionKeyword(const char* text) { return FindKeyword(PositionKeyword, text); }
int32_t FindEffectKeyword(const char* text) { return FindKeyword(EffectKeyword, text); }

int32_t CheckEventImage(const char*, const char* maskName, int32_t) {
    return SearchIndex(Event3Index, 0, maskName) >= 0 ? 1 : -1;
}

int32_t LoadVoice(int32_t slot, int32_t voiceId, int32_t loadFlag) {
    // Lowest row whose id is not below voiceId, over the table's own rows.
    const VoiceIndex& t = VoiceTable;
    // An empty table must leave here, since rows[lo] is read below even when the search loop never
    // runs.
    if (!t.rows || t.count <= 0) return -1;
    int32_t lo = 0, hi = t.count - 1;
    // Needs rows in ascending id order. With ids 3, 5, 5, 9 and voiceId 5, mid 1 gives hi = 1,
    // then mid 0 gives lo = 1, the first of the duplicates. An id above every row ends on the last
    // one, so equality is still tested afterwards.
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (t.rows[mid].id < voiceId) lo = mid + 1;
        else hi = mid;
    }
    const VoiceTableRow& row = t.rows[lo];
    if (row.id != voiceId) return -1;
    if (loadFlag == 0) return 1;
    char path[64];
    std::snprintf(path, sizeof path, "SOUND/VOICE/vo%d.vrk", row.archive);
    uint32_t got;
    // The staging read only decides whether to decode; the decoder gets the archive range, not the
    // staged bytes.
    if (ReadToStaging(path, row.offset, row.size, &got)) LoadOggFileFromArchive(slot, path, row.offset, row.size);
    ReleasePictureBuffers();
    return 1;
}

int32_t LoadSe(int32_t slot, const char* name) {
    int32_t i = SearchIndex(SeIndex, 0, name);
    if (i < 0) return -1;
    const ArchiveIndexEntry& e = SeIndex.entries[i];
    uint32_t got;
    if (ReadToStaging(kSeArchive, e.offset, e.size, &got)) {
        // The wave loader takes the staged bytes themselves, so the buffers may be released only
        // after this branch.
        if (std::strstr(name, "wav")) LoadWaveFile(slot, name, StagingBuffer, got);
        else LoadOggFileFromArchive(slot, kSeArchive, e.offset, e.size);
    }
    ReleasePictureBuffers();
    return i;
}

int32_t LoadBgm(const char* name) {
    int32_t i = SearchIndex(BgmIndex, 0, name);
    if (i < 0) return -1;
    const ArchiveIndexEntry& e = BgmIndex.entries[i];
    uint32_t got;
    bool read = ReadToStaging(kBgmArchive, e.offset, e.size, &got) != 0;
    ReleasePictureBuffers();
    // A failed staging read still returns the row index, with no stream opened; only a failed open
    // below turns a found name into -1.
    if (!read) return i;
    if (!LoadOggFileToStreamResource(0, kBgmArchive, e.offset, e.size)) return -1;
    return i;
}

int32_t LoadScript(const char* name) {
    PlatformZeroReleasing(ScriptBuffer, sizeof ScriptBuffer);  // only the script's own pages are written
    int32_t i = SearchScriptIndex(name);
    uint32_t got = 0;
    int32_t ok = 0;
    // A name outside the index, or a member the buffer cannot hold, reads
    // nothing rather than whatever row or bytes lie beyond.
    if (i >= 0 && ScriptIndex.entries[i].size <= static_cast<uint32_t>(kScriptBufferSize)) {
        const ArchiveIndexEntry& e = ScriptIndex.entries[i];
        ok = ReadFileRange(kScriptArchive, ScriptBuffer, e.offset, e.size, &got) ? 1 : 0;
    }
    // Called on failure too, with length 0, so a partial byte count is not passed on.
    ScriptBufferLoaded(ok ? static_cast<int32_t>(got) : 0);
    return ok;
}

namespace {

struct PictureArchive {
    const ArchiveIndex* table;
    const char* path;
};

// Archive order is priority: a name present in two tables loads from the earlier one, and later
// tables are not searched.
int32_t LoadFromFirstHit(const PictureArchive* archives, int32_t count, const char* name, int32_t slot) {
    for (int32_t a = 0; a < count; ++a) {
        int32_t i = SearchIndex(*archives[a].table, 0, name);
        if (i < 0) continue;
        const ArchiveIndexEntry& e = archives[a].table->entries[i];
        LoadBmpArchive(slot, archives[a].path, e.offset, e.size);
        return 1;
    }
    return -1;
}

}  // namespace

int32_t LoadBgImage(const char* name, int32_t slot) {
    const PictureArchive archives[] = {{&Bg1Index, kBg1Archive}, {&Bg2Index, kBg2Archive}};
    return LoadFromFirstHit(archives, 2, name, slot);
}

int32_t LoadEventImage(const char* name, int32_t slot) {
    const PictureArchive archives[] = {
        {&Event1Index, kEvent1Archive}, {&Event2Index, kEvent2Archive}, {&Event3Index, kEvent3Archive}};
    return LoadFromFirstHit(archives, 3, name, slot);
}

int32_t LoadSheetImage(const char* name, int32_t slot, int32_t x, int32_t y) {
    // The result counts from the table's start, not from SheetFirstSearched, so it indexes entries
    // directly.
    int32_t i = SearchIndex(SheetIndex, SheetFirstSearched, name);
    if (i < 0) return -1;
    const ArchiveIndexEntry& e = SheetIndex.entries[i];
    LoadBmpArchiveAt(slot, kSheetArchive, x, y, e.offset, e.size);
    return 1;
}
