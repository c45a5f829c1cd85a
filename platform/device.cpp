// The software device.  Textures and vertex buffers live in ordinary memory;
// draws are recorded between Clear and EndScene and composed at EndScene,
// only where the frame differs from the one the back buffer already holds.
#include "platform/device.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QV_HAVE_AVX2_KERNEL 1
#endif

namespace {

// --- tables ----------------------------------------------------------------------------------
constexpr int kMaxTextures = 256;
constexpr int kMaxVertexBuffers = 8;
constexpr int kMaxTextureSide = 4096;

// Texel storage from calloc: the zero pages of a large texture cost no memory
// until they are written, and most slots are filled only in part.
struct TexelBuffer {
    uint8_t* bytes = nullptr;
    size_t count = 0;
    TexelBuffer() = default;
    TexelBuffer(const TexelBuffer&) = delete;
    TexelBuffer& operator=(const TexelBuffer&) = delete;
    ~TexelBuffer() { std::free(bytes); }
    bool Zeroed(size_t n) {
        Release();
        bytes = static_cast<uint8_t*>(std::calloc(n, 1));
        count = bytes ? n : 0;
        return bytes != nullptr;
    }
    void Release() {
        std::free(bytes);
        bytes = nullptr;
        count = 0;
    }
    uint8_t* data() const { return bytes; }
    size_t size() const { return count; }
};

struct TextureStore {
    bool live = false;
    int32_t width = 0, height = 0;
    TextureFormat format = TextureFormat::A8R8G8B8;
    uint64_t version = 0;  // changes whenever the texels may have changed
    TexelBuffer texels;
    uint64_t uniformVersion = 0;  // the version the uniform test below was made for
    bool uniform = false;
    uint32_t uniformArgb = 0;
};

struct VertexBufferStore {
    bool live = false;
    std::vector<uint8_t> bytes;
};

// Guards both tables.  Composition holds it while it reads texels, so a
// texture is never freed under the draw.
std::mutex g_lock;
std::array<TextureStore, kMaxTextures> g_textures;  // index 0 is "no texture"
std::array<VertexBufferStore, kMaxVertexBuffers> g_vertexBuffers;
uint64_t g_versionCounter = 0;  // under g_lock; never repeats, so a new texture never matches an old one

int BytesPerTexel(TextureFormat f) { return f == TextureFormat::A8R8G8B8 ? 4 : 2; }

TextureStore* FindTexture(TextureHandle t) {
    if (t <= 0 || t >= kMaxTextures) return nullptr;
    TextureStore* s = &g_textures[static_cast<size_t>(t)];
    return s->live ? s : nullptr;
}

VertexBufferStore* FindVertexBuffer(VertexBufferHandle b) {
    if (b <= 0 || b >= kMaxVertexBuffers) return nullptr;
    VertexBufferStore* s = &g_vertexBuffers[static_cast<size_t>(b)];
    return s->live ? s : nullptr;
}

// --- scripts and log -----------------------------------------------------------------------------
std::mutex g_scriptLock;
std::array<std::vector<DeviceResult>, static_cast<size_t>(DeviceCall::Count)> g_scripts;

bool Scripted(DeviceCall call, DeviceResult* out) {
    std::lock_guard<std::mutex> guard(g_scriptLock);
    auto& q = g_scripts[static_cast<size_t>(call)];
    if (q.empty()) return false;
    *out = q.front();
    q.erase(q.begin());
    return true;
}

// True when a script says this create or lock call fails.
bool ScriptedFailure(DeviceCall call) {
    DeviceResult r;
    return Scripted(call, &r) && r != DeviceResult::Ok;
}

std::atomic<bool> g_logOn{false};
std::mutex g_logLock;
std::vector<std::string> g_log;

void Log(const std::string& s) {
    if (!g_logOn.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.push_back(s);
}

// --- device state --------------------------------------------------------------------------------
struct DeviceVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(DeviceVertex) == 28);

enum LossState { NotLost, Lost, NeedsReset };

bool g_object = false;
bool g_device = false;
DevicePresentParams g_params{};
LossState g_loss = NotLost;
int g_lostTests = 0;
std::mutex g_lossLock;

std::array<uint32_t, static_cast<size_t>(RenderState::Count)> g_rs{};
std::array<uint32_t, static_cast<size_t>(StageState::Count)> g_ts{};
TextureHandle g_stageTexture = 0;
VertexBufferHandle g_stream = 0;
int32_t g_streamStride = 0;
uint32_t g_fvf = 0;
int32_t g_vpX = 0, g_vpY = 0, g_vpW = kScreenW, g_vpH = kScreenH;

void DefaultStates() {
    g_rs[static_cast<size_t>(RenderState::ZEnable)] = 1;
    g_rs[static_cast<size_t>(RenderState::Lighting)] = 1;
    g_rs[static_cast<size_t>(RenderState::CullMode)] = CullCounterClockwise;
    g_rs[static_cast<size_t>(RenderState::AlphaBlendEnable)] = 0;
    g_rs[static_cast<size_t>(RenderState::SrcBlend)] = BlendOne;
    g_rs[static_cast<size_t>(RenderState::DestBlend)] = BlendZero;
    g_rs[static_cast<size_t>(RenderState::BlendOp)] = BlendOpAdd;
    g_ts[static_cast<size_t>(StageState::ColorOp)] = TopModulate;
    g_ts[static_cast<size_t>(StageState::ColorArg1)] = ArgTexture;
    g_ts[static_cast<size_t>(StageState::ColorArg2)] = ArgCurrent;
    g_ts[static_cast<size_t>(StageState::AlphaOp)] = TopSelectArg1;
    g_ts[static_cast<size_t>(StageState::AlphaArg1)] = ArgTexture;
    g_ts[static_cast<size_t>(StageState::AlphaArg2)] = ArgCurrent;
    g_ts[static_cast<size_t>(StageState::MagFilter)] = FilterPoint;
    g_ts[static_cast<size_t>(StageState::MinFilter)] = FilterPoint;
    g_stageTexture = 0;
    g_stream = 0;
    g_streamStride = 0;
    g_vpX = g_vpY = 0;
    g_vpW = kScreenW;
    g_vpH = kScreenH;
}

// --- recorded frames -----------------------------------------------------------------------------
struct DrawCommand {
    // Everything that decides the pixels, compared field by field.
    uint32_t blendEnable, srcBlend, destBlend, blendOp;
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    TextureHandle texture;
    int32_t type;
    int32_t vertexCount;
    int32_t clipX0, clipY0, clipX1, clipY1;  // the viewport at the draw
    uint64_t textureVersion;                  // filled at composition
    // Not compared.
    uint32_t firstVertex;  // into the frame's vertex store
    int32_t x0, y0, x1, y1;  // pixels it may touch, half-open, clipped
};

bool SameCommand(const DrawCommand& a, const DeviceVertex* av, const DrawCommand& b, const DeviceVertex* bv) {
    if (a.blendEnable != b.blendEnable || a.srcBlend != b.srcBlend || a.destBlend != b.destBlend ||
        a.blendOp != b.blendOp || a.colorOp != b.colorOp || a.colorArg1 != b.colorArg1 ||
        a.colorArg2 != b.colorArg2 || a.alphaOp != b.alphaOp || a.alphaArg1 != b.alphaArg1 ||
        a.alphaArg2 != b.alphaArg2 || a.texture != b.texture || a.type != b.type || a.vertexCount != b.vertexCount ||
        a.clipX0 != b.clipX0 || a.clipY0 != b.clipY0 || a.clipX1 != b.clipX1 || a.clipY1 != b.clipY1 ||
        a.textureVersion != b.textureVersion)
        return false;
    return std::memcmp(av + a.firstVertex, bv + b.firstVertex, sizeof(DeviceVertex) * static_cast<size_t>(a.vertexCount)) ==
           0;
}

struct Frame {
    std::vector<DrawCommand> commands;
    std::vector<DeviceVertex> vertices;
    uint32_t clearColor = 0;
    bool cleared = false;
    bool pending = false;  // recorded since the last composition

