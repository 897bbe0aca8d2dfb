// Vertex streams on the test context: each way a node streams vertices (client
// memory, a buffer object, a vertex-array object, indices of either kind)
// draws its quad and leaves the bindings it promises, and building a
// vertex-array object leaves the arrays of vertex array 0, which the state
// cache records, as they were.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>

#include "FrameStateTestSupport.h"
#include "GLCallRecorder.h"

namespace fw::test {
namespace {

using VertexStreamsTest = FrameStateTest;

GLuint binding(GLenum which)
{
    GLint bound = 0;
    glGetIntegerv(which, &bound);
    return static_cast<GLuint>(bound);
}

bool arrayEnabled(GLuint index)
{
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

enum class Way { ClientArrays, ClientElements, BufferArrays, BufferElements, VertexArrayObject };

struct StreamCase {
    const char* name;
    Way way;
};

class VertexStreamsWayTest : public FrameStateTest, public ::testing::WithParamInterface<StreamCase> {};

// The viewport quad in one colour per way, over a red frame; after the draw,
// no element buffer is left bound by the client-memory ways, and the buffer
// ways leave their buffer bound until the caller unbinds it.
TEST_P(VertexStreamsWayTest, EachWayDrawsItsQuad)
{
    const StreamCase& c = GetParam();
    if (c.way == Way::VertexArrayObject) {
        gatherGPUInfo();
        if (!GL::vertexArrayObjectsAvailable()) {
            GTEST_SKIP() << "this context has no vertex-array objects";
        }
    }
    GLFrameState::setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    GLFrameState::clearBuffers(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(useFlatColorProgram());

    const Color4B color(static_cast<GLubyte>(40 * static_cast<int>(c.way)), 200, 90, 255);
    const std::array<V3F_C4B_T2F, 4> quad = viewportQuad(color, 0.0f);
    static const GLushort kStrip[4] = {0, 1, 2, 3};
    GLuint vertices = 0;
    GLuint indices = 0;
    GLuint vao = 0;
    if (c.way == Way::ClientArrays || c.way == Way::ClientElements) {
        // A buffer left bound by earlier drawing must not take the pointers.
        vertices = VertexStreams::createBuffer();
        VertexStreams::uploadArrayBuffer(vertices, quad.data(), sizeof(quad), GL_STATIC_DRAW);
        indices = VertexStreams::createBuffer();
        VertexStreams::uploadElementBuffer(indices, kStrip, sizeof(kStrip), GL_STATIC_DRAW);
        VertexStreams::pointAtClientMemory(VertexStreams::interleaved(quad.data(), 3));
        EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), 0u);
        if (c.way == Way::ClientArrays) {
            VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
            EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), indices) << "arrays leave the element buffer alone";
        } else {
            VertexStreams::drawClientElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, kStrip);
            EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0u);
        }
    } else {
        vertices = VertexStreams::createBuffer();
        ASSERT_NE(vertices, 0u);
        if (c.way == Way::VertexArrayObject) {
            vao = GL::genVAO();
            GL::bindVAO(vao);
        }
        VertexStreams::uploadArrayBuffer(vertices, quad.data(), sizeof(quad), GL_STATIC_DRAW);
        EXPECT_EQ(binding(GL_ARRAY_BUFFER_BINDING), vertices);
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, static_cast<GLint>(sizeof(quad)));
        if (c.way == Way::VertexArrayObject) {
            VertexStreams::recordArrays(VertexStreams::interleaved<V3F_C4B_T2F>(nullptr, 3));
            GL::bindVAO(0);
            VertexStreams::bindArrayBuffer(0);
            GL::bindVAO(vao);
        } else {
            VertexStreams::pointAttributes(VertexStreams::interleaved<V3F_C4B_T2F>(nullptr, 3));
        }
        if (c.way == Way::BufferElements) {
            indices = VertexStreams::createBuffer();
            VertexStreams::uploadElementBuffer(indices, kStrip, sizeof(kStrip), GL_STATIC_DRAW);
            EXPECT_EQ(binding(GL_ELEMENT_ARRAY_BUFFER_BINDING), indices);
            VertexStreams::drawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr);
        } else {
            VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        GL::bindVAO(0);
    }
    EXPECT_EQ(GLTestContext::pixel(5, 9), rgba(color));
    EXPECT_EQ(GLCallRecorder::draws(), 1u);

    VertexStreams::bindArrayBuffer(0);
    VertexStreams::bindElementBuffer(0);
    GL::deleteVAO(vao);
    VertexStreams::deleteBuffer(vertices);
    VertexStreams::deleteBuffer(indices);
    EXPECT_EQ(vertices, 0u);
    EXPECT_EQ(indices, 0u);
}

const StreamCase kWays[] = {
    {"ClientArrays", Way::ClientArrays},           {"ClientElements", Way::ClientElements},
    {"BufferArrays", Way::BufferArrays},           {"BufferElements", Way::BufferElements},
    {"VertexArrayObject", Way::VertexArrayObject},
};
INSTANTIATE_TEST_SUITE_P(Ways, VertexStreamsWayTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// Arrays switched on inside a vertex-array object belong to it: vertex array
// 0 keeps only what the state cache switched on, so the cache's record stays
// true.
TEST_F(VertexStreamsTest, RecordingAVertexArrayObjectLeavesTheCachedArraysAlone)
{
    gatherGPUInfo();
    if (!GL::vertexArrayObjectsAvailable()) {
        GTEST_SKIP() << "this context has no vertex-array objects";
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    const GLuint vao = GL::genVAO();
    GLuint buffer = VertexStreams::createBuffer();
    GL::bindVAO(vao);
    VertexStreams::uploadArrayBuffer(buffer, nullptr, 96, GL_DYNAMIC_DRAW);
    VertexStreams::recordArrays(VertexStreams::interleaved<V2F_C4B_T2F>(nullptr, 2));
    for (GLuint i : {0u, 1u, 2u}) {
        EXPECT_TRUE(arrayEnabled(i)) << "array " << i << " of the new object";
    }
    GL::bindVAO(0);
    VertexStreams::bindArrayBuffer(0);
    EXPECT_TRUE(arrayEnabled(0));
    EXPECT_FALSE(arrayEnabled(1));
    EXPECT_FALSE(arrayEnabled(2));

    GL::enableVertexAttribs(0);
    GL::deleteVAO(vao);
    VertexStreams::deleteBuffer(buffer);
}

} // namespace
} // namespace fw::test
