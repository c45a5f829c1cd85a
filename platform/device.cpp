// The software device.  Textures and vertex buffers live in ordinary memory
// (device_textures.cpp); draws are recorded between Clear and EndScene and
// composed at EndScene (device_compose.cpp, device_raster.cpp), only where the
// frame differs from the one the back buffer already holds.  This file holds
// the device itself: its states, draw recording, loss, present and the test
// seams.
#include "platform/device.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/device_internal.h"
#include "platform/platform.h"

namespace device_internal {
namespace {

// --- scripts and log -----------------------------------------------------------------------------
std::mutex g_scriptLock;
std::array<std::vector<DeviceResult>, static_cast<size_t>(DeviceCall::Count)> g_scripts;

}  // namespace

// Takes the oldest result queued for this call. An empty queue returns false and leaves *out
// alone. A queued Ok also returns true, so callers that want failures must look at the result as
// well.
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
    // A queued Ok is used up and counts as no failure, so a script of Ok, Failed lets one call
    // through and fails the next.
    return Scripted(call, &r) && r != DeviceResult::Ok;
}

std::atomic<bool> g_logOn{false};
namespace {
std::mutex g_logLock;
std::vector<std::string> g_log;
}  // namespace

void Log(const std::string& s) {
    // With the log off this returns before taking the lock. The string is already built by then,
    // which is why the state and draw calls test the flag themselves first.
    if (!g_logOn.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.push_back(s);
}

namespace {

// --- device state --------------------------------------------------------------------------------
enum LossState { NotLost, Lost, NeedsReset };

bool g_object = false;
bool g_device = false;
DevicePresentParams g_params{};
// g_loss and g_lostTests are guarded by g_lossLock. DeviceSimulateLoss sets Lost,
// DeviceTestCooperativeLevel moves it to NeedsReset once the count has run out, and a successful
// DeviceReset or DeviceCreate returns it to NotLost.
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

// Runs on create and on reset, so the caller must set its texture, stream source, viewport and
// states again after either one. Until a new stream source is set the stride is 0 and triangle
// draws are refused.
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

bool g_surfaceLocked = false;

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
    // Indexed by the StageState value, so the names must stay in the order of that enum.
    static const char* const kNames[] = {"colorop", "colorarg1", "colorarg2", "alphaop",
                                         "alphaarg1", "alphaarg2", "magfilter", "minfilter"};
    std::string name = kNames[static_cast<size_t>(s)];
    std::string value;
    // The same number means different things by state: 2 is "selectarg1" for an operation,
    // "linear" for a filter and "texture" for an argument.
    if (s == StageState::ColorOp || s == StageState::AlphaOp)
        value = v == TopModulate ? "modulate" : v == TopSelectArg1 ? "selectarg1" : v == TopSelectArg2 ? "selectarg2" : "disable";
    else if (s == StageState::MagFilter || s == StageState::MinFilter)
        value = v == FilterPoint ? "point" : v == FilterLinear ? "linear" : "none";
    else
        value = v == ArgTexture ? "texture" : v == ArgDiffuse ? "diffuse" : "current";
    return name + " " + value;
}

// Other sizes are refused because the clip ranges, the default viewport and the surface pitch are
// all worked out from kScreenW and kScreenH.
bool ParamsUsable(const DevicePresentParams* p) {
    return p && p->backBufferWidth == kScreenW && p->backBufferHeight == kScreenH &&
           (p->backBufferFormat == FormatX8R8G8B8 || p->backBufferFormat == FormatA8R8G8B8);
}

// Full screen waits for the next retrace; the platform has no retrace wait
// of its own, so the device keeps a 60 Hz beat on the clock.
}  // namespace
}  // namespace device_internal

using namespace device_internal;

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
    // Picks the mode with the largest area, starting from the frame's own size, so an empty list
    // gives 800 x 600. 1920 x 1080 (2,073,600 pixels) beats 1600 x 1200 (1,920,000). On equal
    // areas the earlier mode stays.
    for (int i = 0; i < n; ++i)
        if (static_cast<int64_t>(modes[i].w) * modes[i].h > static_cast<int64_t>(m.width) * m.height) {
            m.width = modes[i].w;
            m.height = modes[i].h;
        }
    return m;
}

