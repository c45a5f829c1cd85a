/*
 * Builds a small playable data set in memory and then writes it to a new folder. The demo painters
 * and synthesizers supply members, of which a chosen few become sources, each pairing a name in
 * the game with a file path and its bytes. The manifest text grows section by section from those
 * same sources, so its rows and the files on disk agree. The voice, the script and the manifest
 * itself join the list last, and one loop writes everything out.
 */
#include "tools/kit/starter_set.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/kit/bmp_write.h"
#include "tools/kit/demo_art.h"
#include "tools/kit/demo_art_scenes.h"
#include "tools/kit/demo_sounds.h"
#include "tools/kit/set_check.h"

namespace {

namespace fs = std::filesystem;

// The names used here must match what WriteStarterSet keeps: bg001a, ch11001, ch11002, music 001
// and voice 101 each have a file in the set. The Goto to "end" after message 3 keeps the town
// branch from running on into the sea branch's message 4.
const char kScript[] =
    "ScriptNo number=1009\n"
    "; The first script of a new game: the game always starts with sc1009.\n"
    "; Replace these lines with your story; docs/authoring.md lists every\n"
    "; statement.  A message line holds at most 64 bytes (32 full-width\n"
    "; characters).\n"
    "BgmPlay name=\"001\" loop=1\n"
    "; A new game starts on a black screen: the background is put in place,\n"
    "; then the screen fades in from black.\n"
    "BgChange name=\"bg001a\" effects=\"EF_FADE\" ms=0\n"
    "FadeIn direction=\"\" ms=600\n"
    "FadeWait\n"
    "Name name=\"★\"\n"
    "Message no=0 voice=\"NO\" character=0 line1=\"ここから、あなたの物語が始まります。\" "
    "line2=\"（クリックで次へ）\"\n"
    "CharOn name=\"ch11001\" position=\"BU_C\" effects=\"EF_FADE\" ms=400\n"
    "Name name=\"【アオイ】\"\n"
    "; voice=\"101\" plays voice 101 of the manifest (voices/101.wav).\n"
    "Message no=1 voice=\"101\" character=1 line1=\"「はじめまして、#First#さん。」\"\n"
    "CharOn name=\"ch11002\" position=\"BU_C\" effects=\"EF_FADE\" ms=300\n"
    "Message no=2 voice=\"NO\" character=1 line1=\"「ひとつ、選んでみてください。」\"\n"
    "Select id=0 count=2 color1=0 color2=0 conditions=\"0,0\" text1=\"海を見に行く\" text2=\"町を歩く\"\n"
    "; A choice clears the speaker's name: give it again.\n"
    "Name name=\"【アオイ】\"\n"
    "If cond=\"_sel=a=1\"\n"
    "  Goto label=\"sea\"\n"
    "EndIf\n"
    "Message no=3 voice=\"NO\" character=1 line1=\"「では、町を歩きましょう。」\"\n"
    "Goto label=\"end\"\n"
    "Label name=\"sea\"\n"
    "Message no=4 voice=\"NO\" character=1 line1=\"「では、海を見に行きましょう。」\"\n"
    "Label name=\"end\"\n"
    "CharOff position=\"BU_C\" effects=\"EF_FADE\" ms=300\n"
    "Name name=\"★\"\n"
    "Message no=5 voice=\"NO\" character=0 line1=\"おしまい。\"\n"
    "; The window closes first, so that the logo comes back alone.\n"
    "WindowOff\n"
    "GameEnd\n";

const char kManifestHead[] =
    "# The data set of a game.  In the game's source folder, build the game over\n"
    "# it with this file's full path:\n"
    "#   cmake -S . -B build -DQV_DATA_MANIFEST=/full/path/of/set.manifest\n"
    "#   cmake --build build -j\n"
    "# and play it in build/demo-data (cd build/demo-data && ../quenvale).  Every\n"
    "# member the game takes by its row or its name is here: replace the files one\n"
    "# at a time; docs/authoring.md says what each must be, and vrkset refuses\n"
    "# what the game could not show or play.\n";

// The voice, the script and the manifest leave the name empty, because their manifest lines are
// not made from it.
struct Source {
    std::string name;  // the member's name in the game
    std::string file;  // where it goes under the starter's folder
    std::vector<uint8_t> bytes;
};

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string FileName(const std::string& member) { return member.substr(member.rfind('/') + 1); }

bool Wanted(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// The members of a painter or synthesizer that the starter keeps, as files
// of a folder.
void Keep(std::vector<KitMember> members, const char* folder, std::initializer_list<const char*> names,
          std::vector<Source>* out) {
    // An empty list of names keeps every member. The result follows the order of the members, not
    // of the list, and the bytes are moved out of this function's own copy.
    for (KitMember& m : members)
        if (names.size() == 0 || Wanted(m.name, names))
            out->push_back({m.name, std::string(folder) + "/" + FileName(m.name), std::move(m.bytes)});
}

}  // namespace

int32_t WriteStarterSet(const std::string& dir, std::string* error) {
    std::error_code ec;
    // A missing folder or an existing empty one passes. A plain file is refused, and so is a
    // folder that cannot be listed, since is_empty gives false on an error.
    if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
        *error = dir + " exists and is not an empty folder; the starter set is written into a new one";
        return 0;
    }
    std::vector<Source> sheets, titles, chars, bgs, sounds, music;
    std::vector<KitMember> sheetMembers = DemoSheetMembers(kStarterWords);
    // The outer loop runs over the table of required members, so the sheets come out in the
    // table's order whatever order the painter used. That matters because the screens take a sheet
    // by its row.
    for (size_t k = 0; k < kKitRequiredMemberCount; ++k) {
        const KitRequiredMember& r = kKitRequiredMembers[k];
        if (std::string(r.view) != "SheetIndex") continue;
        for (KitMember& m : sheetMembers)
            if (m.name == r.name) sheets.push_back({m.name, "sheets/" + FileName(m.name), std::move(m.bytes)});
    }
    Keep(DemoTitleMembers(kStarterWords), "title", {}, &titles);
    // One mask serves both poses: ch11001 and ch11002 share the first five characters ch110, which
    // gives ch110a.
    Keep(DemoCharMembers(), "chars",
         {"PICTURE/CHAR/ch110a.bmp", "PICTURE/CHAR/ch11001.bmp", "PICTURE/CHAR/ch11002.bmp"}, &chars);
    Keep(DemoBgMembers(), "backgrounds", {"PICTURE/BG/bg001a.bmp"}, &bgs);
    std::vector<KitMember> se = DemoSeMembers();
    // This relies on the order of DemoSeMembers: rows 0 to 6 stay and the rest are dropped.
    se.resize(7);  // the system sounds come first
    Keep(std::move(se), "sounds", {}, &sounds);
    Keep(DemoBgmMembers(), "music", {"SOUND/BGM/bgm001.ogg", "SOUND/BGM/bgm020.ogg"}, &music);

