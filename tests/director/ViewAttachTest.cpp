// A view handed to the director may come with a new GL context, which numbers
// its programs from the start again: what the GL state cache remembers of the
// old context must not skip the first requests in the new one.
#include "DirectorTestSupport.h"
#include "renderer/GLStateCache.h"

namespace fw::test {
namespace {

// The least linked program this context can use.
GLuint linkedProgram()
{
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
    const GLuint program = glCreateProgram();
    for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

GLuint currentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

// Both contexts outlive the director's purge at tear-down.
class ViewAttachTest : public DirectorTest {
protected:
    HeadlessGL first;
    HeadlessGL second;
};

TEST_F(ViewAttachTest, ANewViewsContextGetsItsFirstProgramEvenUnderTheOldNumber)
{
    if (!first.open(16, 16)) {
        GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << first.why << ")";
    }
    auto* firstView = new TestGLView(first.context.get());
    firstView->setFrameSize(16, 16);
    director->setOpenGLView(firstView);
    firstView->release();
    const GLuint oldProgram = linkedProgram();
    GL::useProgram(oldProgram);
    ASSERT_EQ(currentProgram(), oldProgram);

    ASSERT_TRUE(second.open(16, 16)) << second.why;
    const GLuint newProgram = linkedProgram();
    ASSERT_EQ(newProgram, oldProgram) << "each context numbers its programs from the start";
    auto* secondView = new TestGLView(second.context.get());
    secondView->setFrameSize(16, 16);
    director->setOpenGLView(secondView);
    secondView->release();

    GL::useProgram(newProgram);
    EXPECT_EQ(currentProgram(), newProgram);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace fw::test
