/*
 * Gathers the members of each archive from the scripts, painters and sound makers, then hands them
 * all to WriteKitSet in one list. The scripts are assembled first, because a failure there must
 * end the run before any output exists. They are also scanned as plain text for voice ids, which
 * decide the voice files to synthesise. The DemoSet filled by WriteDemoSet is what
 * DemoTablesSource later turns into source, so the write has to come first.
 */
#include "tools/kit/demo_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/kit/demo_art.h"
#include "tools/kit/demo_art_scenes.h"
#include "tools/kit/demo_sounds.h"
#include "tools/kit/kit_parallel.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/vrk_write.h"

namespace {

constexpr char kOrigin[] = "the demo set";

// Takes the members by value and moves them on, so callers give up their list with std::move.
KitSetInput Input(const char* view, std::vector<KitMember> members) {
    return {KitKindByView(view), std::move(members), {}, {}, kOrigin, 0};
}

// The voiced lines of the scripts: every message that names a voice id, with
// its speaker, each id once, ids ascending.
std::vector<DemoLine> VoicedLines(const std::string& folder) {
    // Keyed by id, so the result comes out ascending and without repeats.
    std::map<int32_t, int32_t> lines;
    std::error_code ec;
    std::vector<std::string> files;
    // With the error code form a missing or unreadable folder ends the loop instead of throwing,
    // and the result is then simply empty.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string f = it->path().filename().string();
        // The length test asks for at least one character between prefix and extension: sc1.txt
        // passes, sc.txt does not.
        if (f.rfind("sc", 0) == 0 && f.size() > 6 && f.compare(f.size() - 4, 4, ".txt") == 0) files.push_back(f);
    }
    // Directory order is unspecified. Sorting fixes which file is seen first, and so which speaker
    // wins when an id appears twice.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        std::vector<uint8_t> bytes;
        if (!KitReadFile(folder + "/" + f, &bytes)) continue;
        std::string text(bytes.begin(), bytes.end());
        size_t at = 0;
        while (at < text.size()) {
            size_t nl = text.find('\n', at);
            std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            // A last line without a newline moves to the end of the text, which stops the loop.
            at = nl == std::string::npos ? text.size() : nl + 1;
            size_t v = line.find("voice=\"");
            if (line.find("Message") == std::string::npos || v == std::string::npos) continue;
            size_t digits = v + 7, end = digits;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
            // Accepts one to six digits closed by a quote, so voice="000123" gives 123. The limit
            // keeps stoi in range and the id within the six digits of the file name.
            if (end == digits || end - digits > 6 || end >= line.size() || line[end] != '"') continue;
            int32_t id = std::stoi(line.substr(digits, end - digits));
            size_t ch = line.find("character=");
            // The 10 skips "character=" itself; a line without it counts as speaker 0.
            int32_t speaker = ch == std::string::npos ? 0 : std::atoi(line.c_str() + ch + 10);
            // emplace leaves an existing entry alone, so the first speaker found for an id stays.
            lines.emplace(id, speaker);
        }
    }
    std::vector<DemoLine> out;
    for (const auto& [id, speaker] : lines) out.push_back({id, speaker});
    return out;
}

}  // namespace

int32_t WriteDemoSet(const std::string& sourceDir, const std::string& outDir, DemoSet* set, std::string* error) {
    // Cleared before anything can fail, so a failed script step does not leave the results of an
    // earlier run in the set.
    set->archives.clear();
    set->voices.clear();
    std::vector<KitMember> scripts;
    if (!ScriptFolderMembers(sourceDir + "/scripts", &scripts, error)) return 0;  // before anything is written
    // The pictures are painted on a few threads, each list into its own place.
    std::vector<KitMember> sheets, thumbnails, titles, chars, bgs, events, event3, opening;
    const std::function<void()> painters[] = {
        [&] { sheets = DemoSheetMembers(); },     [&] { thumbnails = DemoThumbnailMembers(); },
        [&] { titles = DemoTitleMembers(); },     [&] { chars = DemoCharMembers(); },
        [&] { bgs = DemoBgMembers(); },           [&] { events = DemoEventMembers(); },
        [&] { event3 = DemoEvent3Members(); },    [&] { opening = DemoOpeningFiles(); },
    };
    // The count must match the painters array: a smaller one leaves lists empty, a larger one
    // reads past its end. Each painter assigns a different vector, so they need no lock.
    KitParallelFor(8, [&painters](int i) { painters[i](); });
    for (KitMember& m : thumbnails) sheets.push_back(std::move(m));
    // The face cut-in and its mask are loose files beside the archives.
    for (auto it = chars.begin(); it != chars.end();) {
        // rfind from position 0 is a prefix test. Only the branch that keeps a member advances the
        // iterator, since erase already returns the next one.
        if (it->name.rfind("PICTURE/CHAR/ct", 0) != 0) {
            ++it;
            continue;
        }
        opening.push_back(std::move(*it));
        it = chars.erase(it);
    }
    std::vector<KitSetInput> inputs;
    inputs.push_back(Input("SheetIndex", std::move(sheets)));
    inputs.push_back(Input("TitleIndex", std::move(titles)));
    inputs.push_back(Input("CharIndex", std::move(chars)));
    inputs.push_back(Input("Bg1Index", std::move(bgs)));
    inputs.push_back(Input("Event1Index", std::move(events)));
    inputs.push_back(Input("Event3Index", std::move(event3)));
    inputs.push_back(Input("SeIndex", DemoSeMembers()));
    inputs.push_back(Input("BgmIndex", DemoBgmMembers()));
    inputs.push_back(Input("ScriptIndex", std::move(scripts)));
    KitSetInput voices{KitVoiceKind(1), {}, {}, {}, kOrigin, 0};
    for (DemoVoice& v : DemoVoices(VoicedLines(sourceDir + "/scripts"))) {
        char name[40];
        std::snprintf(name, sizeof name, "SOUND/VOICE/v%06d.ogg", v.id);
        voices.members.push_back({name, std::move(v.ogg)});
        // Pushed in step with members, so the id at an index belongs to the file at the same
        // index.
        voices.voiceIds.push_back(v.id);
    }
    inputs.push_back(std::move(voices));
    inputs.push_back({&kKitLooseFiles, std::move(opening), {}, {}, kOrigin, 0});
    return WriteKitSet(outDir, inputs, set, error);
}

std::string DemoTablesSource(const DemoSet& set) { return KitSetTablesSource(set, "demo-data from the demo data set"); }
