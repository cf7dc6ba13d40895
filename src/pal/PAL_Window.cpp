#include "pal/PAL_Window.h"

#include "pal/PAL_CallCheck.h"
#include "pal/PAL_FileSystem.h"
#include "pal/PAL_IconFile.h"
#include "pal/PAL_MessagePump.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace PAL {
const char* const Window::kClassName = "ORV3DRenderingWindow";

namespace {
// The key under which an OS window keeps its PAL::Window.
const char* const kWindowDataKey = "PAL::Window";

// The X server went away (it was stopped, or the session ended). Xlib would print its own
// line and call exit(), whose handlers include SDL_Quit: that talks to the dead server again
// and never returns, so the program would spin for good. Say it once and end at once: the
// window, the GL context and everything drawn are gone with the server.
int DisplayConnectionLost(Display* display)
{
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "%s: the connection to the display \"%s\" was lost; the program ends.\n",
                 program_invocation_short_name, name != nullptr ? name : "");
    std::fflush(nullptr);
    _exit(1);
}

void SetGLAttributes(const GLRequest& gl, int samples)
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, gl.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, gl.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, gl.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, gl.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gl.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, gl.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, gl.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// How long a hide waits at most for the window manager to give the window back.
constexpr Uint64 kWithdrawalWaitMs = 500;

// A window manager that framed the window keeps it in its frame for a moment after the window
// is hidden, until it has handled the withdrawal and put the window back under the root. The
// X conventions ask a client to wait for that before it changes the window again: a move asked
// for meanwhile goes to a frame that is going away, and SDL, which waits up to 100 ms for a
// move to show, watches the wrong parent and waits the whole time. Without a window manager,
// or with one that does not frame windows, the parent is already the root and nothing waits.
void WaitUntilWithdrawn(SDL_Window* handle)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(handle, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    const Uint64 until = SDL_GetTicks64() + kWithdrawalWaitMs;
    for (;;) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        const Status known = XQueryTree(display, window, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        if (known == 0 || parent == root || SDL_GetTicks64() >= until)
            return;
        SDL_Delay(1);
    }
}

// How long a hide waits at most for SDL to learn that the window lost the keyboard focus.
constexpr Uint64 kFocusLossWaitMs = 1000;

// A hidden window has no keyboard focus: the X server takes it away at the hide. SDL learns of
// that only when it next reads the window's events, and after a display-mode change holds it
// back a further 200 ms in case the focus comes straight back. Learnt only after the window has
// been made full screen and shown again, and before the window manager has given the focus
// back (a window manager on a loaded desktop can be later than that), the loss looks to SDL
// like the player leaving a full-screen program, and SDL minimizes the window. The hide reads
// the events at once, until SDL no longer counts the window as focused, so that the loss is
// settled while the window is still what it was; the events stay queued for the message pump.
void LetGoOfTheFocus(SDL_Window* handle)
{
    const Uint64 until = SDL_GetTicks64() + kFocusLossWaitMs;
    for (;;) {
        SDL_PumpEvents();
        if (SDL_GetKeyboardFocus() != handle || SDL_GetTicks64() >= until)
            return;
        SDL_Delay(1);
    }
}
} // namespace

Window::Window(int clientWidth, int clientHeight, const GLRequest& gl) : m_glRequest(gl)
{
    InitializeEvents();
    // X11 is the platform this engine is built for; an SDL_VIDEODRIVER in the environment
    // still wins over this hint.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL's X11 driver names the window class (WM_CLASS) from this variable when the
    // video subsystem starts; an explicit setting in the environment is kept.
    setenv("SDL_VIDEO_X11_WMCLASS", kClassName, 0);
    BeginWin32Call("SDL_InitSubSystem", "PAL::Window::Window", __LINE__, "PAL_Window");
    CheckWin32Call(SDL_InitSubSystem(SDL_INIT_VIDEO) != 0);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(&DisplayConnectionLost);

    // Centre in the usable area (the work area) when the client fits in both directions.
    SDL_Rect work {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &work) != 0)
        SDL_GetDisplayBounds(0, &work);
    int left = 0;
    int top = 0;
    if (clientWidth < work.w && clientHeight < work.h) {
        left = (work.w - clientWidth) / 2;
        top = (work.h - clientHeight) / 2;
    }

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    SetGLAttributes(gl, gl.samples);
    BeginWin32Call("SDL_CreateWindow", "PAL::Window::Window", __LINE__, "PAL_Window");
    m_handle = SDL_CreateWindow("", work.x + left, work.y + top, clientWidth, clientHeight, flags);
    if (m_handle == nullptr && gl.samples > 0) {
        // No multisampled visual on this display: a plain one still gives a working window,
        // and the renderer reads back what it got.
        m_glRequest.samples = 0;
        SetGLAttributes(gl, 0);
        m_handle = SDL_CreateWindow("", work.x + left, work.y + top, clientWidth, clientHeight, flags);
    }
    // Without its window the program can do nothing; say why instead of failing later.
    CheckWin32Call(m_handle == nullptr);
    if (m_handle == nullptr)
        return;
    SDL_SetWindowData(m_handle, kWindowDataKey, this);
    if (m_onCreate)
        m_onCreate(this);
}

Window::~Window()
{
    Destory();
}

