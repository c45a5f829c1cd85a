/*
 * Converts strings and single characters between CP932 and Unicode with iconv. The two string
 * functions share Convert, which opens a converter for each call, while SjisCodeToUnicode keeps
 * one open behind a mutex.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // With no converter for the pair, the text comes back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    // A one-byte half-width katakana grows to three bytes in UTF-8, so four per input byte is
    // enough.
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // iconv moves the pointers and counters itself, so after an error the loop resumes at the
        // offending byte with earlier output kept.
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;  // cannot happen with the 4x room above
        // An unconvertible or truncated sequence: skip one byte, mark it.
        ++src;
        --srcLeft;
        if (dstLeft > 0) {
            *dst++ = '?';
            --dstLeft;
        }
    }
    out.resize(out.size() - dstLeft);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) { return Convert("UTF-8", "CP932", sjis); }

std::string Utf8ToSjis(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8); }

char32_t SjisCodeToUnicode(unsigned code) {
    char in[2];
    size_t n = 0;
    // 0x82A0 splits into 0x82 and 0xA0 and yields U+3042.
    if (code > 0xFF) {
        in[0] = static_cast<char>(code >> 8);
        in[1] = static_cast<char>(code & 0xFF);
        n = 2;
    } else {
        in[0] = static_cast<char>(code);
        n = 1;
    }
    static std::mutex lock;
    static iconv_t cd = reinterpret_cast<iconv_t>(-1);
    std::lock_guard<std::mutex> guard(lock);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        cd = iconv_open("UTF-32LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    }
    // Clears any state left by an earlier failed conversion, since the descriptor is reused.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    unsigned char outBuf[8] = {};
    char* src = in;
    size_t srcLeft = n;
    char* dst = reinterpret_cast<char*>(outBuf);
    size_t dstLeft = sizeof outBuf;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return 0;
    if (sizeof outBuf - dstLeft < 4) return 0;
    return static_cast<char32_t>(outBuf[0] | outBuf[1] << 8 | outBuf[2] << 16 | outBuf[3] << 24);
}
