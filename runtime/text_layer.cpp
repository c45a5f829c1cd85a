// Text layers: every frame each active, visible layer is rasterised from the
// glyph layer into the image of the side the main thread builds (unless that
// side already holds the same line), and the draw thread uploads the other
// side's image into the layer's texture.
#include "runtime/text_layer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "runtime/device_loss.h"
#include "runtime/draw_thread.h"
#include "runtime/sprite.h"

TextLayer TextLayers[kTextLayerCount];
TextureHandle TextLayerTextures[kTextLayerCount];
TextureFormat TextTextureFormat = TextureFormat::A4R4G4B4;
GlyphFont TextFonts[2];

const uint16_t kGlyphLevelTexel[17] = {
    0x0000, 0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000, 0x8000,
    0x9000, 0xA000, 0xB000, 0xC000, 0xD000, 0xE000, 0xF000, 0xFFFF,
};

namespace {

constexpr uint32_t kFirstGlyphBufferSize = 576;

// The line the draw thread last copied into each layer's texture.  A line
// that has not changed is not copied again, so the device sees an untouched
// texture and an idle frame costs nothing to compose.
struct UploadedLine {
    TextureHandle texture;
    uint32_t serial;
};
UploadedLine g_uploaded[kTextLayerCount];

void ForgetUploads() {
    for (UploadedLine& u : g_uploaded) u = UploadedLine{};
}
std::vector<uint8_t> GlyphBuffer;  // grows to the largest glyph, never shrinks

// What each layer's image on each side was last rasterised from.  The image
// depends only on the text and the font (colour and alpha go in the quad), so
// a line that did not change is not cleared and rasterised again.
struct RasterKey {
    bool valid;
    bool empty;        // measured empty: no image, no quad
    GlyphFont font;
    uint32_t fonts;    // the font generation (fonts are made again on a mode change)
    uint32_t shapes;   // GlyphShapesVersion when rasterised
    char text[kTextLayerTextBytes];
};
RasterKey g_rasterKey[kTextLayerCount][2];
uint32_t g_fontGeneration = 0;
uint32_t g_lastSerial = 0;  // main thread: the number of the last new line

bool SameLine(const RasterKey& a, const RasterKey& b) {
    return a.valid && b.valid && a.font == b.font && a.fonts == b.fonts && a.shapes == b.shapes &&
           std::memcmp(a.text, b.text, kTextLayerTextBytes) == 0;
}

void QueueTextLayerQuad(TextLayer& l, int32_t w);

void ForgetRasters() {
    for (auto& layer : g_rasterKey)
        for (RasterKey& k : layer) k.valid = false;
}

const char kCaption[] = "TextFontInit";
const char kTextureFailed[] = "\x83" "e\x83N\x83X\x83`\x83\x83\x8D\xEC\x90\xAC\x8E\xB8\x94s";  // テクスチャ作成失敗
const char kNoFont[] =
    "\x83t\x83H\x83\x93\x83g(IPAGothic)\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // フォント(IPAGothic)が見つかりません

uint32_t VertexColour(int32_t a, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(a & 0xFF) << 24 | static_cast<uint32_t>(r & 0xFF) << 16 |
           static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF);
}

void CopyLayerText(TextLayer& l, const char* text) {
    size_t n = text ? strnlen(text, kTextLayerTextBytes - 1) : 0;
    if (n > 0) std::memmove(l.text, text, n);  // the typewriter may pass the layer's own text
    std::memset(l.text + n, 0, kTextLayerTextBytes - n);
}

// Rows of each layer's image on each side that a glyph may have written
// since it was last cleared: only they are cleared again, so rows no glyph
// reaches (under a 24-pixel line, most of a 12-pixel one) are never touched.
int32_t g_inkRows[kTextLayerCount][2];

// Copies a glyph bitmap (rows of `pitch` bytes) with its top-left texel at
// (left, top), dropping what falls outside the image; returns the row below
// the last one written.
int32_t PlaceGlyph(uint16_t* image, const uint8_t* bitmap, uint32_t pitch, const GlyphMetrics& m, int32_t left,
                   int32_t top) {
    int32_t x0 = std::max(0, -left), x1 = std::min(m.blackBoxX, kTextImageWidth - left);
    int32_t y0 = std::max(0, -top), y1 = std::min(m.blackBoxY, kTextImageHeight - top);
    if (x0 >= x1 || y0 >= y1) return 0;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* src = bitmap + static_cast<size_t>(y) * pitch;
        uint16_t* dst = image + static_cast<size_t>(top + y) * kTextImageWidth + left;
        for (int32_t x = x0; x < x1; ++x) dst[x] = kGlyphLevelTexel[std::min<uint8_t>(src[x], 16)];
    }
    return top + y1;
}

