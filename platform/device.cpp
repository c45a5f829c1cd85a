// Textures in ordinary memory: they survive a device reset, and loaders may
// fill one while another is drawn.
#include "platform/device.h"

#include <mutex>
#include <vector>

namespace {

struct TextureStore {
    bool live = false;
    int32_t width = 0, height = 0;
    TextureFormat format = TextureFormat::A8R8G8B8;
    std::vector<uint8_t> texels;
};

std::mutex g_lock;
std::vector<TextureStore> g_textures(1);  // index 0 is "no texture"

int BytesPerTexel(TextureFormat f) { return f == TextureFormat::A8R8G8B8 ? 4 : 2; }

TextureStore* Find(TextureHandle t) {
    if (t <= 0 || t >= static_cast<TextureHandle>(g_textures.size())) return nullptr;
    TextureStore* s = &g_textures[static_cast<size_t>(t)];
    return s->live ? s : nullptr;
}

}  // namespace

TextureHandle DeviceCreateTexture(int32_t width, int32_t height, TextureFormat format) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    size_t index = 1;
    while (index < g_textures.size() && g_textures[index].live) ++index;
    if (index == g_textures.size()) g_textures.emplace_back();
    TextureStore& s = g_textures[index];
    s.live = true;
    s.width = width;
    s.height = height;
    s.format = format;
    s.texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerTexel(format), 0);
    return static_cast<TextureHandle>(index);
}

void DeviceReleaseTexture(TextureHandle texture) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (TextureStore* s = Find(texture)) {
        s->live = false;
        s->texels.clear();
        s->texels.shrink_to_fit();
    }
}

int DeviceTextureSize(TextureHandle texture, int32_t* width, int32_t* height) {
    std::lock_guard<std::mutex> guard(g_lock);
    TextureStore* s = Find(texture);
    if (!s) return 0;
    *width = s->width;
    *height = s->height;
    return 1;
}

uint8_t* DeviceLockTexture(TextureHandle texture, const TextureRect* rect, int32_t* pitch) {
    std::lock_guard<std::mutex> guard(g_lock);
    TextureStore* s = Find(texture);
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
    *pitch = s->width * bpp;
    return s->texels.data() + static_cast<size_t>(top) * static_cast<size_t>(*pitch) + static_cast<size_t>(left) * bpp;
}

void DeviceUnlockTexture(TextureHandle) {}