    std::string manifest = kManifestHead;
    // Holds pointers into the vectors above and to the locals below, so no vector may grow once
    // its section is added.
    std::vector<const Source*> files;
    // Writes one section and queues its files. The background becomes "archive Bg1Index" followed
    // by "PICTURE/BG/bg001a.bmp backgrounds/bg001a.bmp". A title of several lines must bring its
    // own "# " after each line break.
    auto section = [&](const char* title, const char* archive, const std::vector<Source>& rows) {
        manifest += std::string("\n# ") + title + "\narchive " + archive + "\n";
        for (const Source& s : rows) {
            manifest += s.name + " " + s.file + "\n";
            files.push_back(&s);
        }
    };
    section(
        "The interface sheets, in the rows the screens take them from (each \"a\" sheet\n"
        "# is the mask of the sheet after it).  Gallery and scene thumbnails\n"
        "# (PICTURE/SEET/ev + 4 digits) may follow them.",
        "SheetIndex", sheets);
    section("The logo, the title picture, the picture beside name entry, the staff roll's strip.", "TitleIndex",
            titles);
    section("Characters: a picture's mask is the first five characters of its name + \"a\".", "CharIndex", chars);
    section("Backgrounds, 800 x 600.", "Bg1Index", bgs);
    section("The system sounds; add your effects as SOUND/SE/se + 3 digits + .wav.", "SeIndex", sounds);
    section("Music: bgm020 plays on the title; the story plays bgm001.", "BgmIndex", music);
    manifest += "\n# The scripts: every sc*.txt of the folder.\narchive ScriptIndex\nscripts scripts\n";
    Source voice{"", "voices/101.wav", DemoVoiceWav({101, 1})};
    manifest += "\n# Voices: the number a message names, and a .ogg or .wav file.\narchive voice 1\nvoice 101 " +
                voice.file + "\n";
    files.push_back(&voice);
    // The - 1 leaves the string's closing zero byte out of the file.
    Source script{"", "scripts/sc1009.txt", std::vector<uint8_t>(kScript, kScript + sizeof kScript - 1)};
    files.push_back(&script);
    // Copies the text, so anything added to manifest after this would not reach the file.
    Source manifestFile{"", "set.manifest", std::vector<uint8_t>(manifest.begin(), manifest.end())};
    files.push_back(&manifestFile);
    // Stops at the first failure and leaves the files already written, so a second run into the
    // same folder is then refused as not empty. The manifest is written last.
    for (const Source* s : files) {
        if (!KitWriteFile(dir + "/" + s->file, s->bytes)) {
            *error = "cannot write " + dir + "/" + s->file;
            return 0;
        }
    }
    return 1;
}