void RestoreTextForReset() { TextFontInit(); }

}  // namespace

int TextFontInit() {
    RegisterDeviceLossHandler(DeviceLossStage::Text, {ReleaseTextResources, RestoreTextForReset});
    // Our device always takes A4R4G4B4 textures, so no format has to be
    // probed and the "no mode" failure cannot arise.
    TextTextureFormat = TextureFormat::A4R4G4B4;
    GlyphBuffer.assign(kFirstGlyphBufferSize, 0);

    int ok = 1;
    for (GlyphFont& f : TextFonts) {
        GlyphReleaseFont(f);
        f = 0;
    }
    TextFonts[0] = GlyphCreateFont(24);
    TextFonts[1] = GlyphCreateFont(12);
    if (!TextFonts[0] || !TextFonts[1]) {
        // Without a face every layer measures empty and draws nothing.
        ShowMessageBox(kNoFont, kCaption);
        ok = 0;
    }

    ForgetUploads();
    ForgetRasters();
    ++g_fontGeneration;
    for (TextureHandle& t : TextLayerTextures) {
        if (t) DeviceReleaseTexture(t);
        t = DeviceCreateTexture(kTextImageWidth, kTextImageHeight, TextTextureFormat);
        if (!t) {
            ShowMessageBox(kTextureFailed, kCaption);
            return 0;
        }
    }
    return ok;
}

void ResetAllTextLayers() {
    for (int32_t i = 0; i < kTextLayerCount; ++i) ResetTextLayer(i);
}

void ResetTextLayer(int32_t layer) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    TextLayer& l = TextLayers[layer];
    // The images, extents and rendered marks are left alone: the draw thread
    // may be reading the drawn side, and the write side is cleared by every
    // rasterisation.
    l.active = 0;
    l.visible = 0;
    l.drawSlot = 0;
    l.x = l.y = 0;
    l.fontSize = 0;
    l.mode = 0;
    l.scaleX = l.scaleY = 1.0;
    l.alpha = 255;
    l.red = l.green = l.blue = 0;
    std::memset(l.text, 0, sizeof l.text);
    l.alphaFadeActive = 0;
    l.alphaFadeCount = 0;
    l.alphaFadeFrames = 0;
    l.alphaFadeTarget = 255;
    l.alphaFadeStart = 0;
    for (int16_t& c : l.cornerAlpha) c = 255;
    l.textureIndex = 0;
}

void SetTextLayerEx(int32_t layer, int32_t drawSlot, int32_t fontSize, int32_t mode, int32_t x, int32_t y,
                    double scaleX, double scaleY, int32_t alpha, int32_t red, int32_t green, int32_t blue,
                    const char* text) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    TextLayer& l = TextLayers[layer];
    CopyLayerText(l, text);
    l.active = 1;
    l.visible = 1;
    l.drawSlot = drawSlot;
    l.x = static_cast<int16_t>(x);
    l.y = static_cast<int16_t>(y);
    l.fontSize = static_cast<int16_t>(fontSize);
    l.alpha = static_cast<int16_t>(alpha);
    l.red = static_cast<int16_t>(red);
    l.green = static_cast<int16_t>(green);
    l.blue = static_cast<int16_t>(blue);
    l.mode = mode;
    l.scaleX = scaleX;
    l.scaleY = scaleY;
    l.textureIndex = layer;
}

void SetTextLayer(int32_t layer, int32_t drawSlot, int32_t fontSize, int32_t x, int32_t y, int32_t alpha,
                  int32_t red, int32_t green, int32_t blue, const char* text) {
    SetTextLayerEx(layer, drawSlot, fontSize, 0, x, y, 1.0, 1.0, alpha, red, green, blue, text);
}

void StartTextLayerAlphaFade(int32_t layer, int32_t frames, int32_t target) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    TextLayer& l = TextLayers[layer];
    l.alphaFadeActive = 1;
    l.alphaFadeCount = 0;
    l.alphaFadeFrames = frames;
    l.alphaFadeStart = l.alpha;
    l.alphaFadeTarget = static_cast<int16_t>(target);
}

void TextUpdateAll() {
    int32_t w = WriteIndex.load();
    for (int32_t i = 0; i < kTextLayerCount; ++i) {
        if (TextLayers[i].active && TextLayers[i].visible)
            RenderTextLayer(i);
        else
            TextLayers[i].rendered[w] = 0;
    }
}

