/*
 * Keeps one process-wide list of GL calls, each as a name and its integer arguments, and answers
 * questions about it. The linker sends a call to a wrapped glName to __wrap_glName, which records
 * it and then, except for compressed uploads, calls __real_glName, the driver's own function.
 * Recording comes first, so the list is in call order. It grows until it is cleared, so a test
 * clears it just before the calls it wants to examine. No lock guards the list, so GL calls and
 * queries must not overlap on different threads.
 */
#include "GLRecorder.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>

namespace fw::test {

namespace {

// A local static is built on first use, so the list exists even for a call made during static
// initialisation.
std::vector<RecordedCall>& recorded()
{
    static std::vector<RecordedCall> calls;
    return calls;
}

void record(const char* name, std::vector<long long> args)
{
    recorded().push_back(RecordedCall{name, std::move(args)});
}

} // namespace

void GLRecorder::clear() { recorded().clear(); }

// This is the live list: a later wrapped call or a clear invalidates references into it, while
// named returns copies that stay valid.
const std::vector<RecordedCall>& GLRecorder::calls() { return recorded(); }

std::vector<RecordedCall> GLRecorder::named(const std::string& name)
{
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : recorded()) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

long long GLRecorder::uploadedBytes()
{
    long long bytes = 0;
    for (const RecordedCall& call : recorded()) {
        // Both records hold the size at index 1, and index 2 of glBufferData tells whether data
        // was given. Reserving 64 bytes with a null pointer adds 0, and a 16-byte glBufferSubData
        // after it adds 16.
        if ((call.name == "glBufferData" && call.args[2] != 0) || call.name == "glBufferSubData") {
            bytes += call.args[1];
        }
    }
    return bytes;
}

} // namespace fw::test

using fw::test::record;

extern "C" {

// C linkage carries no parameter types, so the linker cannot catch a mismatch: these must agree
// with the GL header by hand.
void __real_glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
void __real_glPixelStorei(GLenum, GLint);
void __real_glBindTexture(GLenum, GLuint);
void __real_glActiveTexture(GLenum);
void __real_glBindBuffer(GLenum, GLuint);
void __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
void __real_glBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*);
void __real_glDrawElements(GLenum, GLsizei, GLenum, const void*);
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __real_glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);

void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const void* pixels)
{
    // The border is left out, so format and type are at indexes 5 and 6, not at their places in
    // the GL call.
    record("glTexImage2D", {target, level, internalFormat, width, height, format, type});
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void __wrap_glCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                   GLint /*border*/, GLsizei imageSize, const void* /*data*/)
{
    record("glCompressedTexImage2D", {target, level, internalFormat, width, height, imageSize});
}

void __wrap_glPixelStorei(GLenum name, GLint value)
{
    record("glPixelStorei", {name, value});
    __real_glPixelStorei(name, value);
}

void __wrap_glBindTexture(GLenum target, GLuint texture)
{
    record("glBindTexture", {target, texture});
    __real_glBindTexture(target, texture);
}

void __wrap_glActiveTexture(GLenum unit)
{
    record("glActiveTexture", {unit});
    __real_glActiveTexture(unit);
}

void __wrap_glBindBuffer(GLenum target, GLuint buffer)
{
    record("glBindBuffer", {target, buffer});
    __real_glBindBuffer(target, buffer);
}

void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    record("glBufferData", {target, size, data != nullptr ? 1 : 0, usage});
    __real_glBufferData(target, size, data, usage);
}

void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    // Size is recorded ahead of offset, the reverse of the GL order, because uploadedBytes reads
    // index 1. The real call below keeps the GL order.
    record("glBufferSubData", {target, size, offset});
    __real_glBufferSubData(target, offset, size, data);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // With an element buffer bound, the pointer argument is really a byte offset into it, so it is
    // recorded as a number.
    record("glDrawElements", {mode, count, type, static_cast<long long>(reinterpret_cast<intptr_t>(indices))});
    __real_glDrawElements(mode, count, type, indices);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    record("glDrawArrays", {mode, first, count});
    __real_glDrawArrays(mode, first, count);
}

void __wrap_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  const void* pointer)
{
    record("glVertexAttribPointer", {index, size, type, normalized, stride});
    __real_glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}

} // extern "C"
