#include "GLCallRecorder.h"

#include <utility>

namespace fw::test {

namespace {

std::vector<GLCall>& recorded()
{
    static std::vector<GLCall> calls;
    return calls;
}

void record(const char* name, std::vector<long long> ints, std::vector<float> floats = {}, std::string text = {})
{
    recorded().push_back(GLCall{name, std::move(ints), std::move(floats), std::move(text), {}});
}

std::vector<float> floatsOf(const GLfloat* values, size_t count)
{
    return values ? std::vector<float>(values, values + count) : std::vector<float>();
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

const std::vector<GLCall>& GLCallRecorder::calls()
{
    return recorded();
}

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
        n += call.name.compare(0, 9, "glUniform") == 0 ? 1 : 0;
    }
    return n;
}

size_t GLCallRecorder::draws()
{
    return count("glDrawElements") + count("glDrawArrays");
}

long long GLCallRecorder::uploadedBytes()
{
    long long bytes = 0;
    for (const GLCall& call : recorded()) {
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
using fw::test::record;

// The linker sends the engine's calls here (--wrap) and __real_ to the GL.
extern "C" {

#define FW_REAL(ret, name, params) ret __real_##name params;

FW_REAL(void, glUseProgram, (GLuint))
FW_REAL(void, glActiveTexture, (GLenum))
FW_REAL(void, glBindTexture, (GLenum, GLuint))
FW_REAL(void, glBlendFunc, (GLenum, GLenum))
FW_REAL(void, glEnable, (GLenum))
FW_REAL(void, glDisable, (GLenum))
FW_REAL(void, glEnableVertexAttribArray, (GLuint))
FW_REAL(void, glDisableVertexAttribArray, (GLuint))
FW_REAL(void, glBindAttribLocation, (GLuint, GLuint, const GLchar*))
FW_REAL(void, glLinkProgram, (GLuint))
FW_REAL(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))
FW_REAL(void, glCompileShader, (GLuint))
FW_REAL(void, glDeleteProgram, (GLuint))
FW_REAL(void, glDeleteTextures, (GLsizei, const GLuint*))
FW_REAL(void, glVertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))
FW_REAL(void, glUniform1i, (GLint, GLint))
FW_REAL(void, glUniform2iv, (GLint, GLsizei, const GLint*))
FW_REAL(void, glUniform3iv, (GLint, GLsizei, const GLint*))
FW_REAL(void, glUniform4iv, (GLint, GLsizei, const GLint*))
FW_REAL(void, glUniform1f, (GLint, GLfloat))
FW_REAL(void, glUniform2f, (GLint, GLfloat, GLfloat))
FW_REAL(void, glUniform3f, (GLint, GLfloat, GLfloat, GLfloat))
FW_REAL(void, glUniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))
FW_REAL(void, glUniform1fv, (GLint, GLsizei, const GLfloat*))
FW_REAL(void, glUniform2fv, (GLint, GLsizei, const GLfloat*))
FW_REAL(void, glUniform3fv, (GLint, GLsizei, const GLfloat*))
FW_REAL(void, glUniform4fv, (GLint, GLsizei, const GLfloat*))
FW_REAL(void, glUniformMatrix2fv, (GLint, GLsizei, GLboolean, const GLfloat*))
FW_REAL(void, glUniformMatrix3fv, (GLint, GLsizei, GLboolean, const GLfloat*))
FW_REAL(void, glUniformMatrix4fv, (GLint, GLsizei, GLboolean, const GLfloat*))

#undef FW_REAL

void __wrap_glUseProgram(GLuint program)
{
    record("glUseProgram", {program});
    __real_glUseProgram(program);
}

void __wrap_glActiveTexture(GLenum texture)
{
    record("glActiveTexture", {texture});
    __real_glActiveTexture(texture);
}

void __wrap_glBindTexture(GLenum target, GLuint texture)
{
    record("glBindTexture", {target, texture});
    __real_glBindTexture(target, texture);
}

void __wrap_glBlendFunc(GLenum sfactor, GLenum dfactor)
{
    record("glBlendFunc", {sfactor, dfactor});
    __real_glBlendFunc(sfactor, dfactor);
}

void __wrap_glEnable(GLenum cap)
{
    record("glEnable", {cap});
    __real_glEnable(cap);
}

void __wrap_glDisable(GLenum cap)
{
    record("glDisable", {cap});
    __real_glDisable(cap);
}

void __wrap_glEnableVertexAttribArray(GLuint index)
{
    record("glEnableVertexAttribArray", {index});
    __real_glEnableVertexAttribArray(index);
}

void __wrap_glDisableVertexAttribArray(GLuint index)
{
    record("glDisableVertexAttribArray", {index});
    __real_glDisableVertexAttribArray(index);
}

void __wrap_glBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    record("glBindAttribLocation", {program, index}, {}, name ? name : "");
    __real_glBindAttribLocation(program, index, name);
}

