#include "runtime/text_layer.h"

TextureHandle TextLayerTextures[kTextLayerCount];

int TextFontInit() { return 1; }
void ResetAllTextLayers() {}
void ResetTextLayer(int32_t) {}
void SetTextLayer(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*) {}
void TextUpdateAll() {}
void ReleaseTextResources() {}
void UploadTextLayers() {}
void StartTextLayerAlphaFade(int32_t, int32_t, int32_t) {}
