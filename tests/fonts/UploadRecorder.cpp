// Notes every glTexSubImage2D, with a copy of its pixels, then makes it.
#include <GLES2/gl2.h>

#include "FontTestSupport.h"

namespace fw::test {

// One list for the whole process, made on first use. It is returned by reference, so a caller can
// read it and also empty it between steps.
std::vector<Upload>& uploads()
{
    static std::vector<Upload> recorded;
    return recorded;
}

} // namespace fw::test

extern "C" {

void __real_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* pixels);

// With the linker's --wrap option, calls to glTexSubImage2D arrive here and the __real_ name
// reaches the GL.
void __wrap_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* pixels)
{
    const size_t bytesPerPixel = format == GL_LUMINANCE_ALPHA ? 2 : format == GL_RGBA ? 4 : 1;
    fw::test::Upload upload{x, y, width, height, format, {}};
    // A call without pixels or with an empty area is still recorded, with its pixel copy left
    // empty.
    if (pixels && width > 0 && height > 0) {
        const auto* bytes = static_cast<const unsigned char*>(pixels);
        upload.pixels.assign(bytes, bytes + static_cast<size_t>(width) * height * bytesPerPixel);
    }
    fw::test::uploads().push_back(std::move(upload));
    __real_glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}
}