void __wrap_glLinkProgram(GLuint program)
{
    record("glLinkProgram", {program});
    __real_glLinkProgram(program);
}

void __wrap_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    std::string text;
    for (GLsizei i = 0; i < count; ++i) {
        if (lengths && lengths[i] >= 0) {
            text.append(strings[i], static_cast<size_t>(lengths[i]));
        } else {
            text += strings[i];
        }
    }
    record("glShaderSource", {shader, count}, {}, text);
    __real_glShaderSource(shader, count, strings, lengths);
}

void __wrap_glCompileShader(GLuint shader)
{
    record("glCompileShader", {shader});
    __real_glCompileShader(shader);
}

void __wrap_glDeleteProgram(GLuint program)
{
    record("glDeleteProgram", {program});
    __real_glDeleteProgram(program);
}

void __wrap_glDeleteTextures(GLsizei n, const GLuint* textures)
{
    record("glDeleteTextures", {n, n > 0 ? textures[0] : 0});
    __real_glDeleteTextures(n, textures);
}

void __wrap_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  const void* pointer)
{
    record("glVertexAttribPointer",
           {index, size, type, normalized, stride, static_cast<long long>(reinterpret_cast<intptr_t>(pointer))});
    __real_glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}

void __wrap_glUniform1i(GLint location, GLint v0)
{
    record("glUniform1i", {location, v0});
    __real_glUniform1i(location, v0);
}

void __wrap_glUniform2iv(GLint location, GLsizei count, const GLint* value)
{
    record("glUniform2iv", {location, count});
    __real_glUniform2iv(location, count, value);
}

void __wrap_glUniform3iv(GLint location, GLsizei count, const GLint* value)
{
    record("glUniform3iv", {location, count});
    __real_glUniform3iv(location, count, value);
}

void __wrap_glUniform4iv(GLint location, GLsizei count, const GLint* value)
{
    record("glUniform4iv", {location, count});
    __real_glUniform4iv(location, count, value);
}

void __wrap_glUniform1f(GLint location, GLfloat v0)
{
    record("glUniform1f", {location}, {v0});
    __real_glUniform1f(location, v0);
}

void __wrap_glUniform2f(GLint location, GLfloat v0, GLfloat v1)
{
    record("glUniform2f", {location}, {v0, v1});
    __real_glUniform2f(location, v0, v1);
}

void __wrap_glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2)
{
    record("glUniform3f", {location}, {v0, v1, v2});
    __real_glUniform3f(location, v0, v1, v2);
}

void __wrap_glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)
{
    record("glUniform4f", {location}, {v0, v1, v2, v3});
    __real_glUniform4f(location, v0, v1, v2, v3);
}

void __wrap_glUniform1fv(GLint location, GLsizei count, const GLfloat* value)
{
    record("glUniform1fv", {location, count}, floatsOf(value, static_cast<size_t>(count)));
    __real_glUniform1fv(location, count, value);
}

void __wrap_glUniform2fv(GLint location, GLsizei count, const GLfloat* value)
{
    record("glUniform2fv", {location, count}, floatsOf(value, 2u * static_cast<size_t>(count)));
    __real_glUniform2fv(location, count, value);
}

void __wrap_glUniform3fv(GLint location, GLsizei count, const GLfloat* value)
{
    record("glUniform3fv", {location, count}, floatsOf(value, 3u * static_cast<size_t>(count)));
    __real_glUniform3fv(location, count, value);
}

void __wrap_glUniform4fv(GLint location, GLsizei count, const GLfloat* value)
{
    record("glUniform4fv", {location, count}, floatsOf(value, 4u * static_cast<size_t>(count)));
    __real_glUniform4fv(location, count, value);
}

void __wrap_glUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    record("glUniformMatrix2fv", {location, count, transpose}, floatsOf(value, 4u * static_cast<size_t>(count)));
    __real_glUniformMatrix2fv(location, count, transpose, value);
}

void __wrap_glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    record("glUniformMatrix3fv", {location, count, transpose}, floatsOf(value, 9u * static_cast<size_t>(count)));
    __real_glUniformMatrix3fv(location, count, transpose, value);
}

void __wrap_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    record("glUniformMatrix4fv", {location, count, transpose}, floatsOf(value, 16u * static_cast<size_t>(count)));
    __real_glUniformMatrix4fv(location, count, transpose, value);
}

} // extern "C"