    void Reset() {
        commands.clear();
        vertices.clear();
        cleared = false;
        pending = false;
    }
};

Frame g_record;  // the frame being recorded
Frame g_shown;   // what the back buffer holds
bool g_shownValid = false;
bool g_forceFull = true;
bool g_backChanged = true;  // composed since the last present
// What changed since the last present: the whole frame, or these rectangles
// (half-open, merged); the present hands only them on.
bool g_changedAll = true;
std::vector<PresentRect> g_changed;
std::atomic<bool> g_incremental{true};
std::vector<uint32_t> g_back(static_cast<size_t>(kScreenW * kScreenH), 0);
bool g_surfaceLocked = false;

std::atomic<uint64_t> g_framesComposed{0}, g_framesSkipped{0}, g_framesPresented{0}, g_pixelsComposed{0},
    g_fragments{0};

struct IRect {
    int32_t x0, y0, x1, y1;  // half-open
    int64_t Area() const { return static_cast<int64_t>(x1 - x0) * (y1 - y0); }
};

// --- pixel arithmetic ----------------------------------------------------------------------------
// a x b / 255, rounded to nearest, exact for all bytes.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Modulate(uint32_t p, uint32_t q) {
    return Mul255(p >> 24, q >> 24) << 24 | Mul255((p >> 16) & 255, (q >> 16) & 255) << 16 |
           Mul255((p >> 8) & 255, (q >> 8) & 255) << 8 | Mul255(p & 255, q & 255);
}

inline uint32_t Expand4444(uint16_t t) {
    uint32_t a = (t >> 12) & 15, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
    return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

uint32_t StageArg(uint32_t arg, uint32_t tex, uint32_t dif) { return arg == ArgTexture ? tex : dif; }

// One texture stage: colour from the colour operation, alpha from the alpha one.
uint32_t CombineStage(const DrawCommand& c, uint32_t tex, uint32_t dif) {
    uint32_t col, alp;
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
    return (col & 0x00FFFFFF) | (alp & 0xFF000000);
}

uint32_t Factor(uint32_t f, uint32_t srcAlpha) {
    switch (f) {
        case BlendZero: return 0;
        case BlendOne: return 255;
        case BlendSrcAlpha: return srcAlpha;
        case BlendInvSrcAlpha: return 255 - srcAlpha;
        default: return 255;
    }
}

enum BlendKind { BlendOff, BlendOver, BlendAdditive, BlendReverseSubtract, BlendGeneric };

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
    for (int sh = 0; sh <= 16; sh += 8) {
        int32_t sv = static_cast<int32_t>(Mul255((s >> sh) & 255, fs));
        int32_t dv = static_cast<int32_t>(Mul255((d >> sh) & 255, fd));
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
        uint32_t v = Mul255((s >> sh) & 255, a) + Mul255((d >> sh) & 255, ia);
        out |= std::min(v, 255u) << sh;
    }
    return out;
}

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
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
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
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i ff = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i sa = _mm256_and_si256(s, alphaMask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        if (kind == BlendOver && _mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(s, rgbMask));
            continue;
        }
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
            out = kind == BlendAdditive ? _mm256_adds_epu8(d, m) : _mm256_subs_epu8(d, m);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_and_si256(out, rgbMask));
    }
    return i;
}
const bool g_avx2 = __builtin_cpu_supports("avx2");
#endif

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
constexpr double kCoordLimit = 1 << 20;  // pixels; beyond this a triangle is not drawn
constexpr int kSubPixel = 256;

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

inline int64_t ToFixed32(double v) {
    if (!(v > -1e9)) v = -1e9;
    if (!(v < 1e9)) v = 1e9;
    return std::llround(v * 4294967296.0);
}

