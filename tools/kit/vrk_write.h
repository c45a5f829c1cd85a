// The archive writer of the data kit: lays members end to end with one zero
// byte between them, packs ".bmp" members, stores ".wav", ".ogg" and ".bin"
// members as they are, and writes the index rows beside the archive (".idx",
// 72-byte ArchiveIndexEntry rows) and as C++ tables the program compiles in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/archive.h"

struct KitMember {
    std::string name;            // full member path, e.g. "PICTURE/BG/bg001a.bmp"
    std::vector<uint8_t> bytes;  // the source file (a ".bmp" is packed on the way in)
};

struct KitManifestRow {
    std::string name;
    std::string source;  // relative paths are taken from the manifest's directory
};

// The ".idx" path beside an archive: "x/set.vrk" -> "x/set.idx".
std::string IndexPathFor(const std::string& archivePath);

// Refuses empty or duplicate names, names of 64 bytes or more, and, for the
// archives whose first rows the program takes by position (the interface
// sheets and the title pictures), rows that do not hold those members there.
int32_t CheckMemberNames(const std::string& archivePath, const std::vector<std::string>& names, std::string* error);

// The archive bytes and their index rows, in the members' order.
int32_t BuildArchive(const std::string& archivePath, const std::vector<KitMember>& members,
                     std::vector<uint8_t>* archive, std::vector<ArchiveIndexEntry>* rows, std::string* error);
// Builds and writes the archive and its ".idx"; rows (if given) receives them.
int32_t WriteArchive(const std::string& archivePath, const std::vector<KitMember>& members,
                     std::vector<ArchiveIndexEntry>* rows, std::string* error);

// Manifest: one member a line, "NAME SOURCE"; blank lines and lines starting
// with '#' are skipped.
int32_t ReadManifest(const std::string& path, std::vector<KitManifestRow>* rows, std::string* error);
int32_t WriteArchiveFromManifest(const std::string& manifestPath, const std::string& archivePath,
                                 std::vector<ArchiveIndexEntry>* rows, std::string* error);

std::vector<uint8_t> IndexFileBytes(const std::vector<ArchiveIndexEntry>& rows);
int32_t ReadIndexFile(const std::string& path, std::vector<ArchiveIndexEntry>* rows, std::string* error);

// The rows as the lines of a C++ initializer, one "    {"NAME", OFFu, SIZEu},"
// a row, the name escaped.
std::string IndexRowsSource(const std::vector<ArchiveIndexEntry>& rows);

// C++ source defining `const ArchiveIndexEntry tableName[]` and
// `const int32_t tableNameCount`, both with external linkage.
int32_t IndexTableSource(const std::string& tableName, const std::vector<ArchiveIndexEntry>& rows,
                         const std::string& origin, std::string* source, std::string* error);