// Narrower than ParamsUsable, which also takes A8R8G8B8 for the back buffer.
int DeviceCheckType(DeviceType, DeviceFormat format, int) {
    if (ScriptedFailure(DeviceCall::CheckType)) return 0;
    return format == FormatX8R8G8B8 ? 1 : 0;
}

DeviceResult DeviceCreate(DeviceType, uint32_t, const DevicePresentParams* params) {
    DeviceResult r;
    // The script is read before the other checks, so a call that is then refused for its
    // parameters still uses up one entry.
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
    // Whatever was composed before no longer counts as the shown frame. Together with g_forceFull
    // this makes the next frame composed whole instead of compared with a picture that is about to
    // be wiped.
    g_shownValid = false;
    g_forceFull = true;
    MarkAllChanged();
    PlatformBeginFrameWrite();
    std::fill(g_back.begin(), g_back.end(), 0);
    PlatformEndFrameWrite();
    return DeviceResult::Ok;
}

// Drops the recorded and the shown frame but leaves the device object alone, so DeviceCreate can
// follow without another DeviceCreateObject. Textures and vertex buffers are not freed here.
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
    // Held for the whole reset. Scripted and Log take their own locks inside it, so code holding
    // either of those must not go on to take g_lossLock, or two threads could deadlock.
    std::lock_guard<std::mutex> guard(g_lossLock);
    // A scripted DeviceLost leaves g_loss as it was. Other failures set NeedsReset, after which
    // DevicePresent reports a lost device until a reset succeeds.
    if (Scripted(DeviceCall::Reset, &r) && r != DeviceResult::Ok) {
        // A failed reset leaves a device that needs one.
        if (r != DeviceResult::DeviceLost) g_loss = NeedsReset;
        Log(std::string("reset ") + DeviceResultName(r));
        return r;
    }
    // A reset is refused while cooperative tests remain to be counted down. At 0 it may succeed
    // straight from Lost, even if no test has moved the state to NeedsReset yet.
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
    // Unlike DeviceCreate, a reset leaves the pixels of g_back in place. Clearing this flag and
    // forcing a full composition keeps the next frame from being compared with them.
    g_shownValid = false;
    g_forceFull = true;
    MarkAllChanged();
    Log(std::string("reset ") + (params->windowed ? "windowed" : "fullscreen"));
    return DeviceResult::Ok;
}

DeviceResult DeviceTestCooperativeLevel() {
    DeviceResult r;
    // A scripted answer, Ok included, is returned as it is, without looking at the loss state or
    // counting down g_lostTests.
    if (Scripted(DeviceCall::TestCooperativeLevel, &r)) return r;
    std::lock_guard<std::mutex> guard(g_lossLock);
    if (g_loss == Lost) {
        // After DeviceSimulateLoss(2) the first two calls return DeviceLost. The third finds the
        // count at 0, sets NeedsReset and returns DeviceNotReset, as do later calls until a reset
        // succeeds.
        if (g_lostTests > 0) {
            --g_lostTests;
            return DeviceResult::DeviceLost;
        }
        g_loss = NeedsReset;
    }
    return g_loss == NeedsReset ? DeviceResult::DeviceNotReset : DeviceResult::Ok;
}

// The rectangle is stored unclipped; DeviceDrawPrimitive cuts it to the screen for each draw. A
// change therefore affects later draws and not those already recorded. The depth range is ignored.
void DeviceSetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float) {
    g_vpX = x;
    g_vpY = y;
    g_vpW = width;
    g_vpH = height;
}

void DeviceSetRenderState(RenderState state, uint32_t value) {
    // Count is the array size, so this check keeps the index in range. An unknown state is dropped
    // silently, and the getter answers 0 for it.
    if (state >= RenderState::Count) return;
    g_rs[static_cast<size_t>(state)] = value;
    if (g_logOn.load(std::memory_order_relaxed)) Log(StateWords(state, value));
}

uint32_t DeviceGetRenderState(RenderState state) {
    return state < RenderState::Count ? g_rs[static_cast<size_t>(state)] : 0;
}

