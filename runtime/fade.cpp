// The screen fade: one coloured quad over the picture, moving to a target
// colour over a number of frames, optionally wiping in from an edge with one
// edge drawn more opaque.  Also the start of the sprites' and text layers'
// own alpha fades.
#include "runtime/fade.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "runtime/device_loss.h"
#include "runtime/maths.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"

// Draws the full-screen fade as one quad whose colour and edges depend on how far a frame count
// has run, and starts the alpha fades of sprites and text layers. FadeState holds the whole fade:
// StartFade records start, target and length, and each FadeUpdate moves it on by one frame and
// queues the quad. The FadeIn and FadeOut helpers call StartFade twice, first to set the opening
// colour and then to start the movement. FadeInit makes the texture and also serves as its own
// restore handler after a device reset.
FadeStateRecord FadeState;
TextureHandle FadeTexture = 0;

namespace {

constexpr const char kCreateFailed[] =
    "\x83T\x81[\x83t\x83" "F\x83X\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // サーフェス作成失敗

// Drops the fraction and keeps the low eight bits, so 127.5 packs as 127. The range is held by
// SetFadeColor's clamp, not here: 256 would wrap to 0.
uint32_t Channel(double v) { return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF; }

// Only records the fade. A sprite starts from its present alpha, so a new fade begun halfway
// through another carries on without a jump.
void StartAlphaFade(int32_t frames, int32_t index, int16_t target) {
    if (index < 0 || index > 1057) return;
    if (index < kSpriteCount) {
        SpriteRecord& s = Sprites[index];
        if (!s.active) return;
        s.alphaFadeActive = 1;
        s.alphaFadeFrames = frames;
        s.alphaFadeTarget = target;
        s.alphaFadeStart = s.alpha;
        s.alphaFadeCount = 0;
        return;
    }
    // A layer that was reset is not shown: a fade started on it would wait
    // there and, once the layer is filled again, end at its target and leave
    // the new text at that alpha.
    int32_t layer = index - kSpriteCount;
    if (layer >= kTextLayerCount || !TextLayers[layer].active) return;
    StartTextLayerAlphaFade(layer, frames, target);
}

}  // namespace

void FadeInit() {
    // After a reset this function runs again as the restore handler; registering again merely
    // replaces the same pair.
    RegisterDeviceLossHandler(DeviceLossStage::Fade, {FadeRelease, FadeInit});
    // Frees a texture left from an earlier call, which would otherwise leak when the handle is
    // overwritten.
    FadeRelease();
    FadeTexture = DeviceCreateTexture(32, 32, TextureFormat::A8R8G8B8);
    if (!FadeTexture) {
        ShowMessageBox(kCreateFailed, "FadeInit");
        return;
    }
    TextureRect all{0, 0, 32, 32};
    int32_t pitch = 0;
    uint8_t* p = DeviceLockTexture(FadeTexture, &all, &pitch);
    if (!p) return;
    // Filled row by row because the pitch may be larger than the 128 bytes of pixels in a row.
    for (int y = 0; y < 32; ++y) std::memset(p + static_cast<size_t>(y) * static_cast<size_t>(pitch), 0xFF, 32 * 4);
    DeviceUnlockTexture(FadeTexture);
}

void FadeRelease() {
    if (FadeTexture) DeviceReleaseTexture(FadeTexture);
    // The zeroed handle makes a second release harmless.
    FadeTexture = 0;
}

void FadeReset() {
    FadeState.drawSlot = 1057;
    FadeState.visible = 0;
    FadeState.busy = 0;
    FadeState.count = 0;
    FadeState.frames = 0;
    FadeState.currentA = FadeState.currentR = FadeState.currentG = FadeState.currentB = 0;
    FadeState.gradient = 0;
    FadeState.wipe = 0;
}

void SetFadeColor(double alpha, double red, double green, double blue) {
    auto clamp = [](double v) { return v > 255 ? 255.0 : v < 0 ? 0.0 : v; };
    FadeState.currentA = clamp(alpha);
    FadeState.currentR = clamp(red);
    FadeState.currentG = clamp(green);
    FadeState.currentB = clamp(blue);
}

void StartFade(int32_t frames, int32_t gradient, int32_t wipe, double alpha, double red, double green, double blue) {
    FadeStateRecord& f = FadeState;
    f.gradient = gradient;
    f.wipe = wipe;
    f.targetA = alpha;
    f.targetR = red;
    f.targetG = green;
    f.targetB = blue;
    f.startA = f.currentA;
    f.startR = f.currentR;
    f.startG = f.currentG;
    f.startB = f.currentB;
    f.visible = 1;
    f.busy = 1;
    f.frames = frames;
    f.count = 0;
    // With no frames to run, the colour applies at once. A non-zero alpha leaves the quad showing;
    // zero hides it.
    if (frames < 1) {
        SetFadeColor(alpha, red, green, blue);
        f.busy = 0;
        if (alpha == 0) f.visible = 0;
    }
}

