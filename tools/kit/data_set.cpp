#include "tools/kit/data_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "tools/kit/bmp_write.h"
#include "tools/kit/ogg_encode.h"
#include "tools/kit/script_asm.h"
#include "tools/kit/set_check.h"

namespace {

namespace fs = std::filesystem;

// Every view of data/index_tables.h, in its order there.
const char* const kViews[] = {
    "SheetIndex",  "TitleIndex",  "CharIndex",   "Bg1Index", "Bg2Index",   "Event1Index",
    "Event2Index", "Event3Index", "SeIndex",     "BgmIndex", "ScriptIndex",
};

// The line split into its first word and the rest, blanks trimmed.
void SplitWord(const std::string& line, std::string* word, std::string* rest) {
    size_t s = line.find_first_not_of(" \t");
    size_t e = line.find_first_of(" \t", s);
    *word = line.substr(s, e == std::string::npos ? std::string::npos : e - s);
    rest->clear();
    if (e == std::string::npos) return;
    size_t s2 = line.find_first_not_of(" \t", e);
    if (s2 == std::string::npos) return;
    size_t e2 = line.find_last_not_of(" \t");
    *rest = line.substr(s2, e2 + 1 - s2);
}

bool ParseId(const std::string& text, int32_t* id) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *id = std::stoi(text);
    return true;
}

std::string FromBase(const fs::path& base, const std::string& source) {
    fs::path src = source;
    return (src.is_absolute() || base.empty() ? src : base / src).string();
}

std::string VoiceMemberName(int32_t id) {
    char name[40];
    std::snprintf(name, sizeof name, "SOUND/VOICE/v%06d.ogg", id);
    return name;
}

int32_t AssembleSource(const std::string& sourcePath, const std::vector<uint8_t>& text, const std::string& memberName,
                       std::vector<uint8_t>* out, std::string* error) {
    std::string file = memberName.substr(memberName.rfind('/') + 1);
    std::string why;
    std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
    if (!AssembleScript(source, file, out, &why)) {
        *error = sourcePath + ": " + why;
        return 0;
    }
    return 1;
}

// The script rows of a folder, sources not yet read.
int32_t ScriptFolderRows(const std::string& folder, std::vector<KitSetRow>* rows, std::string* error) {
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.starts_with("sc") && file.ends_with(".txt") && file.size() > 6 && it->is_regular_file(ec))
            files.push_back(file);
    }
    if (ec) {
        *error = "cannot list " + folder + ": " + ec.message();
        return 0;
    }
    if (files.empty()) {
        *error = "no sc*.txt in " + folder;
        return 0;
    }
    std::sort(files.begin(), files.end());  // the same set whatever order the folder lists them in
    for (const std::string& f : files) {
        KitSetRow r;
        r.name = "SCRIPT/" + f.substr(0, f.size() - 4) + ".bin";
        r.source = (fs::path(folder) / f).string();
        rows->push_back(r);
    }
    return 1;
}

// Each archive's names and fixed rows, then the members every set holds.
int32_t CheckSetNames(const std::string& origin, const std::vector<KitArchiveNames>& archives, std::string* error) {
    for (const KitArchiveNames& a : archives) {
        std::string why;
        if (!CheckMemberNames(a.kind->archive, a.names, &why, a.kind)) {
            *error = origin + (a.line > 0 ? ":" + std::to_string(a.line) : "") + ": " + why;
            return 0;
        }
    }
    return CheckRequiredMembers(origin, archives, error);
}

}  // namespace

