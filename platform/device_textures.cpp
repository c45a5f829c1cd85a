// The software device's memory: textures and vertex buffers in ordinary
// memory, in fixed tables under one lock.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/device.h"
#include "platform/device_internal.h"

namespace device_internal {
namespace {

// --- tables ----------------------------------------------------------------------------------
constexpr int kMaxTextures = 256;
// Slot 0 is never handed out, so seven vertex buffers can be live at once.
constexpr int kMaxVertexBuffers = 8;

// Texel storage mapped straight from the system: pages of a texture cost no
// memory until they are written, and most slots are filled only in part.
// (An allocator may hand out recycled memory it has to clear, which would
// make every page of a new texture resident.)
struct TexelBuffer {
    uint8_t* bytes = nullptr;
    size_t count = 0;
    TexelBuffer() = default;
    // The buffer owns its storage; a copy would release the same pages a second time.
    TexelBuffer(const TexelBuffer&) = delete;
    TexelBuffer& operator=(const TexelBuffer&) = delete;
    ~TexelBuffer() { Release(); }
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer watches heap blocks, not mappings: a read past a
    // texture's end is caught there.
    bool Zeroed(size_t n) {
        Release();
        bytes = static_cast<uint8_t*>(std::calloc(n, 1));
        count = bytes ? n : 0;
        return bytes != nullptr;
    }
    void Release() {
        std::free(bytes);
        bytes = nullptr;
        count = 0;
    }
#else
    bool Zeroed(size_t n) {
        // The old storage goes first, so a failed request leaves the buffer empty. Anonymous pages
        // read as zero, which is why nothing is cleared here.
        Release();
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        bytes = static_cast<uint8_t*>(p);
        count = n;
        return true;
    }
    void Release() {
        // The length must be the one given to mmap, so count is reset only afterwards. The null
        // test makes a repeated release do nothing.
        if (bytes) munmap(bytes, count);
        bytes = nullptr;
        count = 0;
    }
#endif
    uint8_t* data() const { return bytes; }
    size_t size() const { return count; }
};

struct TextureStore {
    bool live = false;
    int32_t width = 0, height = 0;
    TextureFormat format = TextureFormat::A8R8G8B8;
    uint64_t version = 0;  // changes whenever the texels may have changed
    TexelBuffer texels;
    // Versions start at 1, so 0 means the test has not been made for this texture.
    uint64_t uniformVersion = 0;  // the version the uniform test below was made for
    bool uniform = false;
    uint32_t uniformArgb = 0;
};

std::array<TextureStore, kMaxTextures> g_textures;  // index 0 is "no texture"
std::array<VertexBufferStore, kMaxVertexBuffers> g_vertexBuffers;
uint64_t g_versionCounter = 0;  // under g_lock; never repeats, so a new texture never matches an old one

int BytesPerTexel(TextureFormat f) { return f == TextureFormat::A8R8G8B8 ? 4 : 2; }

// Call with g_lock held. Slots are reused, so a handle kept after its release can find a newer
// texture.
TextureStore* FindTexture(TextureHandle t) {
    if (t <= 0 || t >= kMaxTextures) return nullptr;
    TextureStore* s = &g_textures[static_cast<size_t>(t)];
    return s->live ? s : nullptr;
}

}  // namespace

std::mutex g_lock;

VertexBufferStore* FindVertexBuffer(VertexBufferHandle b) {
    if (b <= 0 || b >= kMaxVertexBuffers) return nullptr;
    VertexBufferStore* s = &g_vertexBuffers[static_cast<size_t>(b)];
    return s->live ? s : nullptr;
}

// Under g_lock: what composition needs to know of a texture now.
bool ViewTexture(TextureHandle h, TexView* out, uint64_t* version) {
    // No texture still counts as drawable: the default view is opaque white, and version 0 is
    // never given to a real texture.
    if (h == 0) {
        *out = TexView{};
        *version = 0;
        return true;
    }
    TextureStore* s = FindTexture(h);
    if (!s) return false;
    // The scan runs at most once per version and stops at the first texel that differs, so an
    // unchanged texture costs nothing more in later frames.
    if (s->uniformVersion != s->version) {
        s->uniformVersion = s->version;
        int32_t count = s->width * s->height;
        uint32_t first = 0;
        bool same = true;
        if (s->format == TextureFormat::A8R8G8B8) {
            const uint32_t* p = reinterpret_cast<const uint32_t*>(s->texels.data());
            // There is always a first texel, because creation refuses sides below 1.
            first = p[0];
            for (int32_t i = 1; i < count && same; ++i) same = p[i] == first;
        } else {
            const uint16_t* p = reinterpret_cast<const uint16_t*>(s->texels.data());
            for (int32_t i = 1; i < count && same; ++i) same = p[i] == p[0];
            // Texels are compared in their 16-bit form and only the first is widened: 0xF00F
            // becomes 0xFF0000FF, since each 4-bit value is multiplied by 17.
            first = Expand4444(p[0]);
        }
        s->uniform = same;
        s->uniformArgb = first;
    }
    // The view borrows the texels, so it may be used only while the caller still holds g_lock.
    out->texels = s->texels.data();
    out->width = s->width;
    out->height = s->height;
    out->format = s->format;
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    out->pow2 = (s->width & (s->width - 1)) == 0 && (s->height & (s->height - 1)) == 0;
    out->uniform = s->uniform;
    out->uniformArgb = s->uniformArgb;
    *version = s->version;
    return true;
}

}  // namespace device_internal

