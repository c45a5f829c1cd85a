// vrkset: builds a whole data set from its manifest: every archive with its
// ".idx", the SAVE/ folder, and the C++ source of the index tables and the
// voice table the game is compiled with (see docs/authoring.md).
//
//   vrkset MANIFEST OUT_DIR TABLES_CPP
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kit/bmp_write.h"
#include "tools/kit/data_set.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: vrkset MANIFEST OUT_DIR TABLES_CPP\n");
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: vrkset MANIFEST OUT_DIR TABLES_CPP\n");
        return 2;
    }
    KitSet set;
    std::string error;
    if (!BuildSetFromManifest(argv[1], argv[2], &set, &error)) {
        std::fprintf(stderr, "vrkset: %s\n", error.c_str());
        return 1;
    }
    std::string source = KitSetTablesSource(set, "vrkset from a data set manifest");
    std::vector<uint8_t> bytes(source.begin(), source.end()), old;
    // An unchanged table is left alone, so the game is not linked again for nothing.
    if (KitReadFile(argv[3], &old) && old == bytes) return 0;
    if (!KitWriteFile(argv[3], bytes)) {
        std::fprintf(stderr, "vrkset: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
