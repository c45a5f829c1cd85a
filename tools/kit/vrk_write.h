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

// An archive the game reads: the index table it fills (empty for a voice
// archive, which the voice table covers), its path under the game's folder and
// the folder every member name begins with.
struct KitArchiveKind {
    const char* view;     // "SheetIndex", ...; "" for a voice archive
    const char* archive;  // "PICTURE/SEET/set.vrk", ...
    const char* folder;   // "PICTURE/SEET/", ...
    int32_t voice;        // 1 to 6 for "SOUND/VOICE/vo<N>.vrk", else 0
};

// The eleven indexed archives in the order of data/index_tables.h, then the
// six voice archives.
extern const KitArchiveKind kKitArchiveKinds[17];
// Not an archive: loose files a set copies as they are ("archive files").
extern const KitArchiveKind kKitLooseFiles;
const KitArchiveKind* KitKindByView(const std::string& view);
const KitArchiveKind* KitVoiceKind(int32_t number);
// The kind whose game path the path ends with ("out/PICTURE/SEET/set.vrk"), or null.
const KitArchiveKind* KitKindForPath(const std::string& path);

// The ".idx" path beside an archive: "x/set.vrk" -> "x/set.idx".
std::string IndexPathFor(const std::string& archivePath);

// Refuses empty or duplicate names and names of 64 bytes or more.  With a
// kind given, every name must begin with its folder.  The archives whose
// first rows the program takes by position (the interface sheets and the
// title pictures; the kind given, or else found from the path's end) must
// hold those members there.
int32_t CheckMemberNames(const std::string& archivePath, const std::vector<std::string>& names, std::string* error,
                         const KitArchiveKind* kind = nullptr);

// The archive bytes and their index rows, in the members' order.
int32_t BuildArchive(const std::string& archivePath, const std::vector<KitMember>& members,
                     std::vector<uint8_t>* archive, std::vector<ArchiveIndexEntry>* rows, std::string* error,
                     const KitArchiveKind* kind = nullptr);
// Builds and writes the archive and its ".idx"; rows (if given) receives them.
int32_t WriteArchive(const std::string& archivePath, const std::vector<KitMember>& members,
                     std::vector<ArchiveIndexEntry>* rows, std::string* error, const KitArchiveKind* kind = nullptr);

// Manifest of one archive: one member a line, "NAME SOURCE"; blank lines and
// lines starting with '#' are skipped.  A first line "archive VIEW" (or
// "archive voice N") names the archive the rows are for, so its names and
// fixed rows are checked whatever the output path; "scripts FOLDER" and
// sources ending in ".txt" are assembled (see tools/kit/data_set.h).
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
