#include "platform/linux-host/GLExtensions.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstring>

namespace fw::host {

namespace {
GLExtFunctions s_functions;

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
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

const GLExtFunctions& loadGLExtensions()
{
    GLExtFunctions f;
    if (hasGLExtension("GL_EXT_discard_framebuffer")) {
        f.discardFramebufferEXT = lookUp<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT");
    }
    if (hasGLExtension("GL_OES_vertex_array_object")) {
        f.genVertexArraysOES = lookUp<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
        f.bindVertexArrayOES = lookUp<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
        f.deleteVertexArraysOES = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
        f.isVertexArrayOES = lookUp<PFNGLISVERTEXARRAYOESPROC>("glIsVertexArrayOES");
        if (!f.genVertexArraysOES || !f.bindVertexArrayOES || !f.deleteVertexArraysOES) {
            f.genVertexArraysOES = nullptr;
            f.bindVertexArrayOES = nullptr;
            f.deleteVertexArraysOES = nullptr;
            f.isVertexArrayOES = nullptr;
        }
    }
    if (hasGLExtension("GL_OES_mapbuffer")) {
        f.mapBufferOES = lookUp<PFNGLMAPBUFFEROESPROC>("glMapBufferOES");
        f.unmapBufferOES = lookUp<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES");
        f.getBufferPointervOES = lookUp<PFNGLGETBUFFERPOINTERVOESPROC>("glGetBufferPointervOES");
        if (!f.mapBufferOES || !f.unmapBufferOES) {
            f.mapBufferOES = nullptr;
            f.unmapBufferOES = nullptr;
            f.getBufferPointervOES = nullptr;
        }
    }
    if (glMajorVersion() >= 3) {
        f.blitFramebuffer = lookUp<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebuffer");
    } else if (hasGLExtension("GL_NV_framebuffer_blit")) {
        f.blitFramebuffer = lookUp<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebufferNV");
    } else if (hasGLExtension("GL_ANGLE_framebuffer_blit")) {
        f.blitFramebuffer = lookUp<PFNGLBLITFRAMEBUFFERANGLEPROC>("glBlitFramebufferANGLE");
    }
    s_functions = f;
    return s_functions;
}

const GLExtFunctions& glExt()
{
    return s_functions;
}

} // namespace fw::host
