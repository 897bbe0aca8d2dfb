/*
 * Records the engine's GL calls so tests can check which were made, in what order and with what
 * values. The functions at the end carry the GL's own names, so the engine's calls land in them,
 * are recorded and go on to the real function. The records form one list for the whole process,
 * which the query methods scan afresh each time. It grows until clear is called, so a test clears
 * it before the part it wants to measure.
 */
#include "GLCallRecorder.h"

#include <cstdint>
#include <utility>

#include "GLCallWrap.h"

namespace fw::test {

namespace {

// The list is built on first use, so a call made during static initialisation already finds it
// ready.
std::vector<GLCall>& recorded()
{
    static std::vector<GLCall> calls;
    return calls;
}

} // namespace

void GLCallRecorder::clear()
{
    recorded().clear();
}

void GLCallRecorder::add(GLCall call)
{
    recorded().push_back(std::move(call));
}

// This is the live list, not a copy: a later recorded call or a clear can invalidate references
// and iterators into it.
const std::vector<GLCall>& GLCallRecorder::calls()
{
    return recorded();
}

// Returns copies in call order, which stay valid while recording goes on. An unknown name gives an
// empty list.
std::vector<GLCall> GLCallRecorder::callsNamed(const std::string& name)
{
    std::vector<GLCall> found;
    for (const GLCall& call : recorded()) {
        if (call.name == name) {
            found.push_back(call);
        }
    }
    return found;
}

// The whole name must match, so counting "glUniform1f" leaves out "glUniform1fv".
size_t GLCallRecorder::count(const std::string& name)
{
    size_t n = 0;
    for (const GLCall& call : recorded()) {
        n += call.name == name ? 1 : 0;
    }
    return n;
}

size_t GLCallRecorder::uniformUploads()
{
    size_t n = 0;
    for (const GLCall& call : recorded()) {
        // Compares the first nine characters, the length of "glUniform", so glUniform1i and
        // glUniformMatrix4fv both count while glUseProgram does not. Shorter names simply fail to
        // match.
        n += call.name.compare(0, 9, "glUniform") == 0 ? 1 : 0;
    }
    return n;
}

// Counts calls, not vertices or instances, and only under these two exact names.
size_t GLCallRecorder::draws()
{
    return count("glDrawElements") + count("glDrawArrays");
}

long long GLCallRecorder::uploadedBytes()
{
    long long bytes = 0;
    for (const GLCall& call : recorded()) {
        // The integers are read in GL argument order: glBufferData has its size second and its
        // data third, glBufferSubData its size third. A glBufferData record with zero in the data
        // place adds nothing, as such a call only reserves storage. Reserving 64 bytes that way
        // and then filling 16 with glBufferSubData gives 16.
        if (call.name == "glBufferData" && call.ints[2] != 0) {
            bytes += call.ints[1];
        } else if (call.name == "glBufferSubData") {
            bytes += call.ints[2];
        }
    }
    return bytes;
}

} // namespace fw::test

using fw::test::floatsOf;
using fw::test::recordGLCall;

// The engine's calls come here, and go on to the GL.
extern "C" {

// Each wrap lists the function's name, its parameters, the arguments to pass on and the integers
// to record, then floats and a text where there are some. Tests find values by their position, so
// the order inside the braces matters.
FW_GL_WRAP(glUseProgram, (GLuint program), (program), {program})

FW_GL_WRAP(glActiveTexture, (GLenum texture), (texture), {texture})

FW_GL_WRAP(glBindTexture, (GLenum target, GLuint texture), (target, texture), {target, texture})

FW_GL_WRAP(glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor), {sfactor, dfactor})

FW_GL_WRAP(glEnable, (GLenum cap), (cap), {cap})

FW_GL_WRAP(glDisable, (GLenum cap), (cap), {cap})

FW_GL_WRAP(glEnableVertexAttribArray, (GLuint index), (index), {index})

FW_GL_WRAP(glDisableVertexAttribArray, (GLuint index), (index), {index})

FW_GL_WRAP(glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name),
           {program, index}, {}, name ? name : "")

FW_GL_WRAP(glLinkProgram, (GLuint program), (program), {program})

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    // GL accepts a shader's source in several pieces; they are joined here so a test can search
    // the text as a whole.
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
        // With no lengths array, or a negative length, the piece ends at its null character.
        // Otherwise exactly that many characters are taken, and the piece need not be terminated.
        // Pieces "abc" and "def" with lengths 2 and -1 give "abdef".
        if (lengths && lengths[i] >= 0) {
            text.append(strings[i], static_cast<size_t>(lengths[i]));
        } else {
            text += strings[i];
        }
    }
    recordGLCall("glShaderSource", {shader, count}, {}, text);
    // The GL gets the engine's own pieces and lengths, not the joined copy.
    FW_GL_REAL(glShaderSource)(shader, count, strings, lengths);
}

// Some wraps below record only part of what a pointer leads to. glDeleteTextures keeps the count
// and the first texture name, or 0 when the count is not positive. The integer vector uniforms
// keep location and count but no values. The float forms ask floatsOf for count times the size of
// one element: two vec3 make 6 floats, two 3x3 matrices 18. The attribute pointer is kept as a
// number, because with a buffer bound it is a byte offset.
FW_GL_WRAP(glCompileShader, (GLuint shader), (shader), {shader})

FW_GL_WRAP(glDeleteProgram, (GLuint program), (program), {program})

FW_GL_WRAP(glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures), {n, n > 0 ? textures[0] : 0})

FW_GL_WRAP(glVertexAttribPointer,
           (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),
           (index, size, type, normalized, stride, pointer),
           {index, size, type, normalized, stride, static_cast<long long>(reinterpret_cast<intptr_t>(pointer))})

FW_GL_WRAP(glUniform1i, (GLint location, GLint v0), (location, v0), {location, v0})

FW_GL_WRAP(glUniform2iv, (GLint location, GLsizei count, const GLint* value), (location, count, value),
           {location, count})

FW_GL_WRAP(glUniform3iv, (GLint location, GLsizei count, const GLint* value), (location, count, value),
           {location, count})

FW_GL_WRAP(glUniform4iv, (GLint location, GLsizei count, const GLint* value), (location, count, value),
           {location, count})

FW_GL_WRAP(glUniform1f, (GLint location, GLfloat v0), (location, v0), {location}, {v0})

FW_GL_WRAP(glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1), {location}, {v0, v1})

FW_GL_WRAP(glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2), {location},
           {v0, v1, v2})

FW_GL_WRAP(glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3), (location, v0, v1, v2, v3),
           {location}, {v0, v1, v2, v3})

FW_GL_WRAP(glUniform1fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value),
           {location, count}, floatsOf(value, static_cast<size_t>(count)))

FW_GL_WRAP(glUniform2fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value),
           {location, count}, floatsOf(value, 2u * static_cast<size_t>(count)))

FW_GL_WRAP(glUniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value),
           {location, count}, floatsOf(value, 3u * static_cast<size_t>(count)))

FW_GL_WRAP(glUniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value),
           {location, count}, floatsOf(value, 4u * static_cast<size_t>(count)))

FW_GL_WRAP(glUniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
           (location, count, transpose, value), {location, count, transpose},
           floatsOf(value, 4u * static_cast<size_t>(count)))

FW_GL_WRAP(glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
           (location, count, transpose, value), {location, count, transpose},
           floatsOf(value, 9u * static_cast<size_t>(count)))

FW_GL_WRAP(glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
           (location, count, transpose, value), {location, count, transpose},
           floatsOf(value, 16u * static_cast<size_t>(count)))

} // extern "C"