using namespace device_internal;

// --- textures ------------------------------------------------------------------------------------
TextureHandle DeviceCreateTexture(int32_t width, int32_t height, TextureFormat format) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return 0;
    if (ScriptedFailure(DeviceCall::CreateTexture)) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    for (int i = 1; i < kMaxTextures; ++i) {
        TextureStore& s = g_textures[static_cast<size_t>(i)];
        if (s.live) continue;
        s.live = true;
        s.width = width;
        s.height = height;
        s.format = format;
        s.version = ++g_versionCounter;
        // A reused slot still holds the last texture's result; 0 forces a new test.
        s.uniformVersion = 0;
        if (!s.texels.Zeroed(static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerTexel(format))) {
            // Without storage the slot is given back, so the table does not fill up with failed
            // creations.
            s.live = false;
            return 0;
        }
        return i;
    }
    return 0;
}

void DeviceReleaseTexture(TextureHandle texture) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (TextureStore* s = FindTexture(texture)) {
        // Commands already recorded with this handle draw nothing once ViewTexture no longer finds
        // it.
        s->live = false;
        s->texels.Release();
    }
}

int DeviceTextureSize(TextureHandle texture, int32_t* width, int32_t* height) {
    std::lock_guard<std::mutex> guard(g_lock);
    TextureStore* s = FindTexture(texture);
    if (!s) return 0;
    *width = s->width;
    *height = s->height;
    return 1;
}

uint8_t* DeviceLockTexture(TextureHandle texture, const TextureRect* rect, int32_t* pitch) {
    if (ScriptedFailure(DeviceCall::LockTexture)) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    TextureStore* s = FindTexture(texture);
    if (!s) return nullptr;
    int bpp = BytesPerTexel(s->format);
    int32_t left = 0, top = 0;
    if (rect) {
        // The rectangle is half-open and is refused whole, not clipped, when it is empty or
        // reaches outside the texture.
        if (rect->left < 0 || rect->top < 0 || rect->right > s->width || rect->bottom > s->height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return nullptr;
        left = rect->left;
        top = rect->top;
    }
    // The version moves even if the caller writes nothing, so commands using this texture no
    // longer match the shown frame.
    s->version = ++g_versionCounter;
    *pitch = s->width * bpp;
    // The pitch is that of a full row even for a partial lock. With 2-byte texels, width 64, left
    // 8 and top 3, the pitch is 128 and the offset 3 * 128 + 16 = 400.
    return s->texels.data() + static_cast<size_t>(top) * static_cast<size_t>(*pitch) + static_cast<size_t>(left) * bpp;
}

void DeviceUnlockTexture(TextureHandle texture) {
    std::lock_guard<std::mutex> guard(g_lock);
    // A frame composed between lock and unlock has already taken the lock's version; a second new
    // number makes the finished texels count as a change.
    if (TextureStore* s = FindTexture(texture)) s->version = ++g_versionCounter;
}

// --- vertex buffers ------------------------------------------------------------------------------
VertexBufferHandle DeviceCreateVertexBuffer(int32_t bytes, uint32_t) {
    if (bytes <= 0 || bytes > (64 << 20)) return 0;
    if (ScriptedFailure(DeviceCall::CreateVertexBuffer)) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    for (int i = 1; i < kMaxVertexBuffers; ++i) {
        VertexBufferStore& s = g_vertexBuffers[static_cast<size_t>(i)];
        if (s.live) continue;
        s.live = true;
        // Assigning zeroes every byte, whatever size the slot had before.
        s.bytes.assign(static_cast<size_t>(bytes), 0);
        return i;
    }
    return 0;
}

void DeviceReleaseVertexBuffer(VertexBufferHandle buffer) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (VertexBufferStore* s = FindVertexBuffer(buffer)) {
        s->live = false;
        // Clearing alone would keep the memory reserved, hence the shrink that follows.
        s->bytes.clear();
        s->bytes.shrink_to_fit();
    }
}

uint8_t* DeviceLockVertexBuffer(VertexBufferHandle buffer, int32_t offset, int32_t bytes) {
    // Logged before any check, so refused locks appear too.
    if (g_logOn.load(std::memory_order_relaxed)) Log("lock vb " + std::to_string(offset) + " " + std::to_string(bytes));
    if (ScriptedFailure(DeviceCall::LockVertexBuffer)) return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    VertexBufferStore* s = FindVertexBuffer(buffer);
    // Negatives are ruled out before the casts, and the sum is made in size_t so it cannot
    // overflow an int. In a 100-byte buffer, offset 60 allows 40 bytes but not 41.
    if (!s || offset < 0 || bytes < 0 || static_cast<size_t>(offset) + static_cast<size_t>(bytes) > s->bytes.size())
        return nullptr;
    return s->bytes.data() + offset;
}

// Nothing to hand back: the lock gave out the storage itself, and vertex buffers carry no version
// because composition compares the recorded vertices directly.
void DeviceUnlockVertexBuffer(VertexBufferHandle) {}
