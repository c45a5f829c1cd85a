// The window's picture through a shared-memory image of our own (see the
// header): one request a frame, no round trip.
#include "platform/x11_present.h"
// Before the X11 headers: their macros (None, Status) clash with its names.
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef QV_HAVE_XSHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace {

X11PresentStats g_stats{};

#ifdef QV_HAVE_XSHM

struct Presenter {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    X11PresentTarget target{};
    unsigned long lastPut = 0;  // the serial of the last put; 0: none outstanding
    int waits = 0;              // pumps that found the last put still outstanding
    int completion = 0;         // the event type of a put's completion
};
Presenter g_p;

// Set while an attach is tried: a server that cannot reach our memory (on
// another machine) answers with an error instead of ending the process.
bool g_attachFailed = false;
int OnAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}

// The server answered every request up to the last put (a completion event
// or any later reply carries its serial).
bool LastPutDone() {
    if (g_p.lastPut == 0) return true;
    return static_cast<long>(XLastKnownRequestProcessed(g_p.display) - g_p.lastPut) >= 0;
}

void FreeImage() {
    if (!g_p.image) return;
    if (!PlatformDisplayLost()) {
        XShmDetach(g_p.display, &g_p.shm);
        XSync(g_p.display, False);  // the server lets go of the memory before it goes
    }
    shmdt(g_p.shm.shmaddr);
    g_p.image->data = nullptr;  // the memory was the segment's, not Xlib's to free
    XDestroyImage(g_p.image);
    g_p.image = nullptr;
    g_p.shm = XShmSegmentInfo{};
    g_p.target = X11PresentTarget{};
    g_p.lastPut = 0;
    g_p.waits = 0;
}

bool MakeImage(int w, int h) {
    FreeImage();
    XImage* image = XShmCreateImage(g_p.display, g_p.visual, static_cast<unsigned>(g_p.depth), ZPixmap, nullptr,
                                    &g_p.shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image) return false;
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
    g_p.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (g_p.shm.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* addr = shmat(g_p.shm.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(g_p.shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    g_p.shm.shmaddr = image->data = static_cast<char*>(addr);
    g_p.shm.readOnly = False;
    g_attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(OnAttachError);
    Status attached = XShmAttach(g_p.display, &g_p.shm);
    XSync(g_p.display, False);
    XSetErrorHandler(previous);
    // Marked for removal now: it goes once both sides have let go, even if
    // the process ends without a word.
    shmctl(g_p.shm.shmid, IPC_RMID, nullptr);
    if (!attached || g_attachFailed) {
        shmdt(addr);
        image->data = nullptr;
        XDestroyImage(image);
        g_p.shm = XShmSegmentInfo{};
        return false;
    }
    g_p.image = image;
    g_p.target = X11PresentTarget{reinterpret_cast<uint8_t*>(addr), image->bytes_per_line, g_p.format, w, h, true};
    return true;
}

#endif  // QV_HAVE_XSHM

}  // namespace

int X11PresentOpen(SDL_Window* window) {
#ifdef QV_HAVE_XSHM
    X11PresentClose();
    if (!window || PlatformDisplayLost()) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return 0;
    Display* display = info.info.x11.display;
    if (!XShmQueryExtension(display)) return 0;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attrs) || !attrs.visual) return 0;
    XVisualInfo want{};
    want.visualid = XVisualIDFromVisual(attrs.visual);
    int n = 0;
    XVisualInfo* vi = XGetVisualInfo(display, VisualIDMask, &want, &n);
    if (!vi) return 0;
    int bpp = 0;
    int nf = 0;
    if (XPixmapFormatValues* pf = XListPixmapFormats(display, &nf)) {
        for (int i = 0; i < nf; ++i)
            if (pf[i].depth == attrs.depth) bpp = pf[i].bits_per_pixel;
        XFree(pf);
    }
    // Direct colour as well: its colour maps start as the identity, which is
    // how SDL's own surface takes such a visual too.
    const bool direct = vi->c_class == TrueColor || vi->c_class == DirectColor;
    uint32_t format = direct && bpp >= 15
                          ? SDL_MasksToPixelFormatEnum(bpp, static_cast<Uint32>(vi->red_mask),
                                                       static_cast<Uint32>(vi->green_mask),
                                                       static_cast<Uint32>(vi->blue_mask), 0)
                          : static_cast<uint32_t>(SDL_PIXELFORMAT_UNKNOWN);
    XFree(vi);
    // The image's bytes as SDL reads that format: the server's byte order
    // must be ours.
    const bool ourOrder = (ImageByteOrder(display) == LSBFirst) == (SDL_BYTEORDER == SDL_LIL_ENDIAN);
    if (format == SDL_PIXELFORMAT_UNKNOWN || !ourOrder) return 0;
    g_p.display = display;
    g_p.window = info.info.x11.window;
    g_p.visual = attrs.visual;
    g_p.depth = attrs.depth;
    g_p.format = format;
    g_p.completion = XShmGetEventBase(display) + ShmCompletion;
    g_p.gc = XCreateGC(display, g_p.window, 0, nullptr);
    if (!g_p.gc) {
        g_p = Presenter{};
        return 0;
    }
    g_stats = X11PresentStats{};
    return 1;
#else
    (void)window;
    return 0;
#endif
}

