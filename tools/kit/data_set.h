// A data set built from one manifest: every archive the game reads, the ".idx"
// beside each, and the C++ source of the index tables and the voice table the
// program is compiled with.
//
// The manifest is text, one statement a line; blank lines and lines starting
// with '#' are skipped, and relative sources are taken from the manifest's
// folder:
//
//   archive SheetIndex                 the rows that follow fill this index
//   PICTURE/SEET/gamea.bmp art/gamea.bmp   one member: NAME SOURCE
//   archive ScriptIndex
//   scripts scripts                    every sc*.txt of the folder, assembled
//   SCRIPT/sc9001.bin extra/end.txt    a ".txt" source of a ".bin" is assembled
//   archive voice 1                    "SOUND/VOICE/vo1.vrk"
//   voice 101 voices/rio_101.ogg       a voice: ID SOURCE
//   archive files                      loose files, copied as they are
//   PICTURE/OPENING/1.bmp art/op1.bmp
//
// See docs/authoring.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/index_tables.h"
#include "runtime/archive.h"
#include "tools/kit/vrk_write.h"

struct KitSetRow {
    std::string name;    // the member's full name
    std::string source;  // the file it comes from
    int32_t voiceId = -1;
    int32_t line = 0;  // in the manifest
};

struct KitSetSection {
    const KitArchiveKind* kind = nullptr;  // null: rows before any "archive" line
    int32_t line = 0;
    std::vector<KitSetRow> rows;
    std::string origin;  // the manifest's path, for errors
};

struct KitSetManifest {
    std::vector<KitSetSection> sections;
};

// Reads a manifest.  With wholeSet, every row must follow an "archive" line
// and each archive may be named once; without it (one archive built by
// vrkpack), rows may stand alone.  Errors are "PATH:LINE: what".
int32_t ReadSetManifest(const std::string& path, int32_t wholeSet, KitSetManifest* manifest, std::string* error);

// Reads (and assembles) the sources of a section's rows, in order.  A RIFF
// WAVE source of an ".ogg" member is encoded to Ogg Vorbis (KitEncodeWavAsOgg).
int32_t LoadSectionMembers(const KitSetSection& section, std::vector<KitMember>* members, std::string* error);

// The scripts of a folder: every "sc*.txt" in name order, assembled into
// "SCRIPT/sc*.bin" members.
int32_t ScriptFolderMembers(const std::string& folder, std::vector<KitMember>* members, std::string* error);

struct KitSetArchive {
    const char* path;  // the game's path of the archive, e.g. kSheetArchive
    const char* view;  // the ArchiveIndex it fills, e.g. "SheetIndex"
    std::vector<ArchiveIndexEntry> rows;
};

struct KitSet {
    std::vector<KitSetArchive> archives;  // the indexed archives the set has
    std::vector<VoiceTableRow> voices;    // ids ascending
};

// One archive's members ready to write; voiceIds has one id a member for a
// voice archive.
struct KitSetInput {
    const KitArchiveKind* kind;
    std::vector<KitMember> members;
    std::vector<int32_t> voiceIds;
    std::vector<int32_t> lines;  // the manifest line of each member; empty without a manifest
    std::string origin;          // the manifest, or what made the set, for errors
    int32_t line = 0;            // the manifest line of the archive
};

// Writes every archive and its ".idx" under outDir and makes outDir/SAVE (the
// game never makes it); fills set.  A voice id given twice, a set without a
// member the game takes by position or by name, and a member the game cannot
// show or play as meant (tools/kit/set_check.h) are refused before anything
// is written.
int32_t WriteKitSet(const std::string& outDir, const std::vector<KitSetInput>& inputs, KitSet* set,
                    std::string* error);

// The whole set of a manifest: every source is read and every script
// assembled before anything is written.
int32_t BuildSetFromManifest(const std::string& manifestPath, const std::string& outDir, KitSet* set,
                             std::string* error);

// The C++ source defining InstallIndexTables() over the set's rows and the
// voice table; every view the set has no archive for is left empty.
std::string KitSetTablesSource(const KitSet& set, const char* generator);