void Window::Destory()
{
    m_pixelFormat = 0;
    if (m_handle == nullptr)
        return;
    if (SDL_GL_GetCurrentWindow() == m_handle) {
        BeginWin32Call("SDL_GL_MakeCurrent", "PAL::Window::Destory", __LINE__, "PAL_Window");
        CheckWin32Call(SDL_GL_MakeCurrent(m_handle, nullptr) != 0);
    }
    if (m_onDestroy)
        m_onDestroy(this);
    SDL_SetWindowData(m_handle, kWindowDataKey, nullptr);
    SDL_DestroyWindow(m_handle);
    m_handle = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetTitle(const char* text)
{
    m_title = text != nullptr ? text : "";
    if (m_handle != nullptr)
        SDL_SetWindowTitle(m_handle, m_title.c_str());
}

bool Window::SetIcon(const char* path)
{
    m_iconPath = path != nullptr ? path : "";
    if (m_handle == nullptr || m_iconPath.empty())
        return false;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(m_iconPath.c_str(), bytes))
        return false;
    IconImage image;
    if (!IconFile::DecodeLargest(bytes.data(), bytes.size(), image))
        return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return false;
    SDL_SetWindowIcon(m_handle, surface);
    SDL_FreeSurface(surface);
    return true;
}

void Window::SetBorder(bool on)
{
    m_border = on;
    UpdateStyle();
}

void Window::SetMaximizeBox(bool on)
{
    m_maximizeBox = on;
    UpdateStyle();
}

void Window::SetResizable(bool on)
{
    m_sizingFrame = on;
    UpdateStyle();
}

void Window::UpdateStyle()
{
    if (m_handle == nullptr)
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_handle, &width, &height);
    SDL_SetWindowBordered(m_handle, (m_border && m_caption) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(m_handle, (m_border && m_sizingFrame) ? SDL_TRUE : SDL_FALSE);
    int newWidth = 0;
    int newHeight = 0;
    SDL_GetWindowSize(m_handle, &newWidth, &newHeight);
    if (newWidth != width || newHeight != height)
        SDL_SetWindowSize(m_handle, width, height);
}

void Window::SetTopMost(bool on)
{
    if (m_handle != nullptr)
        SDL_SetWindowAlwaysOnTop(m_handle, on ? SDL_TRUE : SDL_FALSE);
}

void Window::SetVisible(bool on)
{
    m_visible = on;
    if (m_handle == nullptr)
        return;
    if (on) {
        SDL_ShowWindow(m_handle);
    } else {
        const bool wasShown = (SDL_GetWindowFlags(m_handle) & SDL_WINDOW_SHOWN) != 0;
        SDL_HideWindow(m_handle);
        if (wasShown) {
            WaitUntilWithdrawn(m_handle);
            LetGoOfTheFocus(m_handle);
        }
    }
}

void Window::SetClientSize(int width, int height)
{
    if (m_handle != nullptr)
        SDL_SetWindowSize(m_handle, width, height);
}

void Window::GetClientSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_handle != nullptr)
        SDL_GetWindowSize(m_handle, &width, &height);
}

void Window::SetPosition(int x, int y)
{
    if (m_handle == nullptr)
        return;
    // SDL places the client area; the engine speaks of the outer corner.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_handle, &top, &left, &bottom, &right) != 0)
        top = left = 0;
    // A move to where the window already is changes nothing on screen, but SDL would still
    // wait up to 100 ms for the window to move before it gave up (the switch to full screen on
    // a screen the window's size asks for just that).
    int atX = 0, atY = 0;
    SDL_GetWindowPosition(m_handle, &atX, &atY);
    if (atX == x + left && atY == y + top)
        return;
    SDL_SetWindowPosition(m_handle, x + left, y + top);
}

void Window::GetPosition(int& x, int& y) const
{
    x = 0;
    y = 0;
    if (m_handle == nullptr)
        return;
    SDL_GetWindowPosition(m_handle, &x, &y);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_handle, &top, &left, &bottom, &right) == 0) {
        x -= left;
        y -= top;
    }
}

bool Window::RunCancellable(const CancellableCallback& cb, Window* window)
{
    bool cancel = false;
    if (cb)
        cb(window, &cancel);
    return cancel;
}

void Window::DispatchEvent(const SDL_Event& event)
{
    if (event.type != SDL_WINDOWEVENT)
        return;
    SDL_Window* handle = SDL_GetWindowFromID(event.window.windowID);
    if (handle == nullptr)
        return;
    auto* window = static_cast<Window*>(SDL_GetWindowData(handle, kWindowDataKey));
    if (window != nullptr)
        window->HandleWindowEvent(event);
}

void Window::HandleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
        RunCancellable(m_onMinimize, this); // already done: cannot be cancelled
        if (m_onMinimized)
            m_onMinimized(this);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        RunCancellable(m_onMaximize, this);
        if (m_onMaximized)
            m_onMaximized(this);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        RunCancellable(m_onRestore, this);
        if (m_onRestored)
            m_onRestored(this);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (m_onSizing) {
            int width = 0;
            int height = 0;
            GetClientSize(width, height);
            m_onSizing(this, width, height);
        }
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
        if (m_onShow)
            m_onShow(this, event.window.event == SDL_WINDOWEVENT_SHOWN);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (m_onPaint)
            m_onPaint(this);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        if (!RunCancellable(m_onClose, this))
            PostQuit();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (m_onActivate)
            m_onActivate(this, event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
    default:
        break;
    }
}
} // namespace PAL
