// What the frame-state, off-screen target and vertex stream tests share: a
// colour texture made in code, a full-viewport quad drawn through the vertex
// streams, and a fixture that puts the frame state the tests change back to
// the GL's defaults.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "RenderTestSupport.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexStreams.h"

namespace fw::test {

// A width x height RGBA texture holding `pixels` (rows bottom-up), or
// uninitialised for an empty vector. Nearest filtering, so it is complete.
inline GLuint makeTexture(GLsizei width, GLsizei height, const std::vector<unsigned char>& pixels = {})
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GL::bindTexture2D(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
    GL::bindTexture2D(static_cast<GLuint>(0));
    return texture;
}

// The four corners of the clip-space square at depth z, as a triangle strip.
inline std::array<V3F_C4B_T2F, 4> viewportQuad(const Color4B& color, float z)
{
    return {{
        {Vec3(-1.0f, -1.0f, z), color, Tex2F()},
        {Vec3(1.0f, -1.0f, z), color, Tex2F()},
        {Vec3(-1.0f, 1.0f, z), color, Tex2F()},
        {Vec3(1.0f, 1.0f, z), color, Tex2F()},
    }};
}

// The position-and-colour program without a model-view, in use with the
// director's projection (the stand-in's identity), with the arrays of vertex
// array 0 set for it and blending off.
inline bool useFlatColorProgram()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    if (!program) {
        return false;
    }
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::bindVAO(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    return true;
}

// Fills the viewport with `color` at depth z, from client memory.
inline void fillViewport(const Color4B& color, float z = 0.0f)
{
    ASSERT_TRUE(useFlatColorProgram());
    const std::array<V3F_C4B_T2F, 4> quad = viewportQuad(color, z);
    VertexStreams::pointAtClientMemory(VertexStreams::interleaved(quad.data(), 3));
    VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

inline std::array<int, 4> rgba(const Color4B& c)
{
    return {c.r, c.g, c.b, c.a};
}

// Puts back the GL defaults of what these tests change, and the test frame
// buffer with its viewport.
class FrameStateTest : public RenderTest {
protected:
    void TearDown() override
    {
        if (_gl) {
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClearDepthf(1.0f);
            glClearStencil(0);
            glDepthMask(GL_TRUE);
            glDepthFunc(GL_LESS);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilMask(0xFFFFFFFFu);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            _gl->makeCurrent();
        }
        RenderTest::TearDown();
    }
};

} // namespace fw::test