inline int64_t ToFixed16(double v) {
    if (!(v > -1e6)) v = -1e6;
    if (!(v < 1e6)) v = 1e6;
    return std::llround(v * 65536.0);
}

inline uint32_t ChannelOf(int64_t fx) {
    int64_t v = (fx + 32768) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}

struct TexView {
    const uint8_t* texels = nullptr;  // null: no texture, every texel opaque white
    int32_t width = 1, height = 1;
    TextureFormat format = TextureFormat::A8R8G8B8;
    bool pow2 = true;
    bool uniform = true;
    uint32_t uniformArgb = 0xFFFFFFFF;
};

inline int32_t Wrap(int64_t i, int32_t size, bool pow2) {
    if (pow2) return static_cast<int32_t>(i & (size - 1));
    int64_t m = i % size;
    return static_cast<int32_t>(m < 0 ? m + size : m);
}

inline uint32_t Fetch(const TexView& t, int32_t x, int32_t y) {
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

struct TriangleSetup {
    const DrawCommand* cmd;
    const TexView* tex;
    BlendKind blend;
    bool modulateTexDif;  // both operations modulate texture and diffuse
    bool colorFromDiffuse;   // the colour does not depend on the texel
    int alphaFromTexture;    // 1 texel alpha x diffuse alpha, 2 texel alpha alone, 0 otherwise
    double x0, y0;
    double u0, v0, dudx, dudy, dvdx, dvdy;  // in texels
    bool flatColor;
    uint32_t color;
    double c0[4], dcdx[4], dcdy[4];  // channels a, r, g, b
};

uint32_t* BackRow(int32_t y) { return g_back.data() + static_cast<size_t>(y) * kScreenW; }

void ShadeSpan(const TriangleSetup& t, int32_t py, int32_t xl, int32_t xr) {
    int n = xr - xl + 1;
    uint32_t* dst = BackRow(py) + xl;
    uint32_t texBuf[kScreenW], srcBuf[kScreenW];
    const TexView& tv = *t.tex;
    const DrawCommand& c = *t.cmd;
    g_fragments.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);

    // Diffuse: one value, or interpolated per pixel.
    uint32_t difBuf[kScreenW];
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
        uint64_t u = static_cast<uint64_t>(ToFixed32(t.u0 + t.dudx * (xl - t.x0) + t.dudy * (py - t.y0)));
        uint64_t v = static_cast<uint64_t>(ToFixed32(t.v0 + t.dvdx * (xl - t.x0) + t.dvdy * (py - t.y0)));
        uint64_t du = static_cast<uint64_t>(ToFixed32(t.dudx)), dv = static_cast<uint64_t>(ToFixed32(t.dvdx));
        if (du == (uint64_t{1} << 32) && dv == 0) {
            int32_t ty = Wrap(static_cast<int64_t>(v) >> 32, tv.height, tv.pow2);
            int32_t tx = Wrap(static_cast<int64_t>(u) >> 32, tv.width, tv.pow2);
            size_t at = static_cast<size_t>(ty) * static_cast<size_t>(tv.width) + static_cast<size_t>(tx);
            if (tx + n <= tv.width) {
                if (tv.format == TextureFormat::A8R8G8B8)
                    texels = reinterpret_cast<const uint32_t*>(tv.texels) + at;
                else
                    texels16 = reinterpret_cast<const uint16_t*>(tv.texels) + at;
            } else {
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
        uint32_t lut[256];
        for (uint32_t a = 0; a < 256; ++a) lut[a] = (t.alphaFromTexture == 1 ? Mul255(a, difA) : a) << 24 | rgb;
        if (texels16) {
            for (int i = 0; i < n; ++i) srcBuf[i] = lut[(texels16[i] >> 12) * 17];
        } else {
            for (int i = 0; i < n; ++i) srcBuf[i] = lut[texels[i] >> 24];
        }
    } else {
        if (texels16) {
            for (int i = 0; i < n; ++i) texBuf[i] = Expand4444(texels16[i]);
            texels = texBuf;
        }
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

void RasterTriangle(const DrawCommand& cmd, const TexView& tex, const DeviceVertex& a, const DeviceVertex& b,
                    const DeviceVertex& cv, const IRect& clip) {
    const DeviceVertex* v[3] = {&a, &b, &cv};
    for (const DeviceVertex* p : v)
        if (!(std::fabs(p->x) < kCoordLimit) || !(std::fabs(p->y) < kCoordLimit)) return;
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(static_cast<double>(v[i]->x) * kSubPixel);
        Y[i] = std::llround(static_cast<double>(v[i]->y) * kSubPixel);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    if (area < 0) {  // no culling: either winding is drawn
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }

    TriangleSetup t;
    t.cmd = &cmd;
    t.tex = &tex;
    t.blend = ClassifyBlend(cmd);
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
    if (det == 0 || !std::isfinite(det)) return;
    auto plane = [&](double a0, double a1, double a2, double* ddx, double* ddy) {
        *ddx = ((a1 - a0) * ey2 - (a2 - a0) * ey1) / det;
        *ddy = ((a2 - a0) * ex1 - (a1 - a0) * ex2) / det;
    };
    t.x0 = x0;
    t.y0 = y0;
    t.u0 = static_cast<double>(v[0]->u) * tex.width;
    t.v0 = static_cast<double>(v[0]->v) * tex.height;
    plane(t.u0, static_cast<double>(v[1]->u) * tex.width, static_cast<double>(v[2]->u) * tex.width, &t.dudx, &t.dudy);
    plane(t.v0, static_cast<double>(v[1]->v) * tex.height, static_cast<double>(v[2]->v) * tex.height, &t.dvdx,
          &t.dvdy);
    t.flatColor = v[0]->diffuse == v[1]->diffuse && v[0]->diffuse == v[2]->diffuse;
    t.color = v[0]->diffuse;
    if (!t.flatColor) {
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
        int64_t bias;
    } e[3];
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        e[i].dx = X[j] - X[i];
        e[i].dy = Y[j] - Y[i];
        e[i].ax = X[i];
        e[i].ay = Y[i];
        bool topLeft = e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0);
        e[i].bias = topLeft ? 0 : 1;
    }
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int32_t rowFrom = static_cast<int32_t>(std::max<int64_t>(FloorDiv(minY + kSubPixel - 1, kSubPixel), clip.y0));
    int32_t rowTo = static_cast<int32_t>(std::min<int64_t>(FloorDiv(maxY, kSubPixel), clip.y1 - 1));
    int64_t colFrom = std::max<int64_t>(FloorDiv(minX + kSubPixel - 1, kSubPixel), clip.x0);
    int64_t colTo = std::min<int64_t>(FloorDiv(maxX, kSubPixel), clip.x1 - 1);
    if (colFrom > colTo) return;
    for (int32_t py = rowFrom; py <= rowTo; ++py) {
        int64_t Q = static_cast<int64_t>(py) * kSubPixel;
        int64_t lo = colFrom, hi = colTo;
        bool empty = false;
        for (const Edge& k : e) {
            // w(px) = -dy * 256 px + (dx (Q - ay) + dy ax) >= bias
            int64_t C = k.dx * (Q - k.ay) + k.dy * k.ax;
            int64_t A = -k.dy * kSubPixel;
            if (A == 0) {
                if (C < k.bias) empty = true;
            } else if (A > 0) {
                lo = std::max(lo, -FloorDiv(-(k.bias - C), A));  // ceil((bias - C) / A)
            } else {
                hi = std::min(hi, FloorDiv(C - k.bias, -A));
            }
        }
        if (empty || lo > hi) continue;
        ShadeSpan(t, py, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    }
}

void RasterCommand(const DrawCommand& cmd, const DeviceVertex* verts, const TexView& tex, const IRect& region) {
    IRect clip{std::max(region.x0, cmd.clipX0), std::max(region.y0, cmd.clipY0), std::min(region.x1, cmd.clipX1),
               std::min(region.y1, cmd.clipY1)};
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    if (cmd.x0 >= clip.x1 || cmd.x1 <= clip.x0 || cmd.y0 >= clip.y1 || cmd.y1 <= clip.y0) return;
    const DeviceVertex* p = verts + cmd.firstVertex;
    int tris = cmd.type == kPrimitiveTriangleList ? cmd.vertexCount / 3 : cmd.vertexCount - 2;
    for (int i = 0; i < tris; ++i) {
        if (cmd.type == kPrimitiveTriangleFan)
            RasterTriangle(cmd, tex, p[0], p[i + 1], p[i + 2], clip);
        else if (cmd.type == kPrimitiveTriangleList)
            RasterTriangle(cmd, tex, p[3 * i], p[3 * i + 1], p[3 * i + 2], clip);
        else
            RasterTriangle(cmd, tex, p[i], p[i + 1], p[i + 2], clip);
    }
}

// Under g_lock: what composition needs to know of a texture now.
bool ViewTexture(TextureHandle h, TexView* out, uint64_t* version) {
    if (h == 0) {
        *out = TexView{};
        *version = 0;
        return true;
    }
    TextureStore* s = FindTexture(h);
    if (!s) return false;
    if (s->uniformVersion != s->version) {
        s->uniformVersion = s->version;
        int32_t count = s->width * s->height;
        uint32_t first = 0;
        bool same = true;
        if (s->format == TextureFormat::A8R8G8B8) {
            const uint32_t* p = reinterpret_cast<const uint32_t*>(s->texels.data());
            first = p[0];
            for (int32_t i = 1; i < count && same; ++i) same = p[i] == first;
        } else {
            const uint16_t* p = reinterpret_cast<const uint16_t*>(s->texels.data());
            for (int32_t i = 1; i < count && same; ++i) same = p[i] == p[0];
            first = Expand4444(p[0]);
        }
        s->uniform = same;
        s->uniformArgb = first;
    }
    out->texels = s->texels.data();
    out->width = s->width;
    out->height = s->height;
    out->format = s->format;
    out->pow2 = (s->width & (s->width - 1)) == 0 && (s->height & (s->height - 1)) == 0;
    out->uniform = s->uniform;
    out->uniformArgb = s->uniformArgb;
    *version = s->version;
    return true;
}

void AddRect(std::vector<IRect>& rects, IRect r) {
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
    // Merge with whatever it overlaps, so no pixel is composed twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            const IRect& q = rects[i];
            if (r.x0 <= q.x1 && q.x0 <= r.x1 && r.y0 <= q.y1 && q.y0 <= r.y1) {
                r = {std::min(r.x0, q.x0), std::min(r.y0, q.y0), std::max(r.x1, q.x1), std::max(r.y1, q.y1)};
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    if (rects.size() > 8) {
        IRect all = rects[0];
        for (const IRect& q : rects)
            all = {std::min(all.x0, q.x0), std::min(all.y0, q.y0), std::max(all.x1, q.x1), std::max(all.y1, q.y1)};
        rects.assign(1, all);
    }
}

IRect BoundsOf(const DrawCommand& c) { return {c.x0, c.y0, c.x1, c.y1}; }

void MarkChanged(const IRect& r) {
    if (g_changedAll) return;
    if (r.x0 <= 0 && r.y0 <= 0 && r.x1 >= kScreenW && r.y1 >= kScreenH) {
        g_changedAll = true;
        g_changed.clear();
        return;
    }
    // Merged as the composition merges: overlapping rectangles become one, and
    // more than eight become their bounds.
    std::vector<IRect> rects;
    rects.reserve(g_changed.size() + 1);
    for (const PresentRect& q : g_changed) rects.push_back({q.x0, q.y0, q.x1, q.y1});
    AddRect(rects, r);
    g_changed.clear();
    for (const IRect& q : rects) g_changed.push_back({q.x0, q.y0, q.x1, q.y1});
}

void MarkAllChanged() {
    g_backChanged = true;
    g_changedAll = true;
    g_changed.clear();
}

void FillRect(const IRect& r, uint32_t color) {
    for (int32_t y = r.y0; y < r.y1; ++y) std::fill(BackRow(y) + r.x0, BackRow(y) + r.x1, color);
}

// Composes what was recorded since the last composition.
void ComposeRecorded() {
    Frame& f = g_record;
    if (!f.pending) return;
    f.pending = false;
    std::lock_guard<std::mutex> guard(g_lock);
    // Kept between frames so composing allocates nothing once warmed up.
    static std::vector<TexView> views;
    static std::vector<char> drawable;
    static std::vector<IRect> rects;
    views.resize(f.commands.size());
    drawable.assign(f.commands.size(), 0);
    rects.clear();
    for (size_t i = 0; i < f.commands.size(); ++i) {
        uint64_t version = 0;
        drawable[i] = ViewTexture(f.commands[i].texture, &views[i], &version) ? 1 : 0;
        // A texture gone since the draw draws nothing; mark it so it never matches.
        f.commands[i].textureVersion = drawable[i] ? version : ~uint64_t{0};
    }
    const IRect full{0, 0, kScreenW, kScreenH};
    uint32_t clear = f.clearColor & 0x00FFFFFF;
    if (!f.cleared) {
        // Drawn over whatever the back buffer held: no comparison possible.
        for (size_t i = 0; i < f.commands.size(); ++i)
            if (drawable[i]) RasterCommand(f.commands[i], f.vertices.data(), views[i], full);
        g_framesComposed.fetch_add(1);
        g_pixelsComposed.fetch_add(static_cast<uint64_t>(full.Area()));
        g_shownValid = false;
        MarkAllChanged();
        f.Reset();
        return;
    }
    if (!g_incremental.load() || !g_shownValid || g_forceFull || (g_shown.clearColor & 0x00FFFFFF) != clear) {
        rects.push_back(full);
    } else {
        size_t n = std::max(f.commands.size(), g_shown.commands.size());
        for (size_t i = 0; i < n; ++i) {
            if (i >= f.commands.size()) {
                AddRect(rects, BoundsOf(g_shown.commands[i]));
            } else if (i >= g_shown.commands.size()) {
                AddRect(rects, BoundsOf(f.commands[i]));
            } else if (!SameCommand(f.commands[i], f.vertices.data(), g_shown.commands[i], g_shown.vertices.data())) {
                AddRect(rects, BoundsOf(f.commands[i]));
                AddRect(rects, BoundsOf(g_shown.commands[i]));
            }
        }
        int64_t area = 0;
        for (const IRect& r : rects) area += r.Area();
        if (area * 10 > full.Area() * 6) rects.assign(1, full);
    }
    if (rects.empty()) {
        g_framesSkipped.fetch_add(1);
    } else {
        for (const IRect& r : rects) {
            FillRect(r, clear);
            for (size_t i = 0; i < f.commands.size(); ++i)
                if (drawable[i]) RasterCommand(f.commands[i], f.vertices.data(), views[i], r);
            g_pixelsComposed.fetch_add(static_cast<uint64_t>(r.Area()));
            MarkChanged(r);
        }
        g_framesComposed.fetch_add(1);
        g_backChanged = true;
    }
    std::swap(g_shown, g_record);
    g_shownValid = true;
    g_forceFull = false;
    g_record.Reset();
}

const char* BlendName(uint32_t v) {
    switch (v) {
        case BlendZero: return "zero";
        case BlendOne: return "one";
        case BlendSrcAlpha: return "srcalpha";
        case BlendInvSrcAlpha: return "invsrcalpha";
        default: return "other";
    }
}

std::string StateWords(RenderState s, uint32_t v) {
    switch (s) {
        case RenderState::ZEnable: return std::string("zenable ") + (v ? "on" : "off");
        case RenderState::Lighting: return std::string("lighting ") + (v ? "on" : "off");
        case RenderState::CullMode: return std::string("cull ") + (v == CullNone ? "none" : "some");
        case RenderState::AlphaBlendEnable: return std::string("blend ") + (v ? "on" : "off");
        case RenderState::SrcBlend: return std::string("srcblend ") + BlendName(v);
        case RenderState::DestBlend: return std::string("destblend ") + BlendName(v);
        case RenderState::BlendOp:
            return std::string("blendop ") +
                   (v == BlendOpAdd ? "add" : v == BlendOpRevSubtract ? "revsubtract" : v == BlendOpSubtract ? "subtract"
                                                                                                            : "other");
        default: return "state";
    }
}

std::string StageWords(StageState s, uint32_t v) {
    static const char* const kNames[] = {"colorop", "colorarg1", "colorarg2", "alphaop",
                                         "alphaarg1", "alphaarg2", "magfilter", "minfilter"};
    std::string name = kNames[static_cast<size_t>(s)];
    std::string value;
    if (s == StageState::ColorOp || s == StageState::AlphaOp)
        value = v == TopModulate ? "modulate" : v == TopSelectArg1 ? "selectarg1" : v == TopSelectArg2 ? "selectarg2" : "disable";
    else if (s == StageState::MagFilter || s == StageState::MinFilter)
        value = v == FilterPoint ? "point" : v == FilterLinear ? "linear" : "none";
    else
        value = v == ArgTexture ? "texture" : v == ArgDiffuse ? "diffuse" : "current";
    return name + " " + value;
}

bool ParamsUsable(const DevicePresentParams* p) {
    return p && p->backBufferWidth == kScreenW && p->backBufferHeight == kScreenH &&
           (p->backBufferFormat == FormatX8R8G8B8 || p->backBufferFormat == FormatA8R8G8B8);
}

// Full screen waits for the next retrace; the platform has no retrace wait
// of its own, so the device keeps a 60 Hz beat on the clock.
}  // namespace

// --- textures ------------------------------------------------------------------------------------
TextureHandle DeviceCreateTexture(int32_t width, int32_t height, TextureFormat format) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return 0;
    if (ScriptedFailure(DeviceCall::CreateTexture)) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    for (int i = 1; i < kMaxTextures; ++i) {
        TextureStore& s = g_textures[static_cast<size_t>(i)];
        if (s.live) continue;
        s.live = true;
        s.width = width;
        s.height = height;
        s.format = format;
        s.version = ++g_versionCounter;
        s.uniformVersion = 0;
        if (!s.texels.Zeroed(static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerTexel(format))) {
            s.live = false;
            return 0;
        }
        return i;
    }
    return 0;
}

void DeviceReleaseTexture(TextureHandle texture) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (TextureStore* s = FindTexture(texture)) {
        s->live = false;
        s->texels.Release();
    }
}

