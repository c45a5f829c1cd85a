// guide-tables: rewrites the generated tables of the authoring guide from the
// game's own tables (see tools/kit/guide_tables.h).
//
//   guide-tables [--check] GUIDE.md
//
// With --check nothing is written; the exit status is 1 when the guide's
// tables differ from the game's.
#include "tools/kit/guide_tables.h"

#include <cstdio>
#include <cstring>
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
    if (updated == guide) return 0;
    if (check) {
        std::fprintf(stderr, "guide-tables: %s differs from the game's tables; run guide-tables %s\n", path, path);
        return 1;
    }
    if (!KitWriteFile(path, std::vector<uint8_t>(updated.begin(), updated.end()))) {
        std::fprintf(stderr, "guide-tables: cannot write %s\n", path);
        return 2;
    }
    return 0;
}
