// The vrkpack command: builds an archive and its index from a manifest,
// lists an archive, extracts a member, and turns an index into a C++ table.
// The reading side goes through the game's own file readers and unpacker.
#pragma once

#include <cstdio>

// Returns the process exit code: 0 done, 1 failed, 2 wrong usage.
int VrkpackMain(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
