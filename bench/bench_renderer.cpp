// Cost of the GL state filters on a headless GL context: a run of draws whose
// program state never changes must reach the GL with one program switch, one
// texture bind and no repeated uniform upload; and the CPU cost of a uniform
// upload the program's cache turns away. The counted GL entry points are
// wrapped at link time (see CMakeLists.txt); a non-zero repeat fails the run.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "BenchContext.h"
#include "base/AutoreleasePool.h"
#include "math/Mat4.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace {
long g_useProgram = 0;
long g_bindTexture = 0;
long g_uniforms = 0;
} // namespace

extern "C" {
void __real_glUseProgram(GLuint);
void __real_glBindTexture(GLenum, GLuint);
void __real_glUniform1i(GLint, GLint);
void __real_glUniform4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat);
void __real_glUniformMatrix4fv(GLint, GLsizei, GLboolean, const GLfloat*);

void __wrap_glUseProgram(GLuint program)
{
    ++g_useProgram;
    __real_glUseProgram(program);
}
void __wrap_glBindTexture(GLenum target, GLuint texture)
{
    ++g_bindTexture;
    __real_glBindTexture(target, texture);
}
void __wrap_glUniform1i(GLint location, GLint value)
{
    ++g_uniforms;
    __real_glUniform1i(location, value);
}
void __wrap_glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    ++g_uniforms;
    __real_glUniform4f(location, x, y, z, w);
}
void __wrap_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    ++g_uniforms;
    __real_glUniformMatrix4fv(location, count, transpose, value);
}
}

namespace {

const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = FW_MVPMatrix * a_position;
}
)";

const char* const kFragment = R"(
uniform vec4 u_tint;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_tint;
}
)";

void BM_RepeatedDrawState(benchmark::State& state)
{
    auto gl = fw::bench::currentContextOrSkip(state);
    if (!gl) {
        return;
    }
    fw::GLProgram* program = fw::GLProgram::createWithByteArrays(kVertex, kFragment);
    fw::GLProgramState* programState = fw::GLProgramState::create(program);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    programState->setUniformVec4("u_tint", fw::Vec4(1, 0.5f, 0.25f, 1));
    programState->setUniformTexture("u_texture", texture);
    fw::Mat4 modelView;
    fw::Mat4::createTranslation(3, 4, 0, &modelView);

    // Counted over the whole run: only the very first draw may reach the GL.
    const int kDraws = 1000;
    fw::GL::invalidateStateCache();
    g_useProgram = g_bindTexture = g_uniforms = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            fw::GL::bindTexture2D(texture);
            programState->apply(modelView);
        }
    }
    const long useProgram = g_useProgram;
    const long binds = g_bindTexture;
    const long uniforms = g_uniforms;
    state.counters["glUseProgram"] = static_cast<double>(useProgram);
    state.counters["glBindTexture"] = static_cast<double>(binds);
    state.counters["glUniform"] = static_cast<double>(uniforms);
    // The first draw switches program, binds the texture on unit 0 and on the
    // sampler's unit, and uploads the MVP, the tint and the sampler unit.
    if (useProgram != 1 || binds != 2 || uniforms != 3) {
        state.SkipWithError("identical draws reached the GL again");
    }
    glDeleteTextures(1, &texture);
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_RepeatedDrawState)->Unit(benchmark::kMicrosecond);

void BM_CachedMatrixUpload(benchmark::State& state)
{
    auto gl = fw::bench::currentContextOrSkip(state);
    if (!gl) {
        return;
    }
    fw::GLProgram* program = fw::GLProgram::createWithByteArrays(kVertex, kFragment);
    program->use();
    const GLint location = program->getBuiltinUniformLocation(fw::GLProgram::UNIFORM_MVP_MATRIX);
    fw::Mat4 matrix;
    fw::Mat4::createTranslation(1, 2, 3, &matrix);
    program->setUniformLocationWithMatrix4fv(location, matrix.m, 1);
    g_uniforms = 0;
    for (auto _ : state) {
        program->setUniformLocationWithMatrix4fv(location, matrix.m, 1);
        benchmark::ClobberMemory();
    }
    if (g_uniforms != 0) {
        state.SkipWithError("a cache hit reached the GL");
    }
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_CachedMatrixUpload);

} // namespace

BENCHMARK_MAIN();
