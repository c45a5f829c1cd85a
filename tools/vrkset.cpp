// vrkset: builds a whole data set from its manifest: every archive with its
// ".idx", the SAVE/ folder, and the C++ source of the index tables and the
// voice table the game is compiled with (see docs/authoring.md).  Refuses a
// set the game could not show or play as meant, naming the manifest line.
//
//   vrkset MANIFEST OUT_DIR TABLES_CPP
//   vrkset --new DIR              a starter set to begin a game from
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kit/bmp_write.h"
#include "tools/kit/data_set.h"
#include "tools/kit/starter_set.h"

static const char kUsage[] =
    "usage: vrkset MANIFEST OUT_DIR TABLES_CPP\n"
    "       vrkset --new DIR\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs("\nMANIFEST lists the set's members (docs/authoring.md); the archives go under\n"
                   "OUT_DIR and the index tables the game is compiled with into TABLES_CPP.\n"
                   "--new writes a small playable set into DIR (a new or empty folder): its\n"
                   "set.manifest and every file it names, for you to replace one at a time.\n",
                   stdout);
        return 0;
    }
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "--new") == 0) {
        if (!WriteStarterSet(argv[2], &error)) {
            std::fprintf(stderr, "vrkset: %s\n", error.c_str());
            return 1;
        }
        std::printf("vrkset: a starter set in %s; build the game over %s/set.manifest\n", argv[2], argv[2]);
        return 0;
    }
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    KitSet set;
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
