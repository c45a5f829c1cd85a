// The software device's drawing: pixel arithmetic, blended spans and the
// triangle rasteriser that fills the back buffer from recorded draws.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/device.h"
#include "platform/device_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Says only that the compiler can build the AVX2 code. Whether it runs is decided at run time by
// g_avx2, so the functions carry their own target attribute and the rest of the file needs no AVX2
// flags.
#define QV_HAVE_AVX2_KERNEL 1
#endif

namespace device_internal {
namespace {

// --- pixel arithmetic ----------------------------------------------------------------------------
// a x b / 255, rounded to nearest, exact for all bytes.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    // 255 x 255 gives 65153 here, then (65153 + 254) >> 8 = 255. The largest intermediate, 65407,
    // still fits 16 unsigned bits, which the vector forms below depend on.
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Channels are multiplied separately and none can exceed 255, so nothing carries into its
// neighbour. White (0xFFFFFFFF) leaves the other operand unchanged.
inline uint32_t Modulate(uint32_t p, uint32_t q) {
    return Mul255(p >> 24, q >> 24) << 24 | Mul255((p >> 16) & 255, (q >> 16) & 255) << 16 |
           Mul255((p >> 8) & 255, (q >> 8) & 255) << 8 | Mul255(p & 255, q & 255);
}

// Any argument other than ArgTexture reads the diffuse colour; RasterTriangle's notTexture test
// relies on the same rule.
uint32_t StageArg(uint32_t arg, uint32_t tex, uint32_t dif) { return arg == ArgTexture ? tex : dif; }

// One texture stage: colour from the colour operation, alpha from the alpha one.
uint32_t CombineStage(const DrawCommand& c, uint32_t tex, uint32_t dif) {
    uint32_t col, alp;
    // An operation not listed passes the diffuse through. The colorFromDiffuse flag in
    // RasterTriangle repeats this default case, so the two must change together.
    switch (c.colorOp) {
        case TopSelectArg1: col = StageArg(c.colorArg1, tex, dif); break;
        case TopSelectArg2: col = StageArg(c.colorArg2, tex, dif); break;
        case TopModulate: col = Modulate(StageArg(c.colorArg1, tex, dif), StageArg(c.colorArg2, tex, dif)); break;
        default: col = dif; break;
    }
    switch (c.alphaOp) {
        case TopSelectArg1: alp = StageArg(c.alphaArg1, tex, dif); break;
        case TopSelectArg2: alp = StageArg(c.alphaArg2, tex, dif); break;
        case TopModulate: alp = Modulate(StageArg(c.alphaArg1, tex, dif), StageArg(c.alphaArg2, tex, dif)); break;
        default: alp = dif; break;
    }
    // Both halves were computed as whole pixels; only the colour bytes of one and the alpha byte
    // of the other are kept.
    return (col & 0x00FFFFFF) | (alp & 0xFF000000);
}

uint32_t Factor(uint32_t f, uint32_t srcAlpha) {
    switch (f) {
        case BlendZero: return 0;
        case BlendOne: return 255;
        case BlendSrcAlpha: return srcAlpha;
        case BlendInvSrcAlpha: return 255 - srcAlpha;
        // An unlisted factor acts as one.
        default: return 255;
    }
}

enum BlendKind { BlendOff, BlendOver, BlendAdditive, BlendReverseSubtract, BlendGeneric };

// Picks the loop BlendSpan will run. Only three exact combinations have vector code; every other
// enabled blend goes pixel by pixel through BlendGenericPixel, which is slower but reads the
// factors and the operation itself.
BlendKind ClassifyBlend(const DrawCommand& c) {
    if (!c.blendEnable) return BlendOff;
    if (c.srcBlend == BlendSrcAlpha && c.destBlend == BlendInvSrcAlpha && c.blendOp == BlendOpAdd) return BlendOver;
    if (c.srcBlend == BlendSrcAlpha && c.destBlend == BlendOne && c.blendOp == BlendOpAdd) return BlendAdditive;
    if (c.srcBlend == BlendSrcAlpha && c.destBlend == BlendOne && c.blendOp == BlendOpRevSubtract)
        return BlendReverseSubtract;
    return BlendGeneric;
}

uint32_t BlendGenericPixel(const DrawCommand& c, uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    uint32_t fs = Factor(c.srcBlend, a), fd = Factor(c.destBlend, a);
    uint32_t out = 0;
    // Visits blue, green and red only, so the top byte of the result stays 0, as in every other
    // write to the back buffer here.
    for (int sh = 0; sh <= 16; sh += 8) {
        int32_t sv = static_cast<int32_t>(Mul255((s >> sh) & 255, fs));
        int32_t dv = static_cast<int32_t>(Mul255((d >> sh) & 255, fd));
        // Signed, because a difference can go below zero. Reverse subtract with source 200 at
        // alpha 128 and destination 50 gives 50 - 100 = -50, which the clamp turns into 0.
        int32_t v = c.blendOp == BlendOpSubtract ? sv - dv : c.blendOp == BlendOpRevSubtract ? dv - sv : sv + dv;
        v = std::clamp(v, 0, 255);
        out |= static_cast<uint32_t>(v) << sh;
    }
    return out;
}

// Scalar forms of the fast blends, for the tails the vector code leaves.
inline uint32_t OverPixel(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24, ia = 255 - a, out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        // The two products are at most a and 255 - a, so the sum stays within a byte. Source 200
        // at alpha 128 over 100 gives 100 + 50 = 150.
        uint32_t v = Mul255((s >> sh) & 255, a) + Mul255((d >> sh) & 255, ia);
        out |= std::min(v, 255u) << sh;
    }
    return out;
}

// The source is scaled by its alpha and the destination is taken whole; the result stops at 0 or
// 255 instead of wrapping, like the saturating byte operations in the vector code.
inline uint32_t AddPixel(uint32_t s, uint32_t d, bool subtract) {
    uint32_t a = s >> 24, out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        int32_t m = static_cast<int32_t>(Mul255((s >> sh) & 255, a));
        int32_t dv = static_cast<int32_t>((d >> sh) & 255);
        int32_t v = subtract ? std::max(dv - m, 0) : std::min(dv + m, 255);
        out |= static_cast<uint32_t>(v) << sh;
    }
    return out;
}