void X11PresentClose() {
#ifdef QV_HAVE_XSHM
    if (!g_p.display) return;
    FreeImage();
    if (!PlatformDisplayLost()) XFreeGC(g_p.display, g_p.gc);
    g_p = Presenter{};
#endif
}

int X11PresentIsOpen() {
#ifdef QV_HAVE_XSHM
    return g_p.display ? 1 : 0;
#else
    return 0;
#endif
}

const X11PresentTarget* X11PresentBegin(int w, int h) {
#ifdef QV_HAVE_XSHM
    if (!g_p.display || PlatformDisplayLost() || w <= 0 || h <= 0) return nullptr;
    if (!g_p.image || g_p.target.w != w || g_p.target.h != h) {
        if (MakeImage(w, h)) return &g_p.target;
        // No image to share: the window's own surface serves from now on.
        X11PresentClose();
        return nullptr;
    }
    if (!LastPutDone()) {
        // Takes in what the server has sent meanwhile, without waiting, and
        // the completions with it: nobody else has a use for them.  (A
        // count of queued events would read nothing while the queue holds
        // any.)
        XEvent done;
        while (XCheckTypedEvent(g_p.display, g_p.completion, &done)) {
        }
        if (!LastPutDone()) {
            ++g_stats.waitedFor;
            // A completion that is this late will not come (or the server
            // is stuck): one round trip settles it.
            if (++g_p.waits < 8) return nullptr;
            XSync(g_p.display, False);
            ++g_stats.resynced;
        }
    }
    g_p.lastPut = 0;
    g_p.waits = 0;
    g_p.target.fresh = false;
    return &g_p.target;
#else
    (void)w;
    (void)h;
    return nullptr;
#endif
}

void X11PresentSend(const SDL_Rect* rects, int count) {
#ifdef QV_HAVE_XSHM
    if (!g_p.image || PlatformDisplayLost()) return;
    int lastIndex = -1;
    for (int i = 0; i < count; ++i)
        if (rects[i].w > 0 && rects[i].h > 0) lastIndex = i;
    if (lastIndex < 0) return;
    for (int i = 0; i <= lastIndex; ++i) {
        const SDL_Rect& r = rects[i];
        if (r.w <= 0 || r.h <= 0) continue;
        // Only the last put asks for a completion: the server reads them in order.
        const bool last = i == lastIndex;
        if (last) g_p.lastPut = NextRequest(g_p.display);
        XShmPutImage(g_p.display, g_p.window, g_p.gc, g_p.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(r.h), last ? True : False);
    }
    XFlush(g_p.display);
    ++g_stats.sent;
#else
    (void)rects;
    (void)count;
#endif
}

X11PresentStats X11PresentGetStats() { return g_stats; }
