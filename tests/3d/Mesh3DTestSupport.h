// The GL fixture of the 3D buffer and material tests: the renderer tests'
// context and director stand-in, the context in the state the default block
// records, and one way to draw a sub-mesh with a pass and read it back.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "3d/Bundle3DData.h"
#include "3d/Sprite3DMaterial.h"
#include "RenderTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshVertexIndexData.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"

namespace fw::test {

// The first pass of the material's current technique.
inline Pass* firstPass(Material* material)
{
    Technique* technique = material ? material->getTechnique() : nullptr;
    return technique ? technique->getPassByIndex(0) : nullptr;
}

class Mesh3DTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        GL::blendFunc(GL_ONE, GL_ZERO);
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        RenderState::finalize();
        RenderState::initialize();
    }

    void TearDown() override
    {
        // The stores hold program states of programs the fixture drops.
        Sprite3DMaterial::releaseBuiltInMaterial();
        Sprite3DMaterial::releaseCachedMaterial();
        RenderTest::TearDown();
    }

    // Clears to black, draws the sub-mesh with the pass at the identity
    // model-view (the stand-in's projection is the identity too, so
    // positions are clip coordinates).
    static void draw(Pass* pass, MeshIndexData* indexData)
    {
        VertexAttribBinding* binding = VertexAttribBinding::create(indexData, pass->getGLProgramState());
        ASSERT_NE(binding, nullptr);
        pass->setVertexAttribBinding(binding);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        pass->bind(Mat4::IDENTITY, true);
        glDrawElements(indexData->getPrimitiveType(), indexData->getIndexBuffer()->getIndexNumber(), GL_UNSIGNED_SHORT,
                       nullptr);
        pass->unbind();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static std::array<int, 4> pixel(int x, int y) { return GLTestContext::pixel(x, y); }
};

// Positions only (12 bytes a vertex).
inline MeshVertexAttrib positionAttrib()
{
    return MeshVertexAttrib{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12};
}

// The left half of clip space as two triangles, and one far vertex.
inline MeshData leftHalfRecord()
{
    MeshData mesh;
    mesh.vertex = {-1, -1, 0, 0, -1, 0, -1, 1, 0, 0, 1, 0, 5, 6, 7};
    mesh.attribs = {positionAttrib()};
    mesh.attribCount = 1;
    mesh.subMeshIndices = {{0, 1, 2, 2, 1, 3}};
    mesh.subMeshCount = 1;
    return mesh;
}

} // namespace fw::test
