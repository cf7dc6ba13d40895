// PAL::Window, with PAL::GLRequest, what the OpenGL renderer will ask of its pixel format.
#pragma once

#include "core/Core_String.h"

#include <functional>

struct SDL_Window;
union SDL_Event;

namespace PAL {
// What the OpenGL renderer will ask of the window's pixel format. X11 fixes a window's
// visual when the window is created, so the request must be known by the constructor;
// the renderer's later pixel-format choice (SetPixelFormat) only records its index.
// The values are minimums, as SDL's GL attributes are.
struct GLRequest {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 0;
    int depthBits = 24;
    int stencilBits = 8;
    bool doubleBuffer = true;
    int samples = 0; // multisample samples; 0 = none
};

// The engine's one OS window (SDL2 on X11), hidden until SetVisible(true). Window events
// are turned into calls of its callbacks by the message pump (PumpMessages). Every callback
// receives the window first; cancellable ones receive a bool* that is false on entry.
//
// SDL reports minimize, maximize and restore only after the window manager has done them,
// so those three "cancellable" callbacks cannot actually cancel: setting the flag has no
// effect. Close is fully cancellable: SDL never closes a window by itself, and unless the
// close callback cancels, the window posts the quit message (the window is not destroyed).
class Window {
public:
    using CancellableCallback = std::function<void(Window*, bool* cancel)>;
    using Callback = std::function<void(Window*)>;
    using SizeCallback = std::function<void(Window*, int clientWidth, int clientHeight)>;
    using FlagCallback = std::function<void(Window*, bool on)>;

    // The window class name, "ORV3DRenderingWindow": the X11 window's WM_CLASS.
    static const char* const kClassName;

    // Creates the hidden window with a client area of the given size, centred in the
    // display's usable area when smaller than it in both directions, else at its origin.
    // A window that cannot be created ends the process through the call check.
    Window(int clientWidth, int clientHeight, const GLRequest& gl = GLRequest());
    virtual ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Clears the pixel-format index; releases the current GL context when it is this
    // window's (checked); runs the destroy callback and destroys the OS window. Safe twice.
    void Destory();

    SDL_Window* GetHandle() const { return m_handle; }
    const GLRequest& GetGLRequest() const { return m_glRequest; }

    void SetTitle(const char* text);
    const Core::String& GetTitle() const { return m_title; }

    // Keeps the path (engine form: backslashes allowed) and sets the largest image of the
    // ".ico" file as the window icon; a file that cannot be read leaves the icon unchanged
    // and returns false.
    bool SetIcon(const char* path);
    const Core::String& GetIcon() const { return m_iconPath; }

    void SetPixelFormat(int index) { m_pixelFormat = index; }
    int GetPixelFormat() const { return m_pixelFormat; }

    void SetBorder(bool on);
    void SetMaximizeBox(bool on);
    void SetResizable(bool on);
    // Applies the style flags: the window has a frame and caption when the border and
    // caption flags are both on, a sizing frame when the border and sizing-frame flags are
    // on. The client size is kept. SDL has no control over the minimize and maximize boxes:
    // their flags are kept but change nothing on screen.
    void UpdateStyle();

    void SetTopMost(bool on);
    void SetVisible(bool on);
    bool IsVisible() const { return m_visible; }

    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    // The window's outer top-left corner in screen coordinates.
    void SetPosition(int x, int y);
    void GetPosition(int& x, int& y) const;

    void SetMinimizeCallback(CancellableCallback cb) { m_onMinimize = std::move(cb); }
    void SetMaximizeCallback(CancellableCallback cb) { m_onMaximize = std::move(cb); }
    void SetRestoreCallback(CancellableCallback cb) { m_onRestore = std::move(cb); }
    void SetMinimizedCallback(Callback cb) { m_onMinimized = std::move(cb); }
    void SetMaximizedCallback(Callback cb) { m_onMaximized = std::move(cb); }
    void SetRestoredCallback(Callback cb) { m_onRestored = std::move(cb); }
    void SetSizingCallback(SizeCallback cb) { m_onSizing = std::move(cb); }
    void SetShowCallback(FlagCallback cb) { m_onShow = std::move(cb); }
    void SetPaintCallback(Callback cb) { m_onPaint = std::move(cb); }
    void SetCloseCallback(CancellableCallback cb) { m_onClose = std::move(cb); }
    void SetCreateCallback(Callback cb) { m_onCreate = std::move(cb); }
    void SetDestroyCallback(Callback cb) { m_onDestroy = std::move(cb); }
    void SetActivateCallback(FlagCallback cb) { m_onActivate = std::move(cb); }

    // The window procedure: routes one SDL event to the window it names (found through the
    // OS window's user data). Events for no window of ours are ignored.
    static void DispatchEvent(const SDL_Event& event);

private:
    void HandleWindowEvent(const SDL_Event& event);
    static bool RunCancellable(const CancellableCallback& cb, Window* window);

    SDL_Window* m_handle = nullptr;
    GLRequest m_glRequest;
    Core::String m_title;
    Core::String m_iconPath;

    // Kept as the engine sets them, though SDL cannot show or hide the boxes.
    [[maybe_unused]] bool m_minimizeBox = true;
    [[maybe_unused]] bool m_maximizeBox = true;
    bool m_caption = true;
    bool m_border = true;
    bool m_visible = false;
    bool m_sizingFrame = true;

    CancellableCallback m_onMinimize;
    CancellableCallback m_onMaximize;
    CancellableCallback m_onRestore;
    Callback m_onMinimized;
    Callback m_onMaximized;
    Callback m_onRestored;
    SizeCallback m_onSizing;
    FlagCallback m_onShow;
    Callback m_onPaint;
    CancellableCallback m_onClose;
    Callback m_onCreate;
    Callback m_onDestroy;
    FlagCallback m_onActivate;

    int m_pixelFormat = 0;
};
} // namespace PAL
