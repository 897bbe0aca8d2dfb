/*
 * The wrapper adds one to a function-local counter, which callers can reset through the returned
 * reference, then passes the call on unchanged.
 */
#include "BufferUploadCounter.h"

#include <GLES2/gl2.h>

namespace fw::test {

int& bufferUploads()
{
    static int uploads = 0;
    return uploads;
}

} // namespace fw::test

extern "C" {
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);

void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    ++fw::test::bufferUploads();
    __real_glBufferData(target, size, data, usage);
}
}