#if defined(__SSE2__)
inline __m128i Mul255x8(__m128i a, __m128i b) {
    // Only the low 16 bits of each product are kept, which loses nothing for byte inputs. The
    // shifts must be logical: sums above 32767 would count as negative in an arithmetic shift.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
// Takes two pixels widened to 16-bit channels and copies each pixel's alpha, word 3, over all four
// of its words. Alpha is then multiplied by itself too, but the callers mask that byte away.
inline __m128i AlphaSpread(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

#if defined(QV_HAVE_AVX2_KERNEL)
__attribute__((target("avx2"))) inline __m256i Mul255x16(__m256i a, __m256i b) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
__attribute__((target("avx2"))) inline __m256i AlphaSpread16(__m256i p) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// The fast blends eight pixels at a time, where the processor has AVX2; the
// arithmetic is the SSE2 one's, lane for lane.  Returns the pixels done.
__attribute__((target("avx2"))) int BlendFastAvx2(BlendKind kind, const uint32_t* src, uint32_t* dst, int n) {
    // Handles the three fast kinds only: anything that is neither BlendOver nor BlendAdditive is
    // subtracted. BlendSpan returns for BlendOff and BlendGeneric before it gets here.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i ff = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i sa = _mm256_and_si256(s, alphaMask);
        // Eight pixels with alpha 0 leave the destination as it is under all three kinds, so it is
        // not even loaded.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Fully opaque source simply replaces the destination. This holds for BlendOver alone; the
        // other two still need the old pixel.
        if (kind == BlendOver && _mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(s, rgbMask));
            continue;
        }
        // Unpacking works within each 128-bit half and so does the packing below, so the pixels
        // come back in their original order without a permute.
        __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        __m256i alo = AlphaSpread16(slo), ahi = AlphaSpread16(shi);
        __m256i mlo = Mul255x16(slo, alo), mhi = Mul255x16(shi, ahi);
        __m256i out;
        if (kind == BlendOver) {
            __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
            __m256i rlo = _mm256_add_epi16(mlo, Mul255x16(dlo, _mm256_sub_epi16(ff, alo)));
            __m256i rhi = _mm256_add_epi16(mhi, Mul255x16(dhi, _mm256_sub_epi16(ff, ahi)));
            out = _mm256_packus_epi16(rlo, rhi);
        } else {
            __m256i m = _mm256_packus_epi16(mlo, mhi);
            // The saturating byte operations clamp at 255 and at 0, matching AddPixel.
            out = kind == BlendAdditive ? _mm256_adds_epu8(d, m) : _mm256_subs_epu8(d, m);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(out, rgbMask));
    }
    // A multiple of 8; up to seven pixels remain for the caller.
    return i;
}
const bool g_avx2 = __builtin_cpu_supports("avx2");
#endif

