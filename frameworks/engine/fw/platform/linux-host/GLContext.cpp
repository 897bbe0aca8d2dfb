#include "platform/linux-host/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_EGL
#include <GLFW/glfw3native.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw::host {

namespace {

std::string eglFailure(const char* what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

bool hasWord(const char* list, const char* word)
{
    if (!list) {
        return false;
    }
    const size_t length = std::strlen(word);
    for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word)) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) {
            return true;
        }
    }
    return false;
}

// Every headless context shares one EGL display, initialised on first use
// and never terminated: terminating it would pull down any other context
// still alive, and Mesa unloads its driver then, stranding the driver-wide
// caches it keeps (which leak checkers then report as lost).
EGLDisplay s_display = EGL_NO_DISPLAY;

EGLDisplay acquireDisplay(std::string* error)
{
    if (s_display != EGL_NO_DISPLAY) {
        return s_display;
    }
    EGLDisplay display = EGL_NO_DISPLAY;
    // Mesa's surfaceless platform needs neither a window system nor a GPU
    // device node; without it the default display is the best there is.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasWord(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
    }
    if (display == EGL_NO_DISPLAY) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (display == EGL_NO_DISPLAY) {
        *error = eglFailure("eglGetDisplay");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        *error = eglFailure("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    s_display = display;
    return display;
}

// GLFW is process-wide: initialised with the first window and, like the EGL
// display above, kept to the end of the process for the same reasons (its
// EGL display would be terminated and the driver unloaded with it).
bool s_glfwReady = false;
std::string s_glfwError;

void onGlfwError(int code, const char* description)
{
    s_glfwError = description ? description : "unknown GLFW error";
}

bool acquireGlfw(std::string* error)
{
    if (s_glfwReady) {
        return true;
    }
    glfwSetErrorCallback(onGlfwError);
    s_glfwError.clear();
    if (!glfwInit()) {
        *error = "glfwInit failed: " + s_glfwError;
        return false;
    }
    s_glfwReady = true;
    return true;
}

} // namespace

std::unique_ptr<GLContext> GLContext::createHeadless(std::string* error)
{
    std::string ignored;
    if (!error) {
        error = &ignored;
    }
    EGLDisplay display = acquireDisplay(error);
    if (display == EGL_NO_DISPLAY) {
        return nullptr;
    }
    std::unique_ptr<GLContext> context(new GLContext());
    context->_display = display;

    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        *error = eglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
        return nullptr;
    }
    // The game draws into its own frame buffer, so the context needs no
    // surface where the display allows that, and a 1x1 pbuffer where not.
    const bool surfaceless = hasWord(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint configAttrs[] = {
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count < 1) {
        *error = count < 1 ? std::string("no EGL config renders OpenGL ES 2.0") : eglFailure("eglChooseConfig");
        return nullptr;
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext eglContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
    if (eglContext == EGL_NO_CONTEXT) {
        *error = eglFailure("eglCreateContext");
        return nullptr;
    }
    context->_context = eglContext;
    if (!surfaceless) {
        const EGLint pbufferAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttrs);
        if (surface == EGL_NO_SURFACE) {
            *error = eglFailure("eglCreatePbufferSurface");
            return nullptr;
        }
        context->_surface = surface;
    }
    if (!context->makeCurrent()) {
        *error = eglFailure("eglMakeCurrent");
        return nullptr;
    }
    return context;
}

bool GLContext::displayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<GLContext> GLContext::createWindow(int width, int height, const std::string& title, std::string* error)
{
    std::string ignored;
    if (!error) {
        error = &ignored;
    }
    if (!displayAvailable()) {
        *error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        *error = "a window needs a positive size";
        return nullptr;
    }
    if (!acquireGlfw(error)) {
        return nullptr;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // The window only receives finished frames copied from the game's own
    // frame buffer, so it needs neither depth, stencil nor samples.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    s_glfwError.clear();
    GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window) {
        *error = "glfwCreateWindow failed: " + s_glfwError;
        return nullptr;
    }
    std::unique_ptr<GLContext> context(new GLContext());
    context->_window = window;
    if (!context->makeCurrent()) {
        *error = "glfwMakeContextCurrent failed: " + s_glfwError;
        return nullptr;
    }
    // Frames are paced by the frame driver's clock, not by the swap.
    glfwSwapInterval(0);
    return context;
}

GLContext::~GLContext()
{
    if (_window) {
        if (glfwGetCurrentContext() == _window) {
            glfwMakeContextCurrent(nullptr);
        }
        glfwDestroyWindow(_window);
        return;
    }
    if (_display) {
        releaseCurrent();
        if (_surface) {
            eglDestroySurface(_display, _surface);
        }
        if (_context) {
            eglDestroyContext(_display, _context);
        }
    }
}

bool GLContext::makeCurrent()
{
    if (_window) {
        glfwMakeContextCurrent(_window);
        return isCurrent();
    }
    if (!_context) {
        return false;
    }
    if (eglGetCurrentContext() == _context) {
        return true;
    }
    return eglMakeCurrent(_display, _surface, _surface, _context) == EGL_TRUE;
}

bool GLContext::isCurrent() const
{
    if (_window) {
        EGLContext own = glfwGetEGLContext(_window);
        return own != EGL_NO_CONTEXT && eglGetCurrentContext() == own;
    }
    return _context && eglGetCurrentContext() == _context;
}

void GLContext::releaseCurrent()
{
    if (!isCurrent()) {
        return;
    }
    if (_window) {
        glfwMakeContextCurrent(nullptr);
    } else {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

void GLContext::present()
{
    if (_window) {
        glfwSwapBuffers(_window);
    } else {
        glFlush();
    }
}

void GLContext::getWindowSize(int* width, int* height) const
{
    int w = 0;
    int h = 0;
    if (_window) {
        glfwGetWindowSize(_window, &w, &h);
    }
    *width = w;
    *height = h;
}

void GLContext::getFramebufferSize(int* width, int* height) const
{
    int w = 0;
    int h = 0;
    if (_window) {
        glfwGetFramebufferSize(_window, &w, &h);
    }
    *width = w;
    *height = h;
}

void GLContext::setWindowSize(int width, int height)
{
    if (_window && width > 0 && height > 0) {
        glfwSetWindowSize(_window, width, height);
    }
}

void GLContext::pollEvents()
{
    if (_window) {
        glfwPollEvents();
    }
}

bool GLContext::shouldClose() const
{
    return _window && glfwWindowShouldClose(_window);
}

} // namespace fw::host