int32_t ReadSetManifest(const std::string& path, int32_t wholeSet, KitSetManifest* manifest, std::string* error) {
    std::vector<uint8_t> b;
    if (!KitReadFile(path, &b)) {
        *error = "cannot read manifest " + path;
        return 0;
    }
    fs::path base = fs::path(path).parent_path();
    manifest->sections.clear();
    std::set<const KitArchiveKind*> named;
    std::string text(b.begin(), b.end());
    int32_t lineNo = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t s = line.find_first_not_of(" \t");
        if (s == std::string::npos || line[s] == '#') continue;
        auto fail = [&](const std::string& what) {
            *error = path + ":" + std::to_string(lineNo) + ": " + what;
            return 0;
        };
        std::string word, rest;
        SplitWord(line, &word, &rest);
        KitSetSection* current = manifest->sections.empty() ? nullptr : &manifest->sections.back();
        if (word == "archive") {
            std::string kindWord, number;
            SplitWord(rest.empty() ? std::string(" ") : rest, &kindWord, &number);
            const KitArchiveKind* kind = nullptr;
            int32_t n = 0;
            if (kindWord == "voice")
                kind = ParseId(number, &n) ? KitVoiceKind(n) : nullptr;
            else if (kindWord == "files" && number.empty() && wholeSet)
                kind = &kKitLooseFiles;
            else if (number.empty())
                kind = KitKindByView(kindWord);
            if (!kind)
                return fail("unknown archive \"" + rest +
                            "\" (an index such as SheetIndex or ScriptIndex, or \"voice N\" with N 1 to 6)");
            if (!named.insert(kind).second) return fail(std::string(kind->archive) + " is named twice");
            if (!wholeSet && current) return fail("\"archive\" must come before the rows");
            manifest->sections.push_back({kind, lineNo, {}, path});
            continue;
        }
        if (!current) {
            if (wholeSet) return fail("a row before the first \"archive\" line");
            manifest->sections.push_back({nullptr, lineNo, {}, path});
            current = &manifest->sections.back();
        }
        bool voiceArchive = current->kind && current->kind->voice != 0;
        if (word == "scripts") {
            if (rest.empty()) return fail("expected scripts FOLDER");
            if (voiceArchive || (current->kind && std::string(current->kind->view) != "ScriptIndex"))
                return fail("scripts belong to the ScriptIndex archive");
            std::string why;
            size_t first = current->rows.size();
            if (!ScriptFolderRows(FromBase(base, rest), &current->rows, &why)) return fail(why);
            for (size_t k = first; k < current->rows.size(); ++k) current->rows[k].line = lineNo;
            continue;
        }
        if (word == "voice") {
            if (!voiceArchive) return fail("voice rows belong to an \"archive voice N\"");
            std::string idText, source;
            SplitWord(rest.empty() ? std::string(" ") : rest, &idText, &source);
            KitSetRow r;
            if (!ParseId(idText, &r.voiceId)) return fail("expected voice ID SOURCE, the id a number");
            if (source.empty()) return fail("expected voice ID SOURCE");
            r.name = VoiceMemberName(r.voiceId);
            r.source = FromBase(base, source);
            r.line = lineNo;
            current->rows.push_back(r);
            continue;
        }
        if (voiceArchive) return fail("a voice archive's rows are \"voice ID SOURCE\"");
        if (rest.empty()) return fail("expected NAME SOURCE");
        current->rows.push_back({word, FromBase(base, rest), -1, lineNo});
    }
    return 1;
}

int32_t LoadSectionMembers(const KitSetSection& section, std::vector<KitMember>* members, std::string* error) {
    members->clear();
    for (const KitSetRow& r : section.rows) {
        KitMember m;
        m.name = r.name;
        std::vector<uint8_t> bytes;
        std::string where = section.origin.empty() ? "" : section.origin + ":" + std::to_string(r.line) + ": ";
        if (!KitReadFile(r.source, &bytes)) {
            *error = where + "cannot read " + r.source + " for " + r.name;
            return 0;
        }
        std::string why;
        if (r.name.ends_with(".bin") && r.source.ends_with(".txt")) {
            if (!AssembleSource(r.source, bytes, r.name, &m.bytes, error)) return 0;
        } else if (r.name.ends_with(".ogg") && bytes.size() >= 4 &&
                   std::equal(bytes.begin(), bytes.begin() + 4, "RIFF")) {
            // Authors have WAVE files; the game plays Ogg Vorbis.
            if (!KitEncodeWavAsOgg(bytes, &m.bytes, &why)) {
                *error = where + r.name + ": " + r.source + ": " + why;
                return 0;
            }
        } else {
            m.bytes = std::move(bytes);
        }
        members->push_back(std::move(m));
    }
    return 1;
}

int32_t ScriptFolderMembers(const std::string& folder, std::vector<KitMember>* members, std::string* error) {
    KitSetSection section;
    if (!ScriptFolderRows(folder, &section.rows, error)) return 0;
    return LoadSectionMembers(section, members, error);
}

