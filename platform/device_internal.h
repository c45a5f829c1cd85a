// What the parts of the software device share: the vertex and draw records,
// the frames, the back buffer and the calls one part makes of another.  Only
// platform/device*.cpp include it; everyone else goes through device.h.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/platform.h"

namespace device_internal {

// --- textures and vertex buffers (device_textures.cpp) ----------------------------------------
struct VertexBufferStore {
    bool live = false;
    std::vector<uint8_t> bytes;
};

// Guards the texture and vertex buffer tables.  Composition holds it while it
// reads texels, so a texture is never freed under the draw.
extern std::mutex g_lock;

VertexBufferStore* FindVertexBuffer(VertexBufferHandle b);

// --- scripts and log (device.cpp) -------------------------------------------------------------
bool Scripted(DeviceCall call, DeviceResult* out);
// True when a script says this create or lock call fails.
bool ScriptedFailure(DeviceCall call);
extern std::atomic<bool> g_logOn;
void Log(const std::string& s);

// --- records -----------------------------------------------------------------------------------
struct DeviceVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(DeviceVertex) == 28);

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

struct IRect {
    int32_t x0, y0, x1, y1;  // half-open
    int64_t Area() const { return static_cast<int64_t>(x1 - x0) * (y1 - y0); }
};

// --- recorded frames and the back buffer (device_compose.cpp) ---------------------------------
extern Frame g_record;  // the frame being recorded
extern Frame g_shown;   // what the back buffer holds
extern bool g_shownValid;
extern bool g_forceFull;
extern bool g_backChanged;  // composed since the last present
// What changed since the last present: the whole frame, or these rectangles
// (half-open, merged); the present hands only them on.
extern bool g_changedAll;
extern std::vector<PresentRect> g_changed;
extern std::atomic<bool> g_incremental;
extern std::vector<uint32_t> g_back;

extern std::atomic<uint64_t> g_framesComposed, g_framesSkipped, g_framesPresented, g_pixelsComposed, g_fragments;

void MarkAllChanged();
// Composes what was recorded since the last composition.
void ComposeRecorded();

// --- rasterising (device_raster.cpp) ----------------------------------------------------------
constexpr double kCoordLimit = 1 << 20;  // pixels; beyond this a triangle is not drawn

inline uint32_t Expand4444(uint16_t t) {
    uint32_t a = (t >> 12) & 15, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
    return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

struct TexView {
    const uint8_t* texels = nullptr;  // null: no texture, every texel opaque white
    int32_t width = 1, height = 1;
    TextureFormat format = TextureFormat::A8R8G8B8;
    bool pow2 = true;
    bool uniform = true;
    uint32_t uniformArgb = 0xFFFFFFFF;
};

inline uint32_t* BackRow(int32_t y) { return g_back.data() + static_cast<size_t>(y) * kScreenW; }

void RasterCommand(const DrawCommand& cmd, const DeviceVertex* verts, const TexView& tex, const IRect& region);

// Under g_lock: what composition needs to know of a texture now.
bool ViewTexture(TextureHandle h, TexView* out, uint64_t* version);

}  // namespace device_internal
