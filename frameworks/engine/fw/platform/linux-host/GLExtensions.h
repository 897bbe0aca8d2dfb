// The OpenGL ES extension entry points the engine uses beyond the core API.
// The GL library exports only core functions, so these are looked up through
// EGL once a context is current.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace fw::host {

// Null entries mean the current context lacks the extension.
struct GLExtFunctions {
    // GL_EXT_discard_framebuffer
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebufferEXT = nullptr;
    // GL_OES_vertex_array_object
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    PFNGLISVERTEXARRAYOESPROC isVertexArrayOES = nullptr;
    // GL_OES_mapbuffer
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
    PFNGLGETBUFFERPOINTERVOESPROC getBufferPointervOES = nullptr;
    // Copying the surface into a window: core in ES 3.0, or the NV/ANGLE
    // extensions on ES 2.0 (same signature and enumerants).
    PFNGLBLITFRAMEBUFFERANGLEPROC blitFramebuffer = nullptr;
};

// Whether the current context lists `name` among its extensions (whole-word match).
bool hasGLExtension(const char* name);

// Looks the entry points up for the current context and keeps them as the
// process-wide table that glExt() answers.
const GLExtFunctions& loadGLExtensions();

// The table of the most recent loadGLExtensions(); all null before the first.
const GLExtFunctions& glExt();

} // namespace fw::host
