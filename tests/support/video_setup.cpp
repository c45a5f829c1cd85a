/*
 * Puts the renderer's global state into a known condition for a test, then lets the test paint
 * textures, draw a frame on its own thread and read the result back. VideoSetUp has to run first,
 * because the other helpers go through the device and texture slots it prepares. Pixel access
 * locks a texture or surface, steps from row to row by the pitch the lock reports, and unlocks it
 * again. VideoTearDown releases what set-up and the test left in those globals.
 */
#include "tests/support/video_setup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/game_hooks.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "runtime/device.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "runtime/window.h"

void VideoSetUp() {
    InstallGameHooks();
    PlatformInit(PlatformBackend::Headless);
    HeadlessReset();
    DeviceResetForTests();
    ReleaseAllTextures();
    // Wiped after the textures are released, so that no width or height from an earlier test is
    // left for SlotSnapshot, which sizes its result from these records.
    for (TextureSlotRecord& s : TextureSlots) std::memset(&s, 0, sizeof s);
    FadeRelease();
    ReleaseFrameBuffers();
    DestroyDrawSemaphore();
    CreateDrawSemaphore();
    DrawBusy = 0;
    DrawHoldOff = 0;
    FrameReady = 0;
    // The two indices must differ: the test queues into one side while the other is drawn.
    WriteIndex = 0;
    DrawIndex = 1;
    Windowed = 1;
    WindowActive = 1;
    DeviceRecoveryPending = 0;
    D3DObject = D3DDevice = 0;
    D3DInit();
    // Frames in tests are not paced.
    RenderLimiter.mode = 0;
    LogicLimiter.mode = 0;
    ClearAllCells();
    SpriteInit();
    FadeInit();
    FadeReset();
    ResetBuildSide(0);
    ResetBuildSide(1);
    HeadlessClearMessageBoxes();
}

void VideoTearDown() {
    FadeRelease();
    ReleaseAllTextures();
    ReleaseFrameBuffers();
    DeviceResetForTests();
    D3DObject = D3DDevice = 0;
    DestroyDrawSemaphore();
}

int VideoRenderBuilt() {
    SwapFrame();
    FrameReady = 0;
    return RenderScene();
}

uint32_t BackPixel(int x, int y) {
    int32_t pitch = 0;
    const uint8_t* p = DeviceLockSurface(DeviceGetBackBuffer(), nullptr, &pitch);
    // The top byte is set here, so a failed lock cannot be taken for a 0x00RRGGBB pixel.
    if (!p) return 0xDEADBEEF;
    uint32_t v;
    std::memcpy(&v, p + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
    DeviceUnlockSurface(DeviceGetBackBuffer());
    return v;
}

void FillTexture(TextureHandle t, const std::function<uint32_t(int, int)>& fn) {
    int32_t w = 0, h = 0, pitch = 0;
    DeviceTextureSize(t, &w, &h);
    uint8_t* p = DeviceLockTexture(t, nullptr, &pitch);
    if (!p) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = fn(x, y);
            std::memcpy(p + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, &v, 4);
        }
    DeviceUnlockTexture(t);
}

void FillSlot(int32_t slot, int32_t w, int32_t h, const std::function<uint32_t(int, int)>& fn) {
    ReleaseTexture(slot);
    CreateTextureSlot(slot, w, h);
    // The handle is read after CreateTextureSlot, since the release above ended the slot's old
    // texture.
    FillTexture(Textures[slot], fn);
}

bool WriteBackBufferBmp(const std::string& path) {
    constexpr int kW = kScreenW, kH = kScreenH;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // BMP rows must fill a multiple of four bytes. No padding is written, so the width must divide
    // by four: 800 pixels give 2400 bytes.
    const uint32_t row = kW * 3, size = 54 + row * kH;
    uint8_t h[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, kW);
    put32(22, kH);
    h[26] = 1;
    h[28] = 24;
    put32(34, row * kH);
    std::fwrite(h, 1, 54, f);
    std::vector<uint8_t> line(row);
    // A positive height in the header means the bottom row comes first.
    for (int y = kH - 1; y >= 0; --y) {
        for (int x = 0; x < kW; ++x) {
            uint32_t p = BackPixel(x, y);
            line[x * 3] = p & 0xFF;
            line[x * 3 + 1] = (p >> 8) & 0xFF;
            line[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        std::fwrite(line.data(), 1, row, f);
    }
    std::fclose(f);
    return true;
}

std::vector<uint32_t> SlotSnapshot(int32_t slot) {
    const int32_t w = TextureSlots[slot].width, h = TextureSlots[slot].height;
    std::vector<uint32_t> all(static_cast<size_t>(w) * h, 0xDEADBEEF);
    int32_t pitch = 0;
    // An empty slot skips the lock, and the filler value set above is returned.
    const uint8_t* p = Textures[slot] ? DeviceLockTexture(Textures[slot], nullptr, &pitch) : nullptr;
    if (!p) return all;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&all[static_cast<size_t>(y) * w], p + static_cast<size_t>(y) * pitch, 4u * static_cast<size_t>(w));
    DeviceUnlockTexture(Textures[slot]);
    return all;
}
