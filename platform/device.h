// Our small video device: textures in ordinary memory, the fixed-function
// drawing the engine uses, rendered in software into an 800 x 600 frame.
//
// What it draws: pre-transformed vertices (x, y, z, rhw, ARGB diffuse, u, v)
// as triangles with pixel centres on integer coordinates and the top-left fill
// rule, affine texture coordinates, point sampling with wrap addressing, one
// texture stage combining texture and diffuse, and the blending the engine
// asks for, saturated at 8 bits.  Nothing else.
//
// Frames are composed lazily: draws between Clear and Present are recorded,
// compared with what the back buffer already shows, and only the parts that
// differ are composed again; an unchanged frame is neither composed nor
// presented.  The picture is always exactly what full composition would give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 0 is "no texture".
using TextureHandle = int32_t;

enum class TextureFormat : uint8_t {
    A8R8G8B8,  // bytes B, G, R, A per texel
    A4R4G4B4,  // text layers: 16 bits per texel, 4 bits a channel
};

struct TextureRect {
    int32_t left, top, right, bottom;
};

// The longest side a texture may have.
constexpr int32_t kMaxTextureSide = 4096;

// Creates a texture of the given size and format, every texel zero
// (transparent black).  Returns 0 on failure, and for a side of 0 or less or
// over kMaxTextureSide.
TextureHandle DeviceCreateTexture(int32_t width, int32_t height, TextureFormat format);
void DeviceReleaseTexture(TextureHandle texture);
int DeviceTextureSize(TextureHandle texture, int32_t* width, int32_t* height);
// Locks a rectangle (null: the whole texture); returns a pointer to its first
// texel and the row pitch in bytes, or null on failure.
uint8_t* DeviceLockTexture(TextureHandle texture, const TextureRect* rect, int32_t* pitch);
void DeviceUnlockTexture(TextureHandle texture);

// ---------------------------------------------------------------------------
// Results of the device calls that can fail.
enum class DeviceResult : uint8_t {
    Ok,
    DeviceLost,      // the device is lost and cannot be reset yet
    DeviceNotReset,  // lost, and a reset may now succeed
    OutOfMemory,
    OutOfVideoMemory,
    InvalidCall,
    Failed,          // any other failure
};
const char* DeviceResultName(DeviceResult r);

// Surface formats, numbered as the capture's pixel converter takes them.
enum DeviceFormat : int32_t {
    FormatUnknown = 0,
    FormatR8G8B8 = 20,
    FormatA8R8G8B8 = 21,
    FormatX8R8G8B8 = 22,
    FormatR5G6B5 = 23,
    FormatX1R5G5B5 = 24,
    FormatA1R5G5B5 = 25,
};

enum class DeviceType : uint8_t { Hal, Ref, Software };
constexpr uint32_t kCreateMultithreaded = 0x4;
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;

struct DeviceDisplayMode {
    int32_t width, height, refreshRate;
    DeviceFormat format;
};

enum class SwapEffect : uint8_t { Discard = 1, Flip = 2, Copy = 3 };
constexpr uint32_t kPresentFlagLockableBackBuffer = 0x1;

struct DevicePresentParams {
    int32_t backBufferWidth, backBufferHeight;
    DeviceFormat backBufferFormat;
    int32_t backBufferCount;
    int32_t multiSampleType;  // 0 none
    SwapEffect swapEffect;
    int32_t windowed;
    int32_t enableAutoDepthStencil;
    DeviceFormat autoDepthStencilFormat;
    uint32_t flags;
    int32_t fullScreenRefreshRate;  // 0: the system chooses
    int32_t presentationInterval;   // 0: one vertical retrace in full screen
};

// The device object (the adapter's side) and the device itself.
int DeviceCreateObject();  // 1, or 0 when no device can exist
void DeviceReleaseObject();
int DeviceObjectExists();
DeviceDisplayMode DeviceDesktopMode();
// 1 when the adapter takes the format as display and back-buffer format.
int DeviceCheckType(DeviceType type, DeviceFormat format, int windowed);
DeviceResult DeviceCreate(DeviceType type, uint32_t createFlags, const DevicePresentParams* params);
void DeviceRelease();
int DeviceExists();
DeviceResult DeviceReset(const DevicePresentParams* params);
DeviceResult DeviceTestCooperativeLevel();
void DeviceSetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ);

// ---------------------------------------------------------------------------
// Render states and texture-stage states, only those the engine sets.
enum class RenderState : uint8_t { ZEnable, Lighting, CullMode, AlphaBlendEnable, SrcBlend, DestBlend, BlendOp, Count };
enum : uint32_t { CullNone = 1, CullClockwise = 2, CullCounterClockwise = 3 };
enum : uint32_t { BlendZero = 1, BlendOne = 2, BlendSrcAlpha = 5, BlendInvSrcAlpha = 6 };
enum : uint32_t { BlendOpAdd = 1, BlendOpSubtract = 2, BlendOpRevSubtract = 3 };

