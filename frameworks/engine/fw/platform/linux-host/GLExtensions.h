// What this host answers about the current GL context's extensions, and the
// few extension entry points the surface itself uses to present frames. The
// GL library exports only core functions, so entry points are looked up
// through EGL once a context is current.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace fw::host {

// Whether the current context lists `name` among its extensions (whole-word match).
bool hasGLExtension(const char* name);

// The entry point of that name, or null.
void* glProcAddress(const char* name);

// Null entries mean the current context lacks the extension.
struct SurfaceGLFunctions {
    // GL_EXT_discard_framebuffer
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT = nullptr;
    // Copying the surface into a window: core in ES 3.0, or the NV/ANGLE
    // extensions on ES 2.0 (same signature and enumerants).
    PFNGLBLITFRAMEBUFFERANGLEPROC blitFramebuffer = nullptr;
};

// Looks the surface's entry points up for the current context.
SurfaceGLFunctions loadSurfaceGLFunctions();

} // namespace fw::host