uint32_t GetGlyphBitmap(GlyphFont font, uint32_t code, GlyphMetrics* metrics) {
    uint32_t size = GlyphOutline(font, code, metrics, nullptr, 0);
    if (size == kGlyphError || size == 0) return size;
    if (GlyphBuffer.size() < size) GlyphBuffer.resize(size);
    return GlyphOutline(font, code, metrics, GlyphBuffer.data(), static_cast<uint32_t>(GlyphBuffer.size()));
}

int AdvanceTextLayerFade(TextLayer& l) {
    if (l.alphaFadeActive != 1) return 0;
    ++l.alphaFadeCount;
    if (l.alphaFadeCount < l.alphaFadeFrames) {
        int64_t step = static_cast<int64_t>(l.alphaFadeCount) * 255 / l.alphaFadeFrames;
        l.alpha = static_cast<int16_t>(l.alphaFadeStart + step * (l.alphaFadeTarget - l.alphaFadeStart) / 255);
    } else {
        l.alphaFadeActive = 0;
        l.alpha = l.alphaFadeTarget;
        for (int16_t& c : l.cornerAlpha) c = l.alphaFadeTarget;
    }
    return 1;
}

void BuildTextLayerQuad(const TextLayer& l, int32_t width, int32_t height, Vertex quad[4]) {
    double w = width, h = height;
    double sx = l.scaleX, sy = l.scaleY;
    // Anchor: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    int anchor = 0;
    switch (l.mode) {
        case 1: w *= sx; break;
        case 2: w *= sx; h *= sy; break;
        case 3: h *= sy; break;
        case 4: anchor = 1; w *= sx; h *= sy; break;
        case 5: anchor = 1; w *= sx; break;
        case 6: anchor = 2; w *= sx; h *= sy; break;
        case 7: anchor = 3; h *= sy; break;
        case 8: anchor = 3; w *= sx; h *= sy; break;
        default: break;  // 0, and any mode never meant to be passed
    }
    double left = l.x, top = l.y;
    if (anchor == 1 || anchor == 2) left -= w;
    if (anchor == 2 || anchor == 3) top -= h;
    left -= 0.5;
    top -= 0.5;
    float u = static_cast<float>(width / 1024.0);
    float v = static_cast<float>(l.fontSize / 32.0);
    const double xs[4] = {left, left + w, left + w, left};
    const double ys[4] = {top, top, top + h, top + h};
    const float us[4] = {0.0f, u, u, 0.0f};
    const float vs[4] = {0.0f, 0.0f, v, v};
    for (int i = 0; i < 4; ++i)
        quad[i] = Vertex{static_cast<float>(xs[i]), static_cast<float>(ys[i]), 1.0f, 1.0f, 0u, us[i], vs[i]};
}

void RenderTextLayer(int32_t layer) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    TextLayer& l = TextLayers[layer];
    int32_t w = WriteIndex.load();
    GlyphFont font = l.fontSize == 24 ? TextFonts[0] : TextFonts[1];
    RasterKey& key = g_rasterKey[layer][w];
    if (key.valid && key.font == font && key.fonts == g_fontGeneration && key.shapes == GlyphShapesVersion() &&
        std::memcmp(key.text, l.text, kTextLayerTextBytes) == 0) {
        // The side already holds this line: only the quad is queued again.
        l.rendered[w] = key.empty ? 0 : 1;
        if (key.empty) return;
        QueueTextLayerQuad(l, w);
        return;
    }
    uint16_t* image = l.image[w];
    int32_t& inked = g_inkRows[layer][w];
    std::memset(image, 0, static_cast<size_t>(std::clamp(inked, 0, kTextImageHeight)) * kTextImageWidth * sizeof *image);
    inked = 0;
    l.rendered[w] = 0;
    key.valid = true;
    key.empty = true;
    key.font = font;
    key.fonts = g_fontGeneration;
    key.shapes = GlyphShapesVersion();
    std::memcpy(key.text, l.text, kTextLayerTextBytes);
    // The other side may hold this very line (a line that stays two frames):
    // the same line keeps its number, and is not copied into the texture twice.
    const RasterKey& other = g_rasterKey[layer][1 - w];
    l.imageSerial[w] = SameLine(key, other) ? l.imageSerial[1 - w] : ++g_lastSerial;
    if (l.imageSerial[w] == 0) l.imageSerial[w] = ++g_lastSerial;  // 0 is "nothing uploaded"

    int32_t ascent = GlyphFontAscent(font);
    int32_t length = static_cast<int32_t>(strnlen(l.text, kTextLayerTextBytes));
    int32_t extentW = 0, extentH = 0;
    GlyphTextExtent(font, l.text, length, &extentW, &extentH);
    if (extentW == 0 || extentH == 0) return;  // empty: no glyph, no fade step, no quad
    // The image holds no more than 1024 x 32; the quad shows what it holds.
    l.textWidth[w] = std::min(extentW, kTextImageWidth);
    l.textHeight[w] = std::min(extentH, kTextImageHeight);
    l.rendered[w] = 1;
    key.empty = false;

    const auto* s = reinterpret_cast<const uint8_t*>(l.text);
    int32_t pen = 0;
    for (int32_t i = 0; i < length && s[i] != 0;) {
        uint32_t code = s[i];
        if (SjisIsLeadByte(s[i])) {
            if (i + 1 >= length || s[i + 1] == 0) break;  // a lone lead byte ends the text
            code = code << 8 | s[i + 1];
            i += 2;
        } else {
            i += 1;
        }
        GlyphMetrics m;
        uint32_t size = GetGlyphBitmap(font, code, &m);
        if (size != kGlyphError && size > 0) {
            uint32_t pitch = (static_cast<uint32_t>(m.blackBoxX) + 3u) & ~3u;
            inked = std::max(inked, PlaceGlyph(image, GlyphBuffer.data(), pitch, m, pen + m.originX, ascent - m.originY));
        }
        pen += m.cellIncX;  // a blank copies nothing and still advances
    }
    QueueTextLayerQuad(l, w);
}

