/*
 * Answers extension queries from the current context's GL strings and resolves entry points
 * through EGL. The surface's loader joins the two, so a context must be current before it runs.
 */
#include "platform/linux-host/GLExtensions.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstring>

namespace fw::host {

namespace {
template <typename Fn>
Fn lookUp(const char* name)
{
    return reinterpret_cast<Fn>(eglGetProcAddress(name));
}

int glMajorVersion()
{
    // "OpenGL ES <major>.<minor> <vendor text>"
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // Both numbers must parse: "OpenGL ES 3.2 Mesa" gives 3, while a null string or another prefix
    // gives 0, which leaves the loader to the extension checks.
    if (version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2) {
        return major;
    }
    return 0;
}
} // namespace

bool hasGLExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name || !*name) {
        return false;
    }
    const size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search resumes one character on.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

void* glProcAddress(const char* name)
{
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

SurfaceGLFunctions loadSurfaceGLFunctions()
{
    SurfaceGLFunctions f;
    if (hasGLExtension("GL_EXT_discard_framebuffer")) {
        f.discardFramebufferEXT = lookUp<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT");
    }
    // EGL may return a non-null pointer even for a function the context lacks, so the version or
    // extension list decides first.
    if (glMajorVersion() >= 3) {
        f.blitFramebuffer = lookUp<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebuffer");
    } else if (hasGLExtension("GL_NV_framebuffer_blit")) {
        f.blitFramebuffer = lookUp<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebufferNV");
    } else if (hasGLExtension("GL_ANGLE_framebuffer_blit")) {
        f.blitFramebuffer = lookUp<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebufferANGLE");
    }
    return f;
}

} // namespace fw::host
