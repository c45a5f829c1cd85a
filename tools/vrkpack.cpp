// vrkpack: builds, lists and unpacks resource archives (see tools/kit/vrkpack_cli.h).
#include <cstdio>

#include "tools/kit/vrkpack_cli.h"

int main(int argc, char** argv) { return VrkpackMain(argc, argv, stdout, stderr); }
