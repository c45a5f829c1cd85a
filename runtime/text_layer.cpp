#include "runtime/text_layer.h"

int TextFontInit() { return 1; }
void ResetAllTextLayers() {}
void ResetTextLayer(int32_t) {}
void SetTextLayer(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*) {}
void TextUpdateAll() {}
void ReleaseTextResources() {}