// Blends n source pixels into dst in place. The fast kinds pass through up to three loops sharing
// i, each taking over where the last stopped: with AVX2 a span of 23 is done as 16, then 4, then 3
// single pixels. All three must give identical results, or pixels would change with their position
// in the span.
void BlendSpan(BlendKind kind, const DrawCommand& c, const uint32_t* src, uint32_t* dst, int n) {
    int i = 0;
    switch (kind) {
        case BlendOff:
            for (; i < n; ++i) dst[i] = src[i] & 0x00FFFFFF;
            return;
        case BlendGeneric:
            for (; i < n; ++i) dst[i] = BlendGenericPixel(c, src[i], dst[i]);
            return;
        default: break;
    }
#if defined(QV_HAVE_AVX2_KERNEL)
    if (g_avx2) i = BlendFastAvx2(kind, src, dst, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i ff = _mm_set1_epi16(255);
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i sa = _mm_and_si128(s, alphaMask);
        int none = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero));
        if (none == 0xFFFF) continue;  // four transparent texels change nothing
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // As in the AVX2 loop, opaque source is copied without blending.
        if (kind == BlendOver && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(s, rgbMask));
            continue;
        }
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        __m128i alo = AlphaSpread(slo), ahi = AlphaSpread(shi);
        __m128i mlo = Mul255x8(slo, alo), mhi = Mul255x8(shi, ahi);
        __m128i out;
        if (kind == BlendOver) {
            __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
            __m128i rlo = _mm_add_epi16(mlo, Mul255x8(dlo, _mm_sub_epi16(ff, alo)));
            __m128i rhi = _mm_add_epi16(mhi, Mul255x8(dhi, _mm_sub_epi16(ff, ahi)));
            out = _mm_packus_epi16(rlo, rhi);
        } else {
            __m128i m = _mm_packus_epi16(mlo, mhi);
            out = kind == BlendAdditive ? _mm_adds_epu8(d, m) : _mm_subs_epu8(d, m);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(out, rgbMask));
    }
#endif
    // The last one to three pixels, or the whole span where SSE2 is not compiled in.
    for (; i < n; ++i) {
        uint32_t s = src[i];
        if ((s >> 24) == 0) continue;
        if (kind == BlendOver)
            dst[i] = OverPixel(s, dst[i]);
        else
            dst[i] = AddPixel(s, dst[i], kind == BlendReverseSubtract) & 0x00FFFFFF;
    }
}

// src := texel x a constant colour, channel by channel.
void ModulateSpan(const uint32_t* tex, uint32_t dif, uint32_t* out, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The constant colour is widened once, giving two copies of its four channels to multiply
    // against two texels at a time.
    __m128i d = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(dif)), zero);
    for (; i + 4 <= n; i += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + i));
        __m128i lo = Mul255x8(_mm_unpacklo_epi8(t, zero), d);
        __m128i hi = Mul255x8(_mm_unpackhi_epi8(t, zero), d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = Modulate(tex[i], dif);
}

// --- rasterising ---------------------------------------------------------------------------------
constexpr int kSubPixel = 256;

// C++ division truncates toward zero, which would round negative coordinates the wrong way: -300 /
// 256 is -1, but the floor is -2.
inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