int DeviceTextureSize(TextureHandle texture, int32_t* width, int32_t* height) {
    std::lock_guard<std::mutex> guard(g_lock);
    TextureStore* s = FindTexture(texture);
    if (!s) return 0;
    *width = s->width;
    *height = s->height;
    return 1;
}

uint8_t* DeviceLockTexture(TextureHandle texture, const TextureRect* rect, int32_t* pitch) {
    if (ScriptedFailure(DeviceCall::LockTexture)) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    TextureStore* s = FindTexture(texture);
    if (!s) return nullptr;
    int bpp = BytesPerTexel(s->format);
    int32_t left = 0, top = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > s->width || rect->bottom > s->height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return nullptr;
        left = rect->left;
        top = rect->top;
    }
    s->version = ++g_versionCounter;
    *pitch = s->width * bpp;
    return s->texels.data() + static_cast<size_t>(top) * static_cast<size_t>(*pitch) + static_cast<size_t>(left) * bpp;
}

void DeviceUnlockTexture(TextureHandle texture) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (TextureStore* s = FindTexture(texture)) s->version = ++g_versionCounter;
}

// --- the device ----------------------------------------------------------------------------------
const char* DeviceResultName(DeviceResult r) {
    switch (r) {
        case DeviceResult::Ok: return "D3D_OK";
        case DeviceResult::DeviceLost: return "D3DERR_DEVICELOST";
        case DeviceResult::DeviceNotReset: return "D3DERR_DEVICENOTRESET";
        case DeviceResult::OutOfMemory: return "E_OUTOFMEMORY";
        case DeviceResult::OutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
        case DeviceResult::InvalidCall: return "D3DERR_INVALIDCALL";
        default: return "E_FAIL";
    }
}

