#include "tools/kit/vrk_write.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "tools/kit/bmp_write.h"
#include "tools/kit/data_set.h"
#include "tools/kit/huffman_pack.h"
#include "tools/kit/kit_parallel.h"
#include "tools/kit/set_check.h"

namespace {

bool EndsWithPath(const std::string& path, const char* tail) {
    size_t n = std::strlen(tail);
    if (path.size() < n || path.compare(path.size() - n, n, tail) != 0) return false;
    return path.size() == n || path[path.size() - n - 1] == '/';
}

std::string LowerExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return "";
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

}  // namespace

const KitArchiveKind kKitArchiveKinds[17] = {
    {"SheetIndex", "PICTURE/SEET/set.vrk", "PICTURE/SEET/", 0},
    {"TitleIndex", "PICTURE/TITLE/tai.vrk", "PICTURE/TITLE/", 0},
    {"CharIndex", "PICTURE/CHAR/ch.vrk", "PICTURE/CHAR/", 0},
    {"Bg1Index", "PICTURE/BG/bg1.vrk", "PICTURE/BG/", 0},
    {"Bg2Index", "PICTURE/BG/bg2.vrk", "PICTURE/BG/", 0},
    {"Event1Index", "PICTURE/EVENT/ev1.vrk", "PICTURE/EVENT/", 0},
    {"Event2Index", "PICTURE/EVENT/ev2.vrk", "PICTURE/EVENT/", 0},
    {"Event3Index", "PICTURE/EVENT/ev3.vrk", "PICTURE/EVENT/", 0},
    {"SeIndex", "SOUND/SE/se.vrk", "SOUND/SE/", 0},
    {"BgmIndex", "SOUND/BGM/bgm.vrk", "SOUND/BGM/", 0},
    {"ScriptIndex", "SCRIPT/scr.vrk", "SCRIPT/", 0},
    {"", "SOUND/VOICE/vo1.vrk", "SOUND/VOICE/", 1},
    {"", "SOUND/VOICE/vo2.vrk", "SOUND/VOICE/", 2},
    {"", "SOUND/VOICE/vo3.vrk", "SOUND/VOICE/", 3},
    {"", "SOUND/VOICE/vo4.vrk", "SOUND/VOICE/", 4},
    {"", "SOUND/VOICE/vo5.vrk", "SOUND/VOICE/", 5},
    {"", "SOUND/VOICE/vo6.vrk", "SOUND/VOICE/", 6},
};

const KitArchiveKind kKitLooseFiles = {"", "", "", 0};

const KitArchiveKind* KitKindByView(const std::string& view) {
    for (const KitArchiveKind& k : kKitArchiveKinds)
        if (k.voice == 0 && view == k.view) return &k;
    return nullptr;
}

const KitArchiveKind* KitVoiceKind(int32_t number) {
    for (const KitArchiveKind& k : kKitArchiveKinds)
        if (k.voice != 0 && k.voice == number) return &k;
    return nullptr;
}

const KitArchiveKind* KitKindForPath(const std::string& path) {
    for (const KitArchiveKind& k : kKitArchiveKinds)
        if (EndsWithPath(path, k.archive)) return &k;
    return nullptr;
}

std::string IndexPathFor(const std::string& archivePath) {
    std::filesystem::path p(archivePath);
    p.replace_extension(".idx");
    return p.string();
}

