// demo-data: writes the demo data set the game boots from, and the C++ source
// of its compiled-in index tables.
//
//   demo-data SOURCE_DIR OUT_DIR TABLES_CPP
//
// SOURCE_DIR is the demo/ folder (its scripts/ hold the script sources).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kit/bmp_write.h"
#include "tools/kit/demo_set.h"

static const char kUsage[] = "usage: demo-data SOURCE_DIR OUT_DIR TABLES_CPP\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    DemoSet set;
    std::string error;
    if (!WriteDemoSet(argv[1], argv[2], &set, &error)) {
        std::fprintf(stderr, "demo-data: %s\n", error.c_str());
        return 1;
    }
    std::string source = DemoTablesSource(set);
    if (!KitWriteFile(argv[3], std::vector<uint8_t>(source.begin(), source.end()))) {
        std::fprintf(stderr, "demo-data: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