namespace {

// The layer's quad over its image on side w, with this frame's fade step.
void QueueTextLayerQuad(TextLayer& l, int32_t w) {
    Vertex quad[4];
    BuildTextLayerQuad(l, l.textWidth[w], l.textHeight[w], quad);
    int faded = AdvanceTextLayerFade(l);
    for (int i = 0; i < 4; ++i) {
        int32_t a = faded ? l.alpha : l.cornerAlpha[i];
        quad[i].diffuse = VertexColour(a, l.red, l.green, l.blue);
    }
    Vertex* p = GetVertexWritePtr();
    if (!p) return;  // no frame buffers (the device is down)
    std::memcpy(p, quad, sizeof quad);
    AddPrimitive(1, 6, l.textureIndex, p, 2, l.drawSlot, 0, 0);
    SetVertexWritePtr(p + 4);
}

}  // namespace

void UploadTextLayer(int32_t layer) {
    if (layer < 0 || layer >= kTextLayerCount) return;
    TextLayer& l = TextLayers[layer];
    TextureHandle t = TextLayerTextures[layer];
    if (!t) return;
    int32_t d = DrawIndex.load();
    int32_t width = std::clamp(l.textWidth[d], 0, kTextImageWidth);
    int32_t height = std::clamp(l.textHeight[d], 0, kTextImageHeight);
    const uint16_t* image = l.image[d];
    UploadedLine& u = g_uploaded[layer];
    const uint32_t serial = l.imageSerial[d];
    if (u.texture == t && u.serial == serial && serial != 0) return;
    int32_t pitch = 0;
    uint8_t* texels = DeviceLockTexture(t, nullptr, &pitch);
    if (!texels) {
        DeviceUnlockTexture(t);
        SleepMs(0);
        texels = DeviceLockTexture(t, nullptr, &pitch);
        if (!texels) return;  // the texture keeps last frame's line
    }
    if (pitch < width * 2) {  // not the 16-bit texels the line is made of
        DeviceUnlockTexture(t);
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* row = image + static_cast<size_t>(y) * kTextImageWidth;
        std::memcpy(texels + static_cast<size_t>(y) * static_cast<size_t>(pitch), row, static_cast<size_t>(width) * 2);
    }
    DeviceUnlockTexture(t);
    u.texture = t;
    u.serial = serial;
}

void UploadTextLayers() {
    int32_t d = DrawIndex.load();
    for (int32_t i = 0; i < kTextLayerCount; ++i)
        if (TextLayers[i].rendered[d]) UploadTextLayer(i);
}

void ReleaseTextResources() {
    ForgetUploads();
    ForgetRasters();
    for (TextureHandle& t : TextLayerTextures) {
        if (t) DeviceReleaseTexture(t);
        t = 0;
    }
    for (GlyphFont& f : TextFonts) {
        GlyphReleaseFont(f);
        f = 0;
    }
    GlyphBuffer.clear();
    GlyphBuffer.shrink_to_fit();
}