int DeviceCreateObject() {
    if (ScriptedFailure(DeviceCall::CreateObject)) return 0;
    g_object = true;
    return 1;
}

void DeviceReleaseObject() { g_object = false; }
int DeviceObjectExists() { return g_object ? 1 : 0; }

DeviceDisplayMode DeviceDesktopMode() {
    DisplayMode modes[256];
    int n = PlatformDisplayModes(modes, 256);
    DeviceDisplayMode m{kScreenW, kScreenH, PlatformDesktopRefreshRate(), FormatX8R8G8B8};
    for (int i = 0; i < n; ++i)
        if (static_cast<int64_t>(modes[i].w) * modes[i].h > static_cast<int64_t>(m.width) * m.height) {
            m.width = modes[i].w;
            m.height = modes[i].h;
        }
    return m;
}

int DeviceCheckType(DeviceType, DeviceFormat format, int) {
    if (ScriptedFailure(DeviceCall::CheckType)) return 0;
    return format == FormatX8R8G8B8 ? 1 : 0;
}

DeviceResult DeviceCreate(DeviceType, uint32_t, const DevicePresentParams* params) {
    DeviceResult r;
    if (Scripted(DeviceCall::Create, &r) && r != DeviceResult::Ok) return r;
    if (!g_object) return DeviceResult::InvalidCall;
    if (!ParamsUsable(params)) return DeviceResult::InvalidCall;
    g_params = *params;
    g_device = true;
    {
        std::lock_guard<std::mutex> guard(g_lossLock);
        g_loss = NotLost;
    }
    DefaultStates();
    g_record.Reset();
    g_shownValid = false;
    g_forceFull = true;
    MarkAllChanged();
    std::fill(g_back.begin(), g_back.end(), 0);
    return DeviceResult::Ok;
}

