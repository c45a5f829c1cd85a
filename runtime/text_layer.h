// Text layers and the glyph rasteriser: 16 lines of Shift-JIS text, each
// rasterised every frame into its own image and drawn as one textured quad at
// its draw slot.
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/glyph.h"

struct Vertex;

constexpr int kTextLayerCount = 16;
constexpr int kTextImageWidth = 1024;
constexpr int kTextImageHeight = 32;
constexpr int kTextLayerTextBytes = 128;

struct TextLayer {
    uint8_t active;    // 1 once SetTextLayer or SetTextLayerEx filled it
    uint8_t visible;   // 1 to draw
    int32_t drawSlot;  // 0 to 1058
    int16_t x, y;      // anchor in client pixels
    int16_t fontSize;  // 24: the 24-pixel font, else the 12-pixel one
    int32_t mode;      // anchoring and scaling of the quad, 0 to 8
    double scaleX, scaleY;
    int16_t alpha, red, green, blue;  // low 8 bits used; alpha only while fading
    char text[kTextLayerTextBytes];
    int32_t alphaFadeActive;
    int32_t alphaFadeCount;
    int32_t alphaFadeFrames;
    int16_t alphaFadeTarget;
    int16_t alphaFadeStart;
    int16_t cornerAlpha[4];  // top-left, top-right, bottom-right, bottom-left
    int32_t textureIndex;    // into TextLayerTextures
    // One side per frame buffer (WriteIndex / DrawIndex): the line as
    // A4R4G4B4 texels, and the extent measured when it was drawn.
    uint16_t image[2][kTextImageWidth * kTextImageHeight];
    int32_t textWidth[2], textHeight[2];
    // 1 when the frame built on that side rasterised this layer, so the draw
    // thread uploads what that frame draws without reading the live
    // active/visible flags the main thread writes.
    int32_t rendered[2];
    // What image[i] holds: equal numbers are equal lines, so the draw thread
    // copies a line into the texture only when it is not the one there.
    uint32_t imageSerial[2];
};

extern TextLayer TextLayers[kTextLayerCount];
extern TextureHandle TextLayerTextures[kTextLayerCount];
extern TextureFormat TextTextureFormat;
// The two fonts: 0 the 24-pixel font, 1 the 12-pixel font.
extern GlyphFont TextFonts[2];

// The texel of each grey level 0 to 16: 16 is opaque white, the others black
// with that alpha.
extern const uint16_t kGlyphLevelTexel[17];

// Fonts, glyph buffer and the 16 textures; shows a message box and returns 0
// on failure (start-up carries on).
int TextFontInit();
void ResetAllTextLayers();
void ResetTextLayer(int32_t layer);
void SetTextLayer(int32_t layer, int32_t drawSlot, int32_t fontSize, int32_t x, int32_t y, int32_t alpha,
                  int32_t red, int32_t green, int32_t blue, const char* text);
void SetTextLayerEx(int32_t layer, int32_t drawSlot, int32_t fontSize, int32_t mode, int32_t x, int32_t y,
                    double scaleX, double scaleY, int32_t alpha, int32_t red, int32_t green, int32_t blue,
                    const char* text);
// Main thread, once a frame: RenderTextLayer for every active, visible layer.
void TextUpdateAll();
// Rasterises the layer into its image on the write side, advances its fade
// and queues its quad.
void RenderTextLayer(int32_t layer);
// The glyph of a Shift-JIS code in the given font into GlyphBuffer; returns
// the bitmap's size in bytes (0 for a blank) or kGlyphError.
uint32_t GetGlyphBitmap(GlyphFont font, uint32_t code, GlyphMetrics* metrics);
// Releases the text-layer textures, fonts and glyph buffer.
void ReleaseTextResources();
// Draw thread, inside the frame's scene: the drawn side's images into the
// layers' textures.
void UploadTextLayers();
void UploadTextLayer(int32_t layer);
// An alpha fade of a layer (the alpha fades route 1042 + layer here):
// from its alpha to target over frames.
void StartTextLayerAlphaFade(int32_t layer, int32_t frames, int32_t target);

// Pieces of RenderTextLayer.  The quad of a layer whose image is `width` x
// `height` texels (TL, TR, BR, BL; colours left 0).
void BuildTextLayerQuad(const TextLayer& layer, int32_t width, int32_t height, Vertex quad[4]);
// One frame of the layer's alpha fade; returns 1 if a fade ran this frame.
int AdvanceTextLayerFade(TextLayer& layer);
