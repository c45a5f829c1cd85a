#include "tools/kit/demo_set.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "tools/kit/demo_art.h"
#include "tools/kit/demo_art_scenes.h"
#include "tools/kit/demo_sounds.h"
#include "tools/kit/vrk_write.h"

namespace {

KitSetInput Input(const char* view, std::vector<KitMember> members) {
    return {KitKindByView(view), std::move(members), {}};
}

}  // namespace

int32_t WriteDemoSet(const std::string& sourceDir, const std::string& outDir, DemoSet* set, std::string* error) {
    set->archives.clear();
    set->voices.clear();
    std::vector<KitMember> scripts;
    if (!ScriptFolderMembers(sourceDir + "/scripts", &scripts, error)) return 0;  // before anything is written
    std::vector<KitSetInput> inputs;
    std::vector<KitMember> sheets = DemoSheetMembers();
    for (KitMember& m : DemoThumbnailMembers()) sheets.push_back(std::move(m));
    inputs.push_back(Input("SheetIndex", std::move(sheets)));
    inputs.push_back(Input("TitleIndex", DemoTitleMembers()));
    inputs.push_back(Input("CharIndex", DemoCharMembers()));
    inputs.push_back(Input("Bg1Index", DemoBgMembers()));
    inputs.push_back(Input("Event1Index", DemoEventMembers()));
    inputs.push_back(Input("Event3Index", DemoEvent3Members()));
    inputs.push_back(Input("SeIndex", DemoSeMembers()));
    inputs.push_back(Input("BgmIndex", DemoBgmMembers()));
    inputs.push_back(Input("ScriptIndex", std::move(scripts)));
    KitSetInput voices{KitVoiceKind(1), {}, {}};
    for (DemoVoice& v : DemoVoices()) {
        char name[40];
        std::snprintf(name, sizeof name, "SOUND/VOICE/v%06d.ogg", v.id);
        voices.members.push_back({name, std::move(v.ogg)});
        voices.voiceIds.push_back(v.id);
    }
    inputs.push_back(std::move(voices));
    inputs.push_back({&kKitLooseFiles, DemoOpeningFiles(), {}});
    return WriteKitSet(outDir, inputs, set, error);
}

std::string DemoTablesSource(const DemoSet& set) { return KitSetTablesSource(set, "demo-data from the demo data set"); }
