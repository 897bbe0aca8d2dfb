// The OpenGL ES 2.0 context the game draws with: an EGL context without a
// surface (headless, on Mesa's surfaceless platform when it exists) or the
// context of a GLFW window. The only place that talks to EGL and GLFW.
#pragma once

#include <memory>
#include <string>

struct GLFWwindow;

namespace fw::host {

class GLContext {
public:
    // Null, with the reason in *error, when EGL gives no ES 2.0 context.
    static std::unique_ptr<GLContext> createHeadless(std::string* error);
    // A window of width x height screen units; null, with the reason in *error,
    // when there is no display or the window or its context cannot be made.
    static std::unique_ptr<GLContext> createWindow(int width, int height, const std::string& title, std::string* error);
    // Whether a window system is there to open a window on.
    static bool displayAvailable();

    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool makeCurrent();
    bool isCurrent() const;
    // Releases the context from the calling thread when it is current there.
    void releaseCurrent();

    // Shows the window's back buffer; headless it only flushes the GL queue.
    void present();

    bool isWindowed() const { return _window != nullptr; }
    GLFWwindow* window() const { return _window; }
    // Window size in screen units and its drawable in pixels (0 headless).
    void getWindowSize(int* width, int* height) const;
    void getFramebufferSize(int* width, int* height) const;
    void setWindowSize(int width, int height);
    void pollEvents();
    bool shouldClose() const;

private:
    GLContext() = default;

    // EGL handles are pointers; kept untyped so this header needs no EGL.
    void* _display = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    GLFWwindow* _window = nullptr;
};

} // namespace fw::host