int32_t CheckMemberNames(const std::string& archivePath, const std::vector<std::string>& names, std::string* error,
                         const KitArchiveKind* kind) {
    std::set<std::string> seen;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        if (n.empty()) {
            *error = "row " + std::to_string(i) + ": empty member name";
            return 0;
        }
        if (n.size() >= sizeof(ArchiveIndexEntry{}.name)) {
            *error = "row " + std::to_string(i) + ": name of 64 bytes or more: " + n;
            return 0;
        }
        if (!seen.insert(n).second) {
            *error = "row " + std::to_string(i) + ": duplicate name: " + n;
            return 0;
        }
    }
    if (kind == &kKitLooseFiles) {
        for (size_t i = 0; i < names.size(); ++i) {
            // A loose file stays inside the set's folder.
            const std::string& n = names[i];
            if (n[0] == '/' || n == ".." || n.rfind("../", 0) == 0 || n.find("/../") != std::string::npos ||
                (n.size() >= 3 && n.compare(n.size() - 3, 3, "/..") == 0)) {
                *error = "row " + std::to_string(i) + ": " + n + " leaves the set's folder";
                return 0;
            }
        }
        return 1;
    }
    // Without a named kind only the fixed rows are checked, by the path's end.
    bool named = kind != nullptr;
    if (!kind) kind = KitKindForPath(archivePath);
    if (!kind) return 1;  // an archive of the author's own: no folder, no fixed rows
    for (size_t i = 0; named && i < names.size(); ++i) {
        // The game finds a member by its whole name, folder and all.
        if (names[i].rfind(kind->folder, 0) != 0 || names[i].size() == std::strlen(kind->folder)) {
            *error = std::string(kind->archive) + " row " + std::to_string(i) + ": " + names[i] +
                     " is not a member of " + kind->folder;
            return 0;
        }
    }
    // The rows the program takes by their position, so every data set must keep them there.
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k) {
        const KitRequiredMember& r = kKitRequiredMembers[k];
        if (r.position < 0 || std::strcmp(kind->view, r.view) != 0) continue;
        size_t row = static_cast<size_t>(r.position);
        if (row >= names.size() || names[row] != r.name) {
            *error = std::string(kind->archive) + " row " + std::to_string(row) + " must be " + r.name;
            return 0;
        }
    }
    return 1;
}

int32_t BuildArchive(const std::string& archivePath, const std::vector<KitMember>& members,
                     std::vector<uint8_t>* archive, std::vector<ArchiveIndexEntry>* rows, std::string* error,
                     const KitArchiveKind* kind) {
    std::vector<std::string> names;
    for (const KitMember& m : members) names.push_back(m.name);
    if (!CheckMemberNames(archivePath, names, error, kind)) return 0;
    archive->clear();
    rows->clear();
    for (size_t i = 0; i < members.size(); ++i) {
        std::string ext = LowerExtension(members[i].name);
        if (ext != ".bmp" && ext != ".wav" && ext != ".ogg" && ext != ".bin") {
            *error = "row " + std::to_string(i) + ": no member kind for " + members[i].name +
                     " (.bmp, .wav, .ogg, .bin)";
            return 0;
        }
    }
    // Pictures are packed on a few threads, each into its own place.
    std::vector<std::vector<uint8_t>> packed(members.size());
    KitParallelFor(static_cast<int>(members.size()), [&](int i) {
        const KitMember& m = members[static_cast<size_t>(i)];
        if (LowerExtension(m.name) == ".bmp") packed[static_cast<size_t>(i)] = HuffmanPack(m.bytes);
    });
    for (size_t i = 0; i < members.size(); ++i) {
        const KitMember& m = members[i];
        const std::vector<uint8_t>* body = LowerExtension(m.name) == ".bmp" ? &packed[i] : &m.bytes;
        if (i > 0) archive->push_back(0);  // the separator between members
        uint64_t end = static_cast<uint64_t>(archive->size()) + body->size();
        if (end > UINT32_MAX) {
            *error = "archive larger than 4 GB at " + m.name;
            return 0;
        }
        ArchiveIndexEntry row{};
        std::memcpy(row.name, m.name.data(), m.name.size());
        row.offset = static_cast<uint32_t>(archive->size());
        row.size = static_cast<uint32_t>(body->size());
        rows->push_back(row);
        archive->insert(archive->end(), body->begin(), body->end());
    }
    return 1;
}

std::vector<uint8_t> IndexFileBytes(const std::vector<ArchiveIndexEntry>& rows) {
    std::vector<uint8_t> b(rows.size() * sizeof(ArchiveIndexEntry), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        size_t at = i * sizeof(ArchiveIndexEntry);
        std::memcpy(&b[at], rows[i].name, sizeof rows[i].name);
        Put32(b, at + 64, rows[i].offset);
        Put32(b, at + 68, rows[i].size);
    }
    return b;
}

int32_t ReadIndexFile(const std::string& path, std::vector<ArchiveIndexEntry>* rows, std::string* error) {
    std::vector<uint8_t> b;
    if (!KitReadFile(path, &b)) {
        *error = "cannot read " + path;
        return 0;
    }
    if (b.size() % sizeof(ArchiveIndexEntry) != 0) {
        *error = path + ": not a whole number of 72-byte rows";
        return 0;
    }
    rows->clear();
    for (size_t at = 0; at < b.size(); at += sizeof(ArchiveIndexEntry)) {
        ArchiveIndexEntry row{};
        std::memcpy(row.name, &b[at], sizeof row.name);
        if (row.name[63] != '\0') {
            *error = path + ": row " + std::to_string(rows->size()) + " has an unterminated name";
            return 0;
        }
        row.offset = ReadLe32(&b[at + 64]);
        row.size = ReadLe32(&b[at + 68]);
        rows->push_back(row);
    }
    return 1;
}