void DeviceRelease() {
    g_device = false;
    g_record.Reset();
    g_shown.Reset();
    g_shownValid = false;
}

int DeviceExists() { return g_device ? 1 : 0; }

DeviceResult DeviceReset(const DevicePresentParams* params) {
    DeviceResult r = DeviceResult::Ok;
    if (!g_device) return DeviceResult::InvalidCall;
    std::lock_guard<std::mutex> guard(g_lossLock);
    if (Scripted(DeviceCall::Reset, &r) && r != DeviceResult::Ok) {
        // A failed reset leaves a device that needs one.
        if (r != DeviceResult::DeviceLost) g_loss = NeedsReset;
        Log(std::string("reset ") + DeviceResultName(r));
        return r;
    }
    if (g_loss == Lost && g_lostTests > 0) {
        Log("reset D3DERR_DEVICELOST");
        return DeviceResult::DeviceLost;
    }
    if (!ParamsUsable(params)) {
        g_loss = NeedsReset;
        return DeviceResult::InvalidCall;
    }
    g_params = *params;
    g_loss = NotLost;
    DefaultStates();
    g_record.Reset();
    g_shownValid = false;
    g_forceFull = true;
    MarkAllChanged();
    Log(std::string("reset ") + (params->windowed ? "windowed" : "fullscreen"));
    return DeviceResult::Ok;
}