enum class StageState : uint8_t { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, MagFilter, MinFilter, Count };
enum : uint32_t { TopDisable = 1, TopSelectArg1 = 2, TopSelectArg2 = 3, TopModulate = 4 };
enum : uint32_t { ArgDiffuse = 0, ArgCurrent = 1, ArgTexture = 2 };
enum : uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };

// Vertex format bits: the engine's one format is all three.
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfTex1 = 0x100;

void DeviceSetRenderState(RenderState state, uint32_t value);
uint32_t DeviceGetRenderState(RenderState state);
void DeviceSetTextureStageState(int32_t stage, StageState state, uint32_t value);
uint32_t DeviceGetTextureStageState(int32_t stage, StageState state);
void DeviceSetTexture(int32_t stage, TextureHandle texture);  // 0: none
void DeviceSetVertexFormat(uint32_t fvf);

// Vertex buffers, in ordinary memory (they survive a reset).  0 is none.
using VertexBufferHandle = int32_t;
VertexBufferHandle DeviceCreateVertexBuffer(int32_t bytes, uint32_t fvf);
void DeviceReleaseVertexBuffer(VertexBufferHandle buffer);
uint8_t* DeviceLockVertexBuffer(VertexBufferHandle buffer, int32_t offset, int32_t bytes);
void DeviceUnlockVertexBuffer(VertexBufferHandle buffer);
void DeviceSetStreamSource(VertexBufferHandle buffer, int32_t stride);

// Drawing.  Primitive types: 4 triangle list, 5 triangle strip, 6 triangle fan
// (others draw nothing).  Vertices come from the stream source.
constexpr int32_t kPrimitiveTriangleList = 4;
constexpr int32_t kPrimitiveTriangleStrip = 5;
constexpr int32_t kPrimitiveTriangleFan = 6;
void DeviceClear(uint32_t argb);
DeviceResult DeviceBeginScene();
DeviceResult DeviceEndScene();
DeviceResult DeviceDrawPrimitive(int32_t type, int32_t startVertex, int32_t primitiveCount);
DeviceResult DevicePresent();

// The back buffer: 800 x 600, X8R8G8B8 (0x00RRGGBB), holding the frame last
// composed.  1 is the back buffer, 0 none.
using SurfaceHandle = int32_t;
SurfaceHandle DeviceGetBackBuffer();
void DeviceReleaseSurface(SurfaceHandle surface);
// Read-only lock over a rectangle (null: all of it); null on failure.
const uint8_t* DeviceLockSurface(SurfaceHandle surface, const TextureRect* rect, int32_t* pitch);
void DeviceUnlockSurface(SurfaceHandle surface);

// ---------------------------------------------------------------------------
// Measurement: what the device did since the last DeviceResetStats.
struct DeviceStats {
    uint64_t framesComposed;   // frames in which anything was composed
    uint64_t framesSkipped;    // frames found equal to the one shown
    uint64_t framesPresented;  // frames handed to the platform
    uint64_t pixelsComposed;   // pixels of the regions composed again
    uint64_t fragments;        // pixels drawn by triangles
};
DeviceStats DeviceGetStats();
void DeviceResetStats();
// The next frame is composed whole and presented even if nothing changed
// (the window's picture was lost, for example).
void DeviceInvalidate();
// 0: compose every frame whole and present it (for comparison and timing).
void DeviceSetIncrementalComposition(int on);

// ---------------------------------------------------------------------------
// Controls for tests: scripted results, simulated loss, a log of the calls.
enum class DeviceCall : uint8_t {
    CreateObject, CheckType, Create, Reset, TestCooperativeLevel, Present, CreateTexture, CreateVertexBuffer,
    LockVertexBuffer, LockSurface, LockTexture, Count,
};
// The next calls of that kind give these results, one each, before the
// device's own answers resume.  For CheckType and the create/lock calls any
// result other than Ok is a failure.
void DeviceScript(DeviceCall call, const std::vector<DeviceResult>& results);
// The device is lost: Present reports it, the cooperative test reports it
// lostTests times and then says it may be reset; a reset mends it.
void DeviceSimulateLoss(int lostTests);
// Drops every script, the log, the statistics and the device itself.
void DeviceResetForTests();
// A log of the state changes and draws, as short words ("blendop add",
// "srcblend srcalpha", "blend on", "magfilter point", "colorarg1 diffuse",
// "texture 3", "texture none", "draw 6 0 2", "lock vb 0 224", "clear ff000000",
// "present").  Off by default.
void DeviceLogEnable(int on);
const std::vector<std::string>& DeviceLog();
void DeviceLogClear();