int32_t WriteArchive(const std::string& archivePath, const std::vector<KitMember>& members,
                     std::vector<ArchiveIndexEntry>* rowsOut, std::string* error, const KitArchiveKind* kind) {
    std::vector<uint8_t> archive;
    std::vector<ArchiveIndexEntry> rows;
    if (!BuildArchive(archivePath, members, &archive, &rows, error, kind)) return 0;
    if (!KitWriteFile(archivePath, archive)) {
        *error = "cannot write " + archivePath;
        return 0;
    }
    std::string idx = IndexPathFor(archivePath);
    if (!KitWriteFile(idx, IndexFileBytes(rows))) {
        *error = "cannot write " + idx;
        return 0;
    }
    if (rowsOut) *rowsOut = rows;
    return 1;
}

int32_t ReadManifest(const std::string& path, std::vector<KitManifestRow>* rows, std::string* error) {
    KitSetManifest manifest;
    if (!ReadSetManifest(path, 0, &manifest, error)) return 0;
    rows->clear();
    for (const KitSetSection& section : manifest.sections)
        for (const KitSetRow& r : section.rows) rows->push_back({r.name, r.source});
    return 1;
}

int32_t WriteArchiveFromManifest(const std::string& manifestPath, const std::string& archivePath,
                                 std::vector<ArchiveIndexEntry>* rows, std::string* error) {
    KitSetManifest manifest;
    if (!ReadSetManifest(manifestPath, 0, &manifest, error)) return 0;
    if (manifest.sections.size() > 1) {
        *error = manifestPath + ": more than one archive; build a whole set with vrkset";
        return 0;
    }
    KitSetSection none;
    const KitSetSection& section = manifest.sections.empty() ? none : manifest.sections[0];
    // The archive the manifest names, or else the one the output path ends in.
    const KitArchiveKind* kind = section.kind ? section.kind : KitKindForPath(archivePath);
    std::vector<std::string> names;
    for (const KitSetRow& r : section.rows) names.push_back(r.name);
    if (!CheckMemberNames(archivePath, names, error, kind)) return 0;  // before reading any source
    std::vector<KitMember> members;
    if (!LoadSectionMembers(section, &members, error)) return 0;
    return WriteArchive(archivePath, members, rows, error, kind);
}

std::string IndexRowsSource(const std::vector<ArchiveIndexEntry>& rows) {
    std::string s;
    for (const ArchiveIndexEntry& r : rows) {
        std::string name;
        for (size_t k = 0; k < sizeof r.name && r.name[k]; ++k) {
            unsigned char c = static_cast<unsigned char>(r.name[k]);
            if (c == '"' || c == '\\') {
                name += '\\';
                name += static_cast<char>(c);
            } else if (c < 0x20 || c >= 0x7f || c == '?') {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\%03o", c);
                name += esc;
            } else {
                name += static_cast<char>(c);
            }
        }
        s += "    {\"" + name + "\", " + std::to_string(r.offset) + "u, " + std::to_string(r.size) + "u},\n";
    }
    return s;
}

int32_t IndexTableSource(const std::string& tableName, const std::vector<ArchiveIndexEntry>& rows,
                         const std::string& origin, std::string* source, std::string* error) {
    if (!IsIdentifier(tableName)) {
        *error = "not a C++ name: " + tableName;
        return 0;
    }
    std::string s;
    s += "// Generated by vrkpack from " + origin + "; do not edit.\n";
    s += "#include \"runtime/archive.h\"\n\n";
    s += "extern const ArchiveIndexEntry " + tableName + "[];\n";
    s += "extern const int32_t " + tableName + "Count;\n\n";
    if (rows.empty()) {
        s += "const ArchiveIndexEntry " + tableName + "[1] = {};\n";
    } else {
        s += "const ArchiveIndexEntry " + tableName + "[] = {\n";
        s += IndexRowsSource(rows);
        s += "};\n";
    }
    s += "const int32_t " + tableName + "Count = " + std::to_string(rows.size()) + ";\n";
    *source = s;
    return 1;
}