DeviceResult DeviceTestCooperativeLevel() {
    DeviceResult r;
    if (Scripted(DeviceCall::TestCooperativeLevel, &r)) return r;
    std::lock_guard<std::mutex> guard(g_lossLock);
    if (g_loss == Lost) {
        if (g_lostTests > 0) {
            --g_lostTests;
            return DeviceResult::DeviceLost;
        }
        g_loss = NeedsReset;
    }
    return g_loss == NeedsReset ? DeviceResult::DeviceNotReset : DeviceResult::Ok;
}

void DeviceSetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float) {
    g_vpX = x;
    g_vpY = y;
    g_vpW = width;
    g_vpH = height;
}

void DeviceSetRenderState(RenderState state, uint32_t value) {
    if (state >= RenderState::Count) return;
    g_rs[static_cast<size_t>(state)] = value;
    if (g_logOn.load(std::memory_order_relaxed)) Log(StateWords(state, value));
}

uint32_t DeviceGetRenderState(RenderState state) {
    return state < RenderState::Count ? g_rs[static_cast<size_t>(state)] : 0;
}

void DeviceSetTextureStageState(int32_t stage, StageState state, uint32_t value) {
    if (stage != 0 || state >= StageState::Count) return;
    g_ts[static_cast<size_t>(state)] = value;
    if (g_logOn.load(std::memory_order_relaxed)) Log(StageWords(state, value));
}

uint32_t DeviceGetTextureStageState(int32_t stage, StageState state) {
    return stage == 0 && state < StageState::Count ? g_ts[static_cast<size_t>(state)] : 0;
}

void DeviceSetTexture(int32_t stage, TextureHandle texture) {
    if (stage != 0) return;
    g_stageTexture = texture;
    if (g_logOn.load(std::memory_order_relaxed))
        Log(texture ? "texture " + std::to_string(texture) : std::string("texture none"));
}

void DeviceSetVertexFormat(uint32_t fvf) { g_fvf = fvf; }

VertexBufferHandle DeviceCreateVertexBuffer(int32_t bytes, uint32_t) {
    if (bytes <= 0 || bytes > (64 << 20)) return 0;
    if (ScriptedFailure(DeviceCall::CreateVertexBuffer)) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    for (int i = 1; i < kMaxVertexBuffers; ++i) {
        VertexBufferStore& s = g_vertexBuffers[static_cast<size_t>(i)];
        if (s.live) continue;
        s.live = true;
        s.bytes.assign(static_cast<size_t>(bytes), 0);
        return i;
    }
    return 0;
}

void DeviceReleaseVertexBuffer(VertexBufferHandle buffer) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (VertexBufferStore* s = FindVertexBuffer(buffer)) {
        s->live = false;
        s->bytes.clear();
        s->bytes.shrink_to_fit();
    }
}

uint8_t* DeviceLockVertexBuffer(VertexBufferHandle buffer, int32_t offset, int32_t bytes) {
    if (g_logOn.load(std::memory_order_relaxed)) Log("lock vb " + std::to_string(offset) + " " + std::to_string(bytes));
    if (ScriptedFailure(DeviceCall::LockVertexBuffer)) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    VertexBufferStore* s = FindVertexBuffer(buffer);
    if (!s || offset < 0 || bytes < 0 || static_cast<size_t>(offset) + static_cast<size_t>(bytes) > s->bytes.size())
        return nullptr;
    return s->bytes.data() + offset;
}

void DeviceUnlockVertexBuffer(VertexBufferHandle) {}

void DeviceSetStreamSource(VertexBufferHandle buffer, int32_t stride) {
    g_stream = buffer;
    g_streamStride = stride;
}

void DeviceClear(uint32_t argb) {
    if (g_logOn.load(std::memory_order_relaxed)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "clear %08x", argb);
        Log(buf);
    }
    g_record.commands.clear();
    g_record.vertices.clear();
    g_record.cleared = true;
    g_record.clearColor = argb;
    g_record.pending = true;
}

DeviceResult DeviceBeginScene() { return g_device ? DeviceResult::Ok : DeviceResult::InvalidCall; }

DeviceResult DeviceEndScene() {
    if (!g_device) return DeviceResult::InvalidCall;
    ComposeRecorded();
    return DeviceResult::Ok;
}