inline int64_t ToFixed32(double v) {
    // The comparisons are negated so that a NaN fails them and becomes the lower limit. At 1e9 the
    // scaled value is about 4.3e18, still inside int64; rounding an unbounded double would not be.
    if (!(v > -1e9)) v = -1e9;
    if (!(v < 1e9)) v = 1e9;
    return std::llround(v * 4294967296.0);
}

inline int64_t ToFixed16(double v) {
    // Same NaN handling as ToFixed32. The tighter limit leaves ample room for ShadeSpan to add the
    // step once per pixel across a row.
    if (!(v > -1e6)) v = -1e6;
    if (!(v < 1e6)) v = 1e6;
    return std::llround(v * 65536.0);
}

inline uint32_t ChannelOf(int64_t fx) {
    // Adds a half before the shift to round to nearest: 127.5 becomes 128. The clamp catches small
    // overshoots from interpolation and accumulated steps.
    int64_t v = (fx + 32768) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}


// Repeats the texture in both directions. The mask is right for negative indices too, -1 & 7 = 7,
// but only if size is a power of two; otherwise the remainder is corrected, so -1 with size 6
// gives 5.
inline int32_t Wrap(int64_t i, int32_t size, bool pow2) {
    if (pow2) return static_cast<int32_t>(i & (size - 1));
    int64_t m = i % size;
    return static_cast<int32_t>(m < 0 ? m + size : m);
}

inline uint32_t Fetch(const TexView& t, int32_t x, int32_t y) {
    // Rows are packed without padding, and x and y must already be wrapped into range. Uniform
    // views, which may have null texels, must not come here; ShadeSpan handles them first.
    size_t index = static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x);
    if (t.format == TextureFormat::A8R8G8B8) {
        uint32_t v;
        std::memcpy(&v, t.texels + index * 4, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, t.texels + index * 2, 2);
    return Expand4444(v);
}

// Worked out once per triangle by RasterTriangle and read by ShadeSpan for each row. It only
// borrows the command and the texture view, so it must not outlive that call.
struct TriangleSetup {
    const DrawCommand* cmd;
    const TexView* tex;
    BlendKind blend;
    bool modulateTexDif;  // both operations modulate texture and diffuse
    bool colorFromDiffuse;   // the colour does not depend on the texel
    int alphaFromTexture;    // 1 texel alpha x diffuse alpha, 2 texel alpha alone, 0 otherwise
    // The first vertex, where the planes are anchored. A value at pixel (x, y) is its base plus
    // ddx * (x - x0) plus ddy * (y - y0).
    double x0, y0;
    double u0, v0, dudx, dudy, dvdx, dvdy;  // in texels
    bool flatColor;
    uint32_t color;
    // Filled only when flatColor is false.
    double c0[4], dcdx[4], dcdy[4];  // channels a, r, g, b
};


