/*
 * Builds the table of extension entry points from the two callbacks of a GLExtensionSource and
 * keeps it in one file-wide object. loadGLExtensions replaces that object as a whole, and glExt
 * hands out a reference to it, so a reference obtained earlier shows the new entries after a
 * reload.
 */
#include "renderer/GLExtensions.h"

namespace fw {

namespace {
GLExtFunctions s_functions;

template <typename Fn>
Fn lookUp(const GLExtensionSource& source, const char* name)
{
    return source.procAddress ? reinterpret_cast<Fn>(source.procAddress(name)) : nullptr;
}

bool offers(const GLExtensionSource& source, const char* name)
{
    return source.hasExtension && source.hasExtension(name);
}
} // namespace

const GLExtFunctions& loadGLExtensions(const GLExtensionSource& source)
{
    // Filling a fresh table means no pointer from an earlier context survives when the new one
    // lacks the extension.
    GLExtFunctions f;
    if (offers(source, "GL_OES_vertex_array_object")) {
        f.genVertexArraysOES = lookUp<PFNGLGENVERTEXARRAYSOESPROC>(source, "glGenVertexArraysOES");
        f.bindVertexArrayOES = lookUp<PFNGLBINDVERTEXARRAYOESPROC>(source, "glBindVertexArrayOES");
        f.deleteVertexArraysOES = lookUp<PFNGLDELETEVERTEXARRAYSOESPROC>(source, "glDeleteVertexArraysOES");
        f.isVertexArrayOES = lookUp<PFNGLISVERTEXARRAYOESPROC>(source, "glIsVertexArrayOES");
        // A partial set is dropped, so a non-null genVertexArraysOES implies bind and delete too.
        // isVertexArrayOES is not tested here and can be null beside them.
        if (!f.genVertexArraysOES || !f.bindVertexArrayOES || !f.deleteVertexArraysOES) {
            f.genVertexArraysOES = nullptr;
            f.bindVertexArrayOES = nullptr;
            f.deleteVertexArraysOES = nullptr;
            f.isVertexArrayOES = nullptr;
        }
    }
    if (offers(source, "GL_OES_mapbuffer")) {
        f.mapBufferOES = lookUp<PFNGLMAPBUFFEROESPROC>(source, "glMapBufferOES");
        f.unmapBufferOES = lookUp<PFNGLUNMAPBUFFEROESPROC>(source, "glUnmapBufferOES");
        f.getBufferPointervOES = lookUp<PFNGLGETBUFFERPOINTERVOESPROC>(source, "glGetBufferPointervOES");
        if (!f.mapBufferOES || !f.unmapBufferOES) {
            f.mapBufferOES = nullptr;
            f.unmapBufferOES = nullptr;
            f.getBufferPointervOES = nullptr;
        }
    }
    s_functions = f;
    return s_functions;
}

const GLExtFunctions& glExt()
{
    return s_functions;
}

} // namespace fw