void DeviceSetTextureStageState(int32_t stage, StageState state, uint32_t value) {
    // There is a single texture stage; settings for another stage are ignored and read back as 0.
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

// Nothing is checked here. DeviceDrawPrimitive looks up the buffer and compares the stride when it
// draws, so a bad value shows up as InvalidCall there.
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
    // Draws recorded before a clear would be covered by it, so they are dropped. No pixel is
    // written yet: the colour is kept in the record until ComposeRecorded runs.
    g_record.commands.clear();
    g_record.vertices.clear();
    g_record.cleared = true;
    g_record.clearColor = argb;
    // Set here as well as in the draw call, so that a frame made of a clear alone counts as
    // something to compose.
    g_record.pending = true;
}

DeviceResult DeviceBeginScene() { return g_device ? DeviceResult::Ok : DeviceResult::InvalidCall; }

DeviceResult DeviceEndScene() {
    if (!g_device) return DeviceResult::InvalidCall;
    ComposeRecorded();
    return DeviceResult::Ok;
}

DeviceResult DeviceDrawPrimitive(int32_t type, int32_t startVertex, int32_t primitiveCount) {
    // Logged before the checks, so refused draws appear in the log too.
    if (g_logOn.load(std::memory_order_relaxed))
        Log("draw " + std::to_string(type) + " " + std::to_string(startVertex) + " " + std::to_string(primitiveCount));
    if (!g_device) return DeviceResult::InvalidCall;
    // The upper limit also keeps the vertex count small: 65536 list triangles need 196,608
    // vertices, well inside int32_t.
    if (primitiveCount <= 0 || primitiveCount > 65536 || startVertex < 0) return DeviceResult::InvalidCall;
    int32_t count;
    switch (type) {
        case kPrimitiveTriangleList: count = primitiveCount * 3; break;
        // Strips and fans share vertices: two triangles take 4 vertices here, against 6 in a list.
        case kPrimitiveTriangleStrip:
        case kPrimitiveTriangleFan: count = primitiveCount + 2; break;
        default: return DeviceResult::Ok;  // points and lines: nothing the engine draws
    }
    // The vertices are copied below as a packed run of DeviceVertex, so another stride would
    // misread them. Points and lines have already returned Ok, whatever the stride.
    if (g_streamStride != static_cast<int32_t>(sizeof(DeviceVertex))) return DeviceResult::InvalidCall;
    // The command takes a copy of every state it needs. Composition happens later, at EndScene or
    // Present, when the current states may already belong to another draw.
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
    // The clip is a half-open range cut to the screen: a viewport at x 700 with width 200 gives
    // clipX0 700 and clipX1 800.
    c.clipX0 = std::clamp(g_vpX, 0, kScreenW);
    c.clipY0 = std::clamp(g_vpY, 0, kScreenH);
    c.clipX1 = std::clamp(g_vpX + g_vpW, 0, kScreenW);
    c.clipY1 = std::clamp(g_vpY + g_vpH, 0, kScreenH);
    // An index and not a pointer, because the vertex vector may move its storage as later draws
    // make it grow.
    c.firstVertex = static_cast<uint32_t>(g_record.vertices.size());
    {
        // Covers both the lookup and the copy, so the buffer cannot be changed under the copy by
        // code that holds the same lock. Once copied, the caller may refill the buffer without
        // affecting this draw.
        std::lock_guard<std::mutex> guard(g_lock);
        VertexBufferStore* s = FindVertexBuffer(g_stream);
        size_t from = static_cast<size_t>(startVertex) * sizeof(DeviceVertex);
        size_t bytes = static_cast<size_t>(count) * sizeof(DeviceVertex);
        // Checked before the record grows, so a refused draw leaves no stray vertices behind.
        if (!s || from + bytes > s->bytes.size()) return DeviceResult::InvalidCall;
        g_record.vertices.resize(g_record.vertices.size() + static_cast<size_t>(count));
        std::memcpy(g_record.vertices.data() + c.firstVertex, s->bytes.data() + from, bytes);
    }
    // Starts inside out, so the first usable vertex sets all four sides. If none is usable, minX
    // stays above maxX, which is tested below.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int32_t i = 0; i < count; ++i) {
        const DeviceVertex& v = g_record.vertices[c.firstVertex + static_cast<size_t>(i)];
        // Written as a negated "less than" so that NaN, for which every comparison is false, is
        // skipped as well. The vertex stays in the record; it is left out of the bounding box
        // alone.
        if (!(std::fabs(v.x) < kCoordLimit) || !(std::fabs(v.y) < kCoordLimit)) continue;
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // With no usable vertex the box is empty, yet the command is still recorded, so the list keeps
    // one entry for each accepted triangle draw.
    if (minX > maxX) {
        c.x0 = c.y0 = c.x1 = c.y1 = 0;
    } else {
        // Rounds outwards with a pixel to spare and an exclusive end. For x from 10.2 to 20.5 the
        // box runs from 10 - 1 = 9 to 21 + 2 = 23, covering pixels 9 to 22 before the clip is
        // applied.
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
    // A scripted Ok does not cut the call short: the loss check and the normal present still
    // follow.
    if (Scripted(DeviceCall::Present, &r) && r != DeviceResult::Ok) return r;
    {
        std::lock_guard<std::mutex> guard(g_lossLock);
        // NeedsReset is reported as DeviceLost too. A caller learns from
        // DeviceTestCooperativeLevel whether a reset may now succeed.
        if (g_loss != NotLost) return DeviceResult::DeviceLost;
    }
    ComposeRecorded();  // a frame drawn without EndScene
    // An unchanged frame is not handed over, counted or logged, but the call still returns Ok and
    // still waits for the retrace in full screen, so the caller's pace stays the same.
    if (g_backChanged) {
        g_backChanged = false;
        // The rectangle list matters when the whole frame is not marked. Both are cleared after
        // the hand-over, so that the next present covers just what changed since this one.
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

// The handle is a fixed 1 with no reference count, which is why DeviceReleaseSurface has nothing
// to do.
SurfaceHandle DeviceGetBackBuffer() { return g_device ? 1 : 0; }
void DeviceReleaseSurface(SurfaceHandle) {}

const uint8_t* DeviceLockSurface(SurfaceHandle surface, const TextureRect* rect, int32_t* pitch) {
    // One lock at a time: a second call returns null until DeviceUnlockSurface. The flag is set
    // after the last check, so a failed lock needs no unlock.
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
    // Points straight into g_back, not at a copy. With an 800-pixel row, left 10 and top 2 give
    // pixel 2 * 800 + 10 = 1610. The pitch is that of the full row, 3200 bytes, however narrow the
    // rectangle.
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

// Composes nothing itself; the flags take effect when the next frame is composed.
void DeviceInvalidate() {
    g_forceFull = true;
    MarkAllChanged();
}

void DeviceSetIncrementalComposition(int on) { g_incremental = on != 0; }

void DeviceScript(DeviceCall call, const std::vector<DeviceResult>& results) {
    if (call >= DeviceCall::Count) return;
    std::lock_guard<std::mutex> guard(g_scriptLock);
    auto& q = g_scripts[static_cast<size_t>(call)];
    // Added behind results still waiting, so repeated calls extend a script and do not replace it.
    q.insert(q.end(), results.begin(), results.end());
}

void DeviceSimulateLoss(int lostTests) {
    std::lock_guard<std::mutex> guard(g_lossLock);
    g_loss = Lost;
    // A negative count becomes 0, in which case the first cooperative test already answers
    // DeviceNotReset.
    g_lostTests = std::max(0, lostTests);
}

// Each lock is released before the next step, since DeviceLogClear takes its own. The device is
// released before the states and the back buffer go back to their starting values.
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
    PlatformBeginFrameWrite();
    std::fill(g_back.begin(), g_back.end(), 0);
    PlatformEndFrameWrite();
}

// Turning the log off keeps the entries gathered so far; DeviceLogClear removes them.
void DeviceLogEnable(int on) { g_logOn = on != 0; }

const std::vector<std::string>& DeviceLog() { return g_log; }

void DeviceLogClear() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.clear();
}
