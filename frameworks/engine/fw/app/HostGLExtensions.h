// Fills the renderer's extension table from what the Linux host answers about
// the current context. The application does it once its surface is current;
// tools and tests that make a context of their own call it the same way.
#pragma once

#include "platform/linux-host/GLExtensions.h"
#include "renderer/GLExtensions.h"

namespace fw {

inline const GLExtFunctions& loadHostGLExtensions()
{
    return loadGLExtensions(GLExtensionSource{&host::hasGLExtension, &host::glProcAddress});
}

} // namespace fw