void FadeOutBlack(int32_t frames, int32_t gradient, int32_t wipe) {
    // The zero-length call sets the current colour, which the next call copies as its start.
    StartFade(0, gradient, wipe, 0, 0, 0, 0);
    StartFade(frames, gradient, wipe, 255, 0, 0, 0);
}

void FadeInBlack(int32_t frames, int32_t gradient, int32_t wipe) {
    StartFade(0, gradient, wipe, 255, 0, 0, 0);
    StartFade(frames, gradient, wipe, 0, 0, 0, 0);
}

void FadeOutWhite(int32_t frames, int32_t gradient, int32_t wipe) {
    StartFade(0, gradient, wipe, 0, 255, 255, 255);
    StartFade(frames, gradient, wipe, 255, 255, 255, 255);
}

void FadeInWhite(int32_t frames, int32_t gradient, int32_t wipe) {
    StartFade(0, gradient, wipe, 255, 255, 255, 255);
    StartFade(frames, gradient, wipe, 0, 255, 255, 255);
}

void FadeUpdate() {
    FadeStateRecord& f = FadeState;
    if (!f.visible) return;
    if (f.busy) {
        f.count += 1;
        // Busy ends one update after the target is reached: with 30 frames, update 30 sets the
        // target colour and update 31 clears busy. Testing the current alpha therefore sees the
        // final value.
        if (f.count > f.frames) {
            f.busy = 0;
            f.count = f.frames;
            if (f.currentA == 0) f.visible = 0;
        }
    }
    // A finished fade that is still visible takes the other branch each frame, holding its target
    // colour.
    if (f.count < f.frames) {
        double t = f.count * 255.0 / f.frames;
        SetFadeColor(f.startA + (f.targetA - f.startA) * t / 255, f.startR + (f.targetR - f.startR) * t / 255,
                     f.startG + (f.targetG - f.startG) * t / 255, f.startB + (f.targetB - f.startB) * t / 255);
    } else {
        SetFadeColor(f.targetA, f.targetR, f.targetG, f.targetB);
    }

    double left = 0, top = 0, right = 799.5, bottom = 599.5;
    switch (f.wipe) {
        case 1: top = Lerp(599.5, 0, f.count, f.frames); break;
        case 2: bottom = Lerp(0, 599.5, f.count, f.frames); break;
        case 3: left = Lerp(799.5, 0, f.count, f.frames); break;
        case 4: right = Lerp(50, 799.5, f.count, f.frames); break;
        default: break;
    }

    uint32_t rgb = Channel(f.currentR) << 16 | Channel(f.currentG) << 8 | Channel(f.currentB);
    uint32_t normal = Channel(f.currentA) << 24 | rgb;
    // Capped before the shift: alpha 100 gives 150, but 200 gives 300, whose top bit would be
    // lost, leaving 44.
    uint32_t strong = static_cast<uint32_t>(std::min(static_cast<int32_t>(f.currentA * 1.5), 255)) << 24 | rgb;
    // TL, TR, BR, BL.
    uint32_t color[4] = {normal, normal, normal, normal};
    if (f.busy) {
        switch (f.gradient) {
            case 1: color[2] = color[3] = strong; break;
            case 2: color[0] = color[1] = strong; break;
            case 3: color[1] = color[2] = strong; break;
            case 4: color[0] = color[3] = strong; break;
            default: break;
        }
    }
    const double xs[4] = {left, right, right, left};
    const double ys[4] = {top, top, bottom, bottom};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    Vertex* p = GetVertexWritePtr();
    for (int i = 0; i < 4; ++i) {
        p[i].x = static_cast<float>(xs[i]);
        p[i].y = static_cast<float>(ys[i]);
        p[i].z = 1.0f;
        p[i].rhw = 1.0f;
        p[i].diffuse = color[i];
        p[i].u = us[i];
        p[i].v = vs[i];
    }
    AddPrimitive(2, 6, 0, p, 2, f.drawSlot, 0, 0);
    // Moves past the four vertices so that the next writer does not overwrite them.
    SetVertexWritePtr(p + 4);
}

void StartAlphaFadeIn(int32_t frames, int32_t index) { StartAlphaFade(frames, index, 255); }
void StartAlphaFadeOut(int32_t frames, int32_t index) { StartAlphaFade(frames, index, 0); }