// Shades columns xl to xr of one row, both inclusive: build the diffuse, fetch texels, combine
// them into source pixels, then blend. The buffers hold one screen row, so the span must be
// non-empty and lie on the screen; RasterTriangle ensures the first by skipping empty rows and the
// second through its clip.
void ShadeSpan(const TriangleSetup& t, int32_t py, int32_t xl, int32_t xr) {
    int n = xr - xl + 1;
    uint32_t* dst = BackRow(py) + xl;
    uint32_t texBuf[kScreenW], srcBuf[kScreenW];
    const TexView& tv = *t.tex;
    const DrawCommand& c = *t.cmd;
    // Counts covered pixels, including those of spans that turn out transparent below. Relaxed
    // order suffices for a plain counter.
    g_fragments.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);

    // Diffuse: one value, or interpolated per pixel.
    uint32_t difBuf[kScreenW];
    // Each row starts from the plane equation again, so rounding in the step builds up over one
    // span at most. Sampling is at whole coordinates: pixel centres lie on integers here.
    if (!t.flatColor) {
        int64_t ch[4], step[4];
        for (int k = 0; k < 4; ++k) {
            ch[k] = ToFixed16(t.c0[k] + t.dcdx[k] * (xl - t.x0) + t.dcdy[k] * (py - t.y0));
            step[k] = ToFixed16(t.dcdx[k]);
        }
        for (int i = 0; i < n; ++i) {
            difBuf[i] = ChannelOf(ch[0]) << 24 | ChannelOf(ch[1]) << 16 | ChannelOf(ch[2]) << 8 | ChannelOf(ch[3]);
            for (int k = 0; k < 4; ++k) ch[k] += step[k];
        }
    }

    // The kinds for which source alpha 0 leaves the destination alone. BlendOff would still write
    // the colour, and a generic blend may change the pixel.
    const bool additiveKinds = t.blend == BlendOver || t.blend == BlendAdditive || t.blend == BlendReverseSubtract;

    // One source colour for the whole span: computed once, and a transparent
    // one changes nothing (an idle fade quad costs no pixel work).
    if (tv.uniform && t.flatColor) {
        uint32_t s = t.modulateTexDif ? Modulate(tv.uniformArgb, t.color) : CombineStage(c, tv.uniformArgb, t.color);
        if (additiveKinds && (s >> 24) == 0) return;
        for (int i = 0; i < n; ++i) srcBuf[i] = s;
        BlendSpan(t.blend, c, srcBuf, dst, n);
        return;
    }

    // Texels: a contiguous run when the row steps one texel a pixel.
    const uint32_t* texels = texBuf;
    const uint16_t* texels16 = nullptr;  // A4R4G4B4 run, not expanded
    if (tv.uniform) {
        for (int i = 0; i < n; ++i) texBuf[i] = tv.uniformArgb;
    } else {
        // Texel coordinates in 32.32 fixed point. They are stepped as unsigned so that overflow
        // wraps instead of being undefined, and cast back to signed before the shift so that it
        // floors: -0.25 becomes texel -1, which Wrap turns into the last one.
        uint64_t u = static_cast<uint64_t>(ToFixed32(t.u0 + t.dudx * (xl - t.x0) + t.dudy * (py - t.y0)));
        uint64_t v = static_cast<uint64_t>(ToFixed32(t.v0 + t.dvdx * (xl - t.x0) + t.dvdy * (py - t.y0)));
        uint64_t du = static_cast<uint64_t>(ToFixed32(t.dudx)), dv = static_cast<uint64_t>(ToFixed32(t.dvdx));
        // Exactly one texel per pixel along a single texture row, the usual case for unscaled
        // sprites. The test is exact, so the slightest scaling takes the general loop.
        if (du == (uint64_t{1} << 32) && dv == 0) {
            int32_t ty = Wrap(static_cast<int64_t>(v) >> 32, tv.height, tv.pow2);
            int32_t tx = Wrap(static_cast<int64_t>(u) >> 32, tv.width, tv.pow2);
            size_t at = static_cast<size_t>(ty) * static_cast<size_t>(tv.width) + static_cast<size_t>(tx);
            // If the run ends before the texture's right edge, the texels are read in place
            // without a copy. This relies on g_lock being held during composition, so the storage
            // cannot go away.
            if (tx + n <= tv.width) {
                if (tv.format == TextureFormat::A8R8G8B8)
                    texels = reinterpret_cast<const uint32_t*>(tv.texels) + at;
                else
                    texels16 = reinterpret_cast<const uint16_t*>(tv.texels) + at;
            } else {
                // The run crosses the right edge, so it restarts at column 0 of the same row.
                for (int i = 0; i < n; ++i) {
                    texBuf[i] = Fetch(tv, tx, ty);
                    if (++tx == tv.width) tx = 0;
                }
            }
        } else {
            for (int i = 0; i < n; ++i) {
                texBuf[i] = Fetch(tv, Wrap(static_cast<int64_t>(u) >> 32, tv.width, tv.pow2),
                                  Wrap(static_cast<int64_t>(v) >> 32, tv.height, tv.pow2));
                u += du;
                v += dv;
            }
        }
    }

    // The stage.
    const uint32_t* src = srcBuf;
    if (t.flatColor && t.colorFromDiffuse && t.alphaFromTexture != 0) {
        // Text layers: the colour is the diffuse's alone, the alpha the
        // texel's (times the diffuse's): a table of 256 alphas.
        uint32_t rgb = CombineStage(c, 0, t.color) & 0x00FFFFFF;
        uint32_t difA = t.color >> 24;
        // Indexed by texel alpha. With diffuse alpha 128 and alphaFromTexture 1, entry 255 holds
        // alpha 128; with 2, it holds 255.
        uint32_t lut[256];
        for (uint32_t a = 0; a < 256; ++a) lut[a] = (t.alphaFromTexture == 1 ? Mul255(a, difA) : a) << 24 | rgb;
        if (texels16) {
            // The 4-bit alpha times 17 is the value Expand4444 would give, 8 becoming 136, so both
            // formats share the table without expanding the whole texel.
            for (int i = 0; i < n; ++i) srcBuf[i] = lut[(texels16[i] >> 12) * 17];
        } else {
            for (int i = 0; i < n; ++i) srcBuf[i] = lut[texels[i] >> 24];
        }
    } else {
        // The remaining paths read 32-bit pixels, so a 16-bit run is expanded first.
        if (texels16) {
            for (int i = 0; i < n; ++i) texBuf[i] = Expand4444(texels16[i]);
            texels = texBuf;
        }
        // From the cheapest case to the general one. Modulating by white changes nothing, so the
        // texels themselves become the source; src may then point into the texture and must stay
        // read-only.
        if (t.modulateTexDif && t.flatColor) {
            if (t.color == 0xFFFFFFFF)
                src = texels;
            else
                ModulateSpan(texels, t.color, srcBuf, n);
        } else if (t.modulateTexDif) {
            if (tv.uniform && tv.uniformArgb == 0xFFFFFFFF)
                src = difBuf;  // the white texture: the vertex colour alone
            else
                for (int i = 0; i < n; ++i) srcBuf[i] = Modulate(texels[i], difBuf[i]);
        } else if (t.flatColor) {
            for (int i = 0; i < n; ++i) srcBuf[i] = CombineStage(c, texels[i], t.color);
        } else {
            for (int i = 0; i < n; ++i) srcBuf[i] = CombineStage(c, texels[i], difBuf[i]);
        }
    }
    BlendSpan(t.blend, c, src, dst, n);
}

