/*
 * Runs one of four verbs on an archive, its ".idx" rows or both. VrkpackMain picks the verb and
 * hands it the whole argv, so the argument counts include the program name and the verb; a verb
 * returns the process exit code, and a 2 makes VrkpackMain print the usage. The rows are what the
 * verbs share: build gets them from the manifest as it writes the archive, the others read them
 * from an index file. list and extract measure the archive first and pass a row through RowProblem
 * before ReadMember sizes a buffer from it. build --cpp and cpp both end in WriteTable.
 */
#include "tools/kit/vrkpack_cli.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "runtime/archive.h"
#include "runtime/huffman.h"
#include "tools/kit/bmp_write.h"
#include "tools/kit/vrk_write.h"

namespace {

const char kUsage[] =
    "usage: vrkpack build MANIFEST ARCHIVE.vrk [--cpp TABLENAME OUT.cpp]\n"
    "       vrkpack list ARCHIVE.vrk\n"
    "       vrkpack extract ARCHIVE.vrk NAME OUTFILE\n"
    "       vrkpack cpp TABLENAME ARCHIVE.idx OUT.cpp\n";

// Members larger than this are not unpacked by extract.
constexpr int32_t kExtractLimit = 1 << 30;

// Tells from the name's ending whether a member was packed. The match takes ".bmp" or ".BMP" but
// no mixed case such as ".Bmp", and a name under 4 bytes is refused before the pointer would step
// back past its start.
bool IsPicture(const char* name) {
    size_t n = std::strlen(name);
    return n >= 4 && (std::strcmp(name + n - 4, ".bmp") == 0 || std::strcmp(name + n - 4, ".BMP") == 0);
}

// Shared last step of build --cpp and cpp; returns an exit code, 0 or 1, that both pass straight
// on.
int WriteTable(const std::string& table, const std::vector<ArchiveIndexEntry>& rows, const std::string& idxPath,
               const std::string& outPath, std::FILE* err) {
    std::string source, error;
    // Only the file name goes into the source as its origin, so "out/a/set.idx" and "set.idx" give
    // the same text.
    std::string origin = std::filesystem::path(idxPath).filename().string();
    if (!IndexTableSource(table, rows, origin, &source, &error)) {
        std::fprintf(err, "vrkpack: %s\n", error.c_str());
        return 1;
    }
    if (!KitWriteFile(outPath, std::vector<uint8_t>(source.begin(), source.end()))) {
        std::fprintf(err, "vrkpack: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}

// The archive's size in bytes; -1 when it is not a regular file we can read.
int64_t ArchiveSize(const char* archive) {
    std::FILE* f = PlatformOpenRegularFile(archive);
    if (!f) return -1;
    int64_t size = -1;
    // size stays -1 if the seek fails, and ftello gives -1 on its own failure, so callers need a
    // single test for a negative size.
    if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
    std::fclose(f);
    return size;
}

// Why a row cannot lie in an archive of archiveSize bytes; empty when it can.
// Checked before anything is read, so a damaged row never sizes a buffer.
std::string RowProblem(const ArchiveIndexEntry& row, int64_t archiveSize) {
    // The sum is made in 64 bits because two 32-bit values can wrap: offset 0xFFFFFFF0 with size
    // 0x20 ends at 0x100000010, not at 0x10, which would pass as inside. Callers turn away a
    // negative archiveSize first, since the cast below would make it huge.
    uint64_t end = static_cast<uint64_t>(row.offset) + row.size;
    if (end <= static_cast<uint64_t>(archiveSize)) return "";
    return "ends at byte " + std::to_string(end) + ", past the archive's end (" + std::to_string(archiveSize) +
           " bytes)";
}

// Reads member `row` of the archive with the game's reader; 0 when the
// archive cannot be opened or ends inside the member.  The row must have
// passed RowProblem.
int ReadMember(const char* archive, const ArchiveIndexEntry& row, std::vector<uint8_t>* bytes) {
    bytes->assign(row.size, 0);
    uint32_t got = 0;
    if (!ReadFileRange(archive, bytes->data(), row.offset, row.size, &got)) return 0;
    // A short read counts as failure, so a caller never takes the zero filling for member data.
    return got == row.size;
}

int Build(int argc, const char* const* argv, std::FILE* err) {
    if (argc != 4 && argc != 7) return 2;
    // The flag is checked before the archive is written, so a mistyped option leaves no output
    // behind.
    if (argc == 7 && std::strcmp(argv[4], "--cpp") != 0) return 2;
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    if (!WriteArchiveFromManifest(argv[2], argv[3], &rows, &error)) {
        std::fprintf(err, "vrkpack: %s\n", error.c_str());
        return 1;
    }
    // The table comes from the rows just built, without reading the ".idx" back; its path serves
    // only to name the origin. If this step fails, the archive and its index are already written.
    if (argc == 7) return WriteTable(argv[5], rows, IndexPathFor(argv[3]), argv[6], err);
    return 0;
}

int List(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    if (argc != 3) return 2;
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    if (!ReadIndexFile(IndexPathFor(argv[2]), &rows, &error)) {
        std::fprintf(err, "vrkpack: %s\n", error.c_str());
        return 1;
    }
    int64_t archiveSize = ArchiveSize(argv[2]);
    if (archiveSize < 0) {
        std::fprintf(err, "vrkpack: cannot read %s\n", argv[2]);
        return 1;
    }
    // One bad row does not stop the listing: it is marked on its own line, the rest follow, and
    // the exit code becomes 1.
    int status = 0;
    std::vector<uint8_t> member;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ArchiveIndexEntry& r = rows[i];
        // The line is left open here; the branches below end it with the problem, the unpacked
        // size or just a newline.
        std::fprintf(out, "%zu\t%u\t%u\t%s", i, r.offset, r.size, r.name);
        std::string problem = RowProblem(r, archiveSize);
        if (!problem.empty()) {
            std::fprintf(out, "\tunreadable: %s\n", problem.c_str());
            status = 1;
            continue;
        }
        if (!ReadMember(argv[2], r, &member)) {
            std::fprintf(out, "\tunreadable\n");
            status = 1;
            continue;
        }
        if (IsPicture(r.name))
            std::fprintf(out, "\tunpacked %d", HuffmanDecode(member.data(), static_cast<int32_t>(member.size()),
                                                             nullptr, 0));
        std::fprintf(out, "\n");
    }
    return status;
}

int Extract(int argc, const char* const* argv, std::FILE* err) {
    if (argc != 5) return 2;
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    if (!ReadIndexFile(IndexPathFor(argv[2]), &rows, &error)) {
        std::fprintf(err, "vrkpack: %s\n", error.c_str());
        return 1;
    }
    const ArchiveIndexEntry* row = nullptr;
    // Names are compared byte for byte, case included, and the first match wins.
    for (const ArchiveIndexEntry& r : rows)
        if (std::strcmp(r.name, argv[3]) == 0) {
            row = &r;
            break;
        }
    if (!row) {
        std::fprintf(err, "vrkpack: %s is not in %s\n", argv[3], argv[2]);
        return 1;
    }
    int64_t archiveSize = ArchiveSize(argv[2]);
    if (archiveSize < 0) {
        std::fprintf(err, "vrkpack: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string problem = RowProblem(*row, archiveSize);
    if (!problem.empty()) {
        std::fprintf(err, "vrkpack: cannot read %s from %s: its row %s\n", argv[3], argv[2], problem.c_str());
        return 1;
    }
    std::vector<uint8_t> member;
    if (!ReadMember(argv[2], *row, &member)) {
        std::fprintf(err, "vrkpack: cannot read %s from %s\n", argv[3], argv[2]);
        return 1;
    }
    std::vector<uint8_t> data = member;
    if (IsPicture(row->name)) {
        int32_t len = static_cast<int32_t>(member.size());
        // With no output buffer the call yields the unpacked size, which is checked before the
        // second call does the unpacking.
        int32_t n = HuffmanDecode(member.data(), len, nullptr, 0);
        // Every byte costs at least one code bit, so a size beyond the code's
        // bits is damage, not a picture: refused before it sizes a buffer.
        int64_t codeBits = (static_cast<int64_t>(len) - kHuffmanHeaderSize) * 8;
        // With 10 bytes after the header, codeBits is 80, so a claimed size of 81 is refused. A
        // member shorter than the header gives a negative codeBits and fails for any positive n.
        if (n <= 0 || n > kExtractLimit || n > codeBits) {
            std::fprintf(err, "vrkpack: %s: bad unpacked size %d\n", argv[3], n);
            return 1;
        }
        data.assign(static_cast<size_t>(n), 0);
        // Anything but exactly n bytes means damage, and nothing has been written to the output
        // file yet.
        if (HuffmanDecode(member.data(), len, data.data(), n) != n) {
            std::fprintf(err, "vrkpack: %s does not unpack\n", argv[3]);
            return 1;
        }
    }
    int32_t size = static_cast<int32_t>(data.size());
    if (WriteFileData(argv[4], data.data(), size) != size) {
        std::fprintf(err, "vrkpack: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}

// Needs just the index file; the archive itself is not opened.
int Cpp(int argc, const char* const* argv, std::FILE* err) {
    if (argc != 5) return 2;
    std::vector<ArchiveIndexEntry> rows;
    std::string error;
    if (!ReadIndexFile(argv[3], &rows, &error)) {
        std::fprintf(err, "vrkpack: %s\n", error.c_str());
        return 1;
    }
    return WriteTable(argv[2], rows, argv[3], argv[4], err);
}

}  // namespace

int VrkpackMain(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    // Starts as wrong usage, so a missing or unknown verb falls through to the usage text on err,
    // while a request for help prints it on out and succeeds.
    int status = 2;
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, out);
        return 0;
    }
    if (argc >= 2) {
        const char* verb = argv[1];
        if (std::strcmp(verb, "build") == 0)
            status = Build(argc, argv, err);
        else if (std::strcmp(verb, "list") == 0)
            status = List(argc, argv, out, err);
        else if (std::strcmp(verb, "extract") == 0)
            status = Extract(argc, argv, err);
        else if (std::strcmp(verb, "cpp") == 0)
            status = Cpp(argc, argv, err);
    }
    if (status == 2) std::fputs(kUsage, err);
    return status;
}