int32_t WriteKitSet(const std::string& outDir, const std::vector<KitSetInput>& inputs, KitSet* set,
                    std::string* error) {
    set->archives.clear();
    set->voices.clear();
    std::string origin = "the set";
    std::vector<KitArchiveNames> archives;
    for (const KitSetInput& in : inputs) {
        if (!in.origin.empty()) origin = in.origin;
        archives.push_back({in.kind, in.line, {}});
        for (const KitMember& m : in.members) archives.back().names.push_back(m.name);
    }
    if (!CheckSetNames(origin, archives, error) || !CheckSetMembers(inputs, error)) return 0;
    std::set<int32_t> ids;
    for (const KitSetInput& in : inputs) {
        if (in.kind->voice == 0) continue;
        for (int32_t id : in.voiceIds)
            if (!ids.insert(id).second) {
                *error = "voice " + std::to_string(id) + " is given twice";
                return 0;
            }
    }
    for (const KitSetInput& in : inputs) {
        if (in.kind == &kKitLooseFiles) {
            std::vector<std::string> names;
            for (const KitMember& m : in.members) names.push_back(m.name);
            if (!CheckMemberNames("", names, error, in.kind)) return 0;
            for (const KitMember& m : in.members)
                if (!KitWriteFile(outDir + "/" + m.name, m.bytes)) {
                    *error = "cannot write " + outDir + "/" + m.name;
                    return 0;
                }
            continue;
        }
        std::vector<ArchiveIndexEntry> rows;
        if (!WriteArchive(outDir + "/" + in.kind->archive, in.members, &rows, error, in.kind)) {
            *error = std::string(in.kind->archive) + ": " + *error;
            return 0;
        }
        if (in.kind->voice == 0) {
            set->archives.push_back({in.kind->archive, in.kind->view, std::move(rows)});
            continue;
        }
        for (size_t i = 0; i < rows.size() && i < in.voiceIds.size(); ++i)
            set->voices.push_back({in.voiceIds[i], in.kind->voice, rows[i].offset, rows[i].size});
    }
    // The game's voice lookup is a binary search by id.
    std::stable_sort(set->voices.begin(), set->voices.end(),
                     [](const VoiceTableRow& a, const VoiceTableRow& b) { return a.id < b.id; });
    std::error_code ec;
    fs::create_directories(outDir + "/SAVE", ec);
    if (ec) {
        *error = "cannot make " + outDir + "/SAVE: " + ec.message();
        return 0;
    }
    return 1;
}

int32_t BuildSetFromManifest(const std::string& manifestPath, const std::string& outDir, KitSet* set,
                             std::string* error) {
    KitSetManifest manifest;
    if (!ReadSetManifest(manifestPath, 1, &manifest, error)) return 0;
    // The names first, before any source is read.
    std::vector<KitArchiveNames> archives;
    for (const KitSetSection& section : manifest.sections) {
        archives.push_back({section.kind, section.line, {}});
        for (const KitSetRow& r : section.rows) archives.back().names.push_back(r.name);
    }
    if (!CheckSetNames(manifestPath, archives, error)) return 0;
    std::vector<KitSetInput> inputs;
    for (const KitSetSection& section : manifest.sections) {
        KitSetInput in{section.kind, {}, {}, {}, manifestPath, section.line};
        for (const KitSetRow& r : section.rows) {
            if (r.voiceId >= 0) in.voiceIds.push_back(r.voiceId);
            in.lines.push_back(r.line);
        }
        if (!LoadSectionMembers(section, &in.members, error)) return 0;
        inputs.push_back(std::move(in));
    }
    return WriteKitSet(outDir, inputs, set, error);
}

std::string KitSetTablesSource(const KitSet& set, const char* generator) {
    auto rowsName = [](const char* view) { return std::string("k") + view + "Rows"; };
    std::string s;
    s += "// Generated by " + std::string(generator) + "; do not edit.\n";
    s += "#include \"data/index_tables.h\"\n\n";
    s += "namespace {\n\n";
    for (const KitSetArchive& a : set.archives) {
        if (a.rows.empty()) continue;  // C++ has no empty arrays; the view stays empty
        s += "// \"" + std::string(a.path) + "\"\n";
        s += "const ArchiveIndexEntry " + rowsName(a.view) + "[] = {\n" + IndexRowsSource(a.rows) + "};\n\n";
    }
    s += "// {id, archive, offset, size}, ids ascending.\n";
    s += "const VoiceTableRow kVoiceRows[] = {\n";
    for (const VoiceTableRow& v : set.voices)
        s += "    {" + std::to_string(v.id) + ", " + std::to_string(v.archive) + ", " + std::to_string(v.offset) +
             "u, " + std::to_string(v.size) + "u},\n";
    if (set.voices.empty()) s += "    {0, 0, 0u, 0u},\n";
    s += "};\n\n";
    s += "}  // namespace\n\n";
    s += "void InstallIndexTables() {\n";
    for (const char* view : kViews) {
        const KitSetArchive* found = nullptr;
        for (const KitSetArchive& a : set.archives)
            if (std::string(a.view) == view) found = &a;
        if (found && !found->rows.empty())
            s += "    " + std::string(view) + " = {" + rowsName(view) + ", " + std::to_string(found->rows.size()) +
                 "};\n";
        else
            s += "    " + std::string(view) + " = {nullptr, 0};\n";
    }
    s += "    VoiceTable = {" + std::string(set.voices.empty() ? "nullptr" : "kVoiceRows") + ", " +
         std::to_string(set.voices.size()) + "};\n";
    s += "}\n";
    return s;
}