// Snaps the vertices to a 1/256 pixel grid for coverage, derives the texture and colour gradients,
// then solves each row for its first and last covered column and passes that span to ShadeSpan.
void RasterTriangle(const DrawCommand& cmd, const TexView& tex, const DeviceVertex& a, const DeviceVertex& b,
                    const DeviceVertex& cv, const IRect& clip) {
    const DeviceVertex* v[3] = {&a, &b, &cv};
    // Written so that NaN coordinates are rejected as well. The limit keeps the arithmetic within
    // int64: 2^20 pixels are 2^28 grid units, differences reach 2^29 and their products 2^58.
    for (const DeviceVertex* p : v)
        if (!(std::fabs(p->x) < kCoordLimit) || !(std::fabs(p->y) < kCoordLimit)) return;
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(static_cast<double>(v[i]->x) * kSubPixel);
        Y[i] = std::llround(static_cast<double>(v[i]->y) * kSubPixel);
    }
    // Twice the signed area in grid units. Zero means the snapped triangle has collapsed to a line
    // or a point and covers nothing.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    if (area < 0) {  // no culling: either winding is drawn
        // Swapping two vertices makes the area positive, which the inside test and the top-left
        // rule below both assume. Positions and vertex data must be swapped together.
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }

    TriangleSetup t;
    t.cmd = &cmd;
    t.tex = &tex;
    t.blend = ClassifyBlend(cmd);
    // Each operation must have the texture on exactly one side. Multiplication does not care
    // which, so one Modulate replaces both halves of CombineStage.
    t.modulateTexDif = cmd.colorOp == TopModulate && cmd.alphaOp == TopModulate &&
                       ((cmd.colorArg1 == ArgTexture) != (cmd.colorArg2 == ArgTexture)) &&
                       ((cmd.alphaArg1 == ArgTexture) != (cmd.alphaArg2 == ArgTexture));
    auto notTexture = [](uint32_t arg) { return arg != ArgTexture; };
    t.colorFromDiffuse = (cmd.colorOp == TopModulate && notTexture(cmd.colorArg1) && notTexture(cmd.colorArg2)) ||
                         (cmd.colorOp == TopSelectArg1 && notTexture(cmd.colorArg1)) ||
                         (cmd.colorOp == TopSelectArg2 && notTexture(cmd.colorArg2)) ||
                         (cmd.colorOp != TopModulate && cmd.colorOp != TopSelectArg1 && cmd.colorOp != TopSelectArg2);
    t.alphaFromTexture = 0;
    if (cmd.alphaOp == TopModulate && ((cmd.alphaArg1 == ArgTexture) != (cmd.alphaArg2 == ArgTexture)))
        t.alphaFromTexture = 1;
    else if ((cmd.alphaOp == TopSelectArg1 && cmd.alphaArg1 == ArgTexture) ||
             (cmd.alphaOp == TopSelectArg2 && cmd.alphaArg2 == ArgTexture))
        t.alphaFromTexture = 2;
    double x0 = v[0]->x, y0 = v[0]->y;
    double ex1 = v[1]->x - x0, ey1 = v[1]->y - y0, ex2 = v[2]->x - x0, ey2 = v[2]->y - y0;
    double det = ex1 * ey2 - ex2 * ey1;
    // These edges use the unsnapped positions, so det can be zero even though the snapped area was
    // not; the gradients divide by it.
    if (det == 0 || !std::isfinite(det)) return;
    // Solves for the gradients of a value known at three corners. With edges (10, 0) and (0, 10)
    // and values 0, 10, 0, ddx is 10 * 10 / 100 = 1 and ddy is 0.
    auto plane = [&](double a0, double a1, double a2, double* ddx, double* ddy) {
        *ddx = ((a1 - a0) * ey2 - (a2 - a0) * ey1) / det;
        *ddy = ((a2 - a0) * ex1 - (a1 - a0) * ex2) / det;
    };
    t.x0 = x0;
    t.y0 = y0;
    // Scaled to texels here, so ShadeSpan needs only the integer part to pick one.
    t.u0 = static_cast<double>(v[0]->u) * tex.width;
    t.v0 = static_cast<double>(v[0]->v) * tex.height;
    plane(t.u0, static_cast<double>(v[1]->u) * tex.width, static_cast<double>(v[2]->u) * tex.width, &t.dudx, &t.dudy);
    plane(t.v0, static_cast<double>(v[1]->v) * tex.height, static_cast<double>(v[2]->v) * tex.height, &t.dvdx,
          &t.dvdy);
    t.flatColor = v[0]->diffuse == v[1]->diffuse && v[0]->diffuse == v[2]->diffuse;
    t.color = v[0]->diffuse;
    if (!t.flatColor) {
        // Order a, r, g, b from the top byte down; ShadeSpan packs the channels back in the same
        // order.
        for (int k = 0; k < 4; ++k) {
            int sh = 24 - 8 * k;
            double c0 = (v[0]->diffuse >> sh) & 255, c1 = (v[1]->diffuse >> sh) & 255, c2 = (v[2]->diffuse >> sh) & 255;
            t.c0[k] = c0;
            plane(c0, c1, c2, &t.dcdx[k], &t.dcdy[k]);
        }
    }

    // Edge functions in 1/256 pixel: w = dx (py - ay) - dy (px - ax) >= 0 inside.
    // A pixel centre on an edge counts only for top and left edges.
    struct Edge {
        int64_t dx, dy, ax, ay;
        // The edge function is an integer, so requiring at least 1 instead of 0 excludes exactly
        // the points lying on the edge.
        int64_t bias;
    } e[3];
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        e[i].dx = X[j] - X[i];
        e[i].dy = Y[j] - Y[i];
        e[i].ax = X[i];
        e[i].ay = Y[i];
        // With y growing downward and positive area, a left edge runs upward and a top edge runs
        // right. Two triangles sharing an edge run along it in opposite directions, so just one of
        // them owns its pixels. Without this rule, blended seams would be drawn twice or left
        // open.
        bool topLeft = e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0);
        e[i].bias = topLeft ? 0 : 1;
    }
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    // Rounds the start up and the end down to whole pixels: a triangle from y 1.5 to 3.5 covers
    // rows 2 and 3. The clip's end is exclusive, hence the - 1.
    int32_t rowFrom = static_cast<int32_t>(std::max<int64_t>(FloorDiv(minY + kSubPixel - 1, kSubPixel), clip.y0));
    int32_t rowTo = static_cast<int32_t>(std::min<int64_t>(FloorDiv(maxY, kSubPixel), clip.y1 - 1));
    int64_t colFrom = std::max<int64_t>(FloorDiv(minX + kSubPixel - 1, kSubPixel), clip.x0);
    int64_t colTo = std::min<int64_t>(FloorDiv(maxX, kSubPixel), clip.x1 - 1);
    if (colFrom > colTo) return;
    for (int32_t py = rowFrom; py <= rowTo; ++py) {
        int64_t Q = static_cast<int64_t>(py) * kSubPixel;
        int64_t lo = colFrom, hi = colTo;
        bool empty = false;
        // Each edge is a linear inequality in the column, so it narrows lo or hi directly and no
        // pixel is tested on its own.
        for (const Edge& k : e) {
            // w(px) = -dy * 256 px + (dx (Q - ay) + dy ax) >= bias
            int64_t C = k.dx * (Q - k.ay) + k.dy * k.ax;
            int64_t A = -k.dy * kSubPixel;
            // A horizontal edge has the same value across the row, so it accepts or rejects the
            // row as a whole.
            if (A == 0) {
                if (C < k.bias) empty = true;
            } else if (A > 0) {
                // The value grows to the right, so this edge sets the first column. With bias 0, C
                // = -5000 and A = 2560 the exact crossing is 1.95, giving column 2.
                lo = std::max(lo, -FloorDiv(-(k.bias - C), A));  // ceil((bias - C) / A)
            } else {
                // The value falls to the right, so this edge sets the last column; negating A
                // keeps FloorDiv's divisor positive. With C = 25600 and A = -2560 the edge lies on
                // column 10, which bias 0 includes and bias 1 leaves out, ending at 9.
                hi = std::min(hi, FloorDiv(C - k.bias, -A));
            }
        }
        if (empty || lo > hi) continue;
        ShadeSpan(t, py, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    }
}

}  // namespace

