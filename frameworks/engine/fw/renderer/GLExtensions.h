// The OpenGL ES extension entry points the renderer uses beyond the core API.
// The renderer owns the table; the platform answers, for the current context,
// which extensions it offers and where their entry points are, and whoever
// makes the context current loads the table through it.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace fw {

// Null entries mean the current context lacks the extension.
struct GLExtFunctions {
    // GL_OES_vertex_array_object
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    PFNGLISVERTEXARRAYOESPROC isVertexArrayOES = nullptr;
    // GL_OES_mapbuffer
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
    PFNGLGETBUFFERPOINTERVOESPROC getBufferPointervOES = nullptr;
};

// What the platform answers about the current context.
struct GLExtensionSource {
    bool (*hasExtension)(const char* name);
    // The entry point of that name; null when there is none.
    void* (*procAddress)(const char* name);
};

// Looks the entry points up for the current context and keeps them as the
// process-wide table that glExt() answers. An extension counts only when all
// of its entry points are found.
const GLExtFunctions& loadGLExtensions(const GLExtensionSource& source);

// The table of the most recent loadGLExtensions(); all null before the first.
const GLExtFunctions& glExt();

} // namespace fw
