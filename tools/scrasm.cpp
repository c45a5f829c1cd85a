// scrasm: assembles a readable script source into a script file, or with -d
// disassembles a script file back to source.
//
//   scrasm SOURCE.txt -o sc1009.bin
//   scrasm -d sc1009.bin [-o sc1009.txt]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/kit/script_asm.h"

// Reads the whole file unchanged; binary mode prevents newline translation, which would damage a
// script file. An empty file is a success with empty data.
static bool ReadAll(const std::string& path, std::string* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

static bool WriteAll(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

static const char kUsage[] = "usage: scrasm SOURCE -o OUTPUT.bin\n       scrasm -d FILE.bin [-o OUTPUT.txt]\n";

static int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int main(int argc, char** argv) {
    bool disassemble = false;
    std::string input, output;
    // Options and the input may come in any order, and a repeated -o replaces the earlier one. A
    // final -o without a value fails the i + 1 test, falls through to the dash branch and ends as
    // wrong usage, as does a second input.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "-d") {
            disassemble = true;
        } else if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage();
        }
    }
    // Only disassembly may omit the output, because its text can go to stdout; assembling always
    // needs a file name.
    if (input.empty() || (!disassemble && output.empty())) return Usage();
    std::string data;
    if (!ReadAll(input, &data)) {
        std::fprintf(stderr, "scrasm: cannot read %s\n", input.c_str());
        return 1;
    }
    std::string error;
    if (disassemble) {
        std::string text;
        // The whole text is built before any of it is written, so a script that fails to
        // disassemble leaves stdout empty and an existing output file as it was.
        if (!DisassembleScript(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &text, &error)) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        if (output.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return 0;
        }
        if (!WriteAll(output, text.data(), text.size())) {
            std::fprintf(stderr, "scrasm: cannot write %s\n", output.c_str());
            return 1;
        }
        return 0;
    }
    std::vector<uint8_t> bytes;
    // Errors are reported under the input's name. The output is opened only after assembly
    // succeeds, because WriteAll truncates the file and a failed run would otherwise destroy the
    // previous result.
    if (!AssembleScript(data, output, &bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    if (!WriteAll(output, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "scrasm: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