// Draws one recorded command inside one rectangle. ComposeRecorded calls it for each drawable
// command in recorded order, once per changed rectangle, so it must not touch a pixel outside
// region: those outside were not cleared and would be blended twice.
void RasterCommand(const DrawCommand& cmd, const DeviceVertex* verts, const TexView& tex, const IRect& region) {
    IRect clip{std::max(region.x0, cmd.clipX0), std::max(region.y0, cmd.clipY0), std::min(region.x1, cmd.clipX1),
               std::min(region.y1, cmd.clipY1)};
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    // Skips commands whose recorded bounds miss the clip. The bounds must cover every pixel the
    // command can touch, or parts of it would be missing after a partial composition.
    if (cmd.x0 >= clip.x1 || cmd.x1 <= clip.x0 || cmd.y0 >= clip.y1 || cmd.y1 <= clip.y0) return;
    const DeviceVertex* p = verts + cmd.firstVertex;
    // Left-over vertices of a list are ignored, so 7 make 2 triangles. Fans and strips make two
    // fewer triangles than vertices; with under three the count is zero or negative and the loop
    // does not run.
    int tris = cmd.type == kPrimitiveTriangleList ? cmd.vertexCount / 3 : cmd.vertexCount - 2;
    for (int i = 0; i < tris; ++i) {
        // Fan triangles all share the first vertex. Any type other than fan or list is drawn as a
        // strip, whose winding alternates; that is harmless because RasterTriangle accepts both
        // windings.
        if (cmd.type == kPrimitiveTriangleFan)
            RasterTriangle(cmd, tex, p[0], p[i + 1], p[i + 2], clip);
        else if (cmd.type == kPrimitiveTriangleList)
            RasterTriangle(cmd, tex, p[3 * i], p[3 * i + 1], p[3 * i + 2], clip);
        else
            RasterTriangle(cmd, tex, p[i], p[i + 1], p[i + 2], clip);
    }
}

}  // namespace device_internal