DeviceResult DeviceDrawPrimitive(int32_t type, int32_t startVertex, int32_t primitiveCount) {
    if (g_logOn.load(std::memory_order_relaxed))
        Log("draw " + std::to_string(type) + " " + std::to_string(startVertex) + " " + std::to_string(primitiveCount));
    if (!g_device) return DeviceResult::InvalidCall;
    if (primitiveCount <= 0 || primitiveCount > 65536 || startVertex < 0) return DeviceResult::InvalidCall;
    int32_t count;
    switch (type) {
        case kPrimitiveTriangleList: count = primitiveCount * 3; break;
        case kPrimitiveTriangleStrip:
        case kPrimitiveTriangleFan: count = primitiveCount + 2; break;
        default: return DeviceResult::Ok;  // points and lines: nothing the engine draws
    }
    if (g_streamStride != static_cast<int32_t>(sizeof(DeviceVertex))) return DeviceResult::InvalidCall;
    DrawCommand c{};
    c.blendEnable = g_rs[static_cast<size_t>(RenderState::AlphaBlendEnable)] ? 1 : 0;
    c.srcBlend = g_rs[static_cast<size_t>(RenderState::SrcBlend)];
    c.destBlend = g_rs[static_cast<size_t>(RenderState::DestBlend)];
    c.blendOp = g_rs[static_cast<size_t>(RenderState::BlendOp)];
    c.colorOp = g_ts[static_cast<size_t>(StageState::ColorOp)];
    c.colorArg1 = g_ts[static_cast<size_t>(StageState::ColorArg1)];
    c.colorArg2 = g_ts[static_cast<size_t>(StageState::ColorArg2)];
    c.alphaOp = g_ts[static_cast<size_t>(StageState::AlphaOp)];
    c.alphaArg1 = g_ts[static_cast<size_t>(StageState::AlphaArg1)];
    c.alphaArg2 = g_ts[static_cast<size_t>(StageState::AlphaArg2)];
    c.texture = g_stageTexture;
    c.type = type;
    c.vertexCount = count;
    c.clipX0 = std::clamp(g_vpX, 0, kScreenW);
    c.clipY0 = std::clamp(g_vpY, 0, kScreenH);
    c.clipX1 = std::clamp(g_vpX + g_vpW, 0, kScreenW);
    c.clipY1 = std::clamp(g_vpY + g_vpH, 0, kScreenH);
    c.firstVertex = static_cast<uint32_t>(g_record.vertices.size());
    {
        std::lock_guard<std::mutex> guard(g_lock);
        VertexBufferStore* s = FindVertexBuffer(g_stream);
        size_t from = static_cast<size_t>(startVertex) * sizeof(DeviceVertex);
        size_t bytes = static_cast<size_t>(count) * sizeof(DeviceVertex);
        if (!s || from + bytes > s->bytes.size()) return DeviceResult::InvalidCall;
        g_record.vertices.resize(g_record.vertices.size() + static_cast<size_t>(count));
        std::memcpy(g_record.vertices.data() + c.firstVertex, s->bytes.data() + from, bytes);
    }
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int32_t i = 0; i < count; ++i) {
        const DeviceVertex& v = g_record.vertices[c.firstVertex + static_cast<size_t>(i)];
        if (!(std::fabs(v.x) < kCoordLimit) || !(std::fabs(v.y) < kCoordLimit)) continue;
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    if (minX > maxX) {
        c.x0 = c.y0 = c.x1 = c.y1 = 0;
    } else {
        c.x0 = std::clamp(static_cast<int32_t>(std::floor(minX)) - 1, c.clipX0, c.clipX1);
        c.x1 = std::clamp(static_cast<int32_t>(std::ceil(maxX)) + 2, c.clipX0, c.clipX1);
        c.y0 = std::clamp(static_cast<int32_t>(std::floor(minY)) - 1, c.clipY0, c.clipY1);
        c.y1 = std::clamp(static_cast<int32_t>(std::ceil(maxY)) + 2, c.clipY0, c.clipY1);
    }
    g_record.commands.push_back(c);
    g_record.pending = true;
    return DeviceResult::Ok;
}

DeviceResult DevicePresent() {
    if (!g_device) return DeviceResult::InvalidCall;
    DeviceResult r;
    if (Scripted(DeviceCall::Present, &r) && r != DeviceResult::Ok) return r;
    {
        std::lock_guard<std::mutex> guard(g_lossLock);
        if (g_loss != NotLost) return DeviceResult::DeviceLost;
    }
    ComposeRecorded();  // a frame drawn without EndScene
    if (g_backChanged) {
        g_backChanged = false;
        if (g_changedAll)
            PlatformPresentFrame(g_back.data());
        else
            PlatformPresentFrameRects(g_back.data(), g_changed.data(), static_cast<int>(g_changed.size()));
        g_changedAll = false;
        g_changed.clear();
        g_framesPresented.fetch_add(1);
        Log("present");
    }
    // Full screen flips with the display: at most one frame a refresh.
    if (!g_params.windowed) PlatformWaitVsync();
    return DeviceResult::Ok;
}

SurfaceHandle DeviceGetBackBuffer() { return g_device ? 1 : 0; }
void DeviceReleaseSurface(SurfaceHandle) {}

const uint8_t* DeviceLockSurface(SurfaceHandle surface, const TextureRect* rect, int32_t* pitch) {
    if (surface != 1 || !g_device || g_surfaceLocked) return nullptr;
    if (ScriptedFailure(DeviceCall::LockSurface)) return nullptr;
    int32_t left = 0, top = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > kScreenW || rect->bottom > kScreenH ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return nullptr;
        left = rect->left;
        top = rect->top;
    }
    g_surfaceLocked = true;
    *pitch = kScreenW * 4;
    return reinterpret_cast<const uint8_t*>(g_back.data() + static_cast<size_t>(top) * kScreenW + left);
}

void DeviceUnlockSurface(SurfaceHandle) { g_surfaceLocked = false; }

DeviceStats DeviceGetStats() {
    return {g_framesComposed.load(), g_framesSkipped.load(), g_framesPresented.load(), g_pixelsComposed.load(),
            g_fragments.load()};
}

void DeviceResetStats() {
    g_framesComposed = 0;
    g_framesSkipped = 0;
    g_framesPresented = 0;
    g_pixelsComposed = 0;
    g_fragments = 0;
}

void DeviceInvalidate() {
    g_forceFull = true;
    MarkAllChanged();
}

void DeviceSetIncrementalComposition(int on) { g_incremental = on != 0; }

void DeviceScript(DeviceCall call, const std::vector<DeviceResult>& results) {
    if (call >= DeviceCall::Count) return;
    std::lock_guard<std::mutex> guard(g_scriptLock);
    auto& q = g_scripts[static_cast<size_t>(call)];
    q.insert(q.end(), results.begin(), results.end());
}

void DeviceSimulateLoss(int lostTests) {
    std::lock_guard<std::mutex> guard(g_lossLock);
    g_loss = Lost;
    g_lostTests = std::max(0, lostTests);
}

void DeviceResetForTests() {
    {
        std::lock_guard<std::mutex> guard(g_scriptLock);
        for (auto& q : g_scripts) q.clear();
    }
    {
        std::lock_guard<std::mutex> guard(g_lossLock);
        g_loss = NotLost;
        g_lostTests = 0;
    }
    DeviceLogEnable(0);
    DeviceLogClear();
    DeviceResetStats();
    DeviceRelease();
    g_object = false;
    g_incremental = true;
    g_surfaceLocked = false;
    DefaultStates();
    std::fill(g_back.begin(), g_back.end(), 0);
}

void DeviceLogEnable(int on) { g_logOn = on != 0; }

const std::vector<std::string>& DeviceLog() { return g_log; }

void DeviceLogClear() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.clear();
}
