// guide-tables: rewrites the generated tables of the authoring guide, and the
// sheet drawings in the "sheets" folder beside it, from the game's own tables
// (see tools/kit/guide_tables.h).
//
//   guide-tables [--check] GUIDE.md
//
// With --check nothing is written; the exit status is 1 when the guide's
// tables or drawings differ from the game's.
#include "tools/kit/guide_sheets.h"
#include "tools/kit/guide_tables.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/kit/bmp_write.h"

static const char kUsage[] = "usage: guide-tables [--check] GUIDE.md\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char* path = argv[argc - 1];
    std::vector<uint8_t> bytes;
    if (!KitReadFile(path, &bytes)) {
        std::fprintf(stderr, "guide-tables: cannot read %s\n", path);
        return 2;
    }
    std::string guide(bytes.begin(), bytes.end()), updated, error;
    if (!UpdateGuide(guide, &updated, &error)) {
        std::fprintf(stderr, "guide-tables: %s: %s\n", path, error.c_str());
        return 2;
    }
    // Every file that differs from what the game's tables make: the guide, then its drawings.
    std::vector<std::pair<std::string, std::string>> files = {{path, updated}};
    const std::filesystem::path folder = std::filesystem::path(path).parent_path() / "sheets";
    for (const auto& [name, text] : GuideSheetDrawings()) files.push_back({(folder / name).string(), text});
    int status = 0;
    for (const auto& [file, text] : files) {
        std::vector<uint8_t> now;
        std::vector<uint8_t> wanted(text.begin(), text.end());
        if (KitReadFile(file, &now) && now == wanted) continue;
        if (check) {
            std::fprintf(stderr, "guide-tables: %s differs from the game's tables; run guide-tables %s\n",
                         file.c_str(), path);
            status = 1;
        } else if (!KitWriteFile(file, wanted)) {
            std::fprintf(stderr, "guide-tables: cannot write %s\n", file.c_str());
            return 2;
        }
    }
    return status;
}
