// A skinned sub-mesh drawn by the built-in skinned program with the skin's
// palette: the vertices go where the bone takes them.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "3d/MeshSkin.h"
#include "3d/MeshVertexData3D.h"
#include "3d/Skeleton3D.h"
#include "Mesh3DTestSupport.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

using SkinDrawTest = Mesh3DTest;

// The left half of clip space, every vertex bound wholly to bone 0:
// position, texture coordinate, blend weights, blend indices (52 bytes).
MeshData skinnedLeftHalf()
{
    MeshData mesh;
    const float corners[4][2] = {{-1, -1}, {0, -1}, {-1, 1}, {0, 1}};
    for (const auto& corner : corners) {
        const float vertex[] = {corner[0], corner[1], 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        mesh.vertex.insert(mesh.vertex.end(), std::begin(vertex), std::end(vertex));
    }
    mesh.attribs = {positionAttrib(),
                    {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8},
                    {4, GL_FLOAT, GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT, 16},
                    {4, GL_FLOAT, GLProgram::VERTEX_ATTRIB_BLEND_INDEX, 16}};
    mesh.subMeshIndices = {{0, 1, 2, 2, 1, 3}};
    return mesh;
}

TEST_F(SkinDrawTest, ThePaletteMovesTheVerticesWithTheirBone)
{
    gatherGPUInfo();
    std::vector<std::unique_ptr<NodeData>> roots;
    roots.push_back(std::make_unique<NodeData>());
    roots.back()->id = "hip";
    Skeleton3D* skeleton = Skeleton3D::create(roots);
    // Bound at x -0.5: the palette is the move from there to the bone.
    Mat4 invBindPose;
    Mat4::createTranslation(0.5f, 0, 0, &invBindPose);
    MeshSkin* skin = MeshSkin::create(skeleton, {"hip"}, {invBindPose});
    const float t[] = {0.5f, 0, 0};
    skeleton->getBoneByName("hip")->setAnimationSample(t, nullptr, nullptr, this, 1);
    skeleton->updateBoneMatrix();

    MeshVertexData* data = createMeshVertexData(skinnedLeftHalf());
    Sprite3DMaterial* material = Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::UNLIT, true);
    Pass* pass = firstPass(material);
    ASSERT_NE(pass, nullptr);
    const unsigned char white[] = {255, 255, 255, 255};
    auto* texture = new Texture2D();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    pass->setTexture(texture);
    GLProgramState* state = pass->getGLProgramState();
    state->setUniformVec4("u_color", Vec4(0, 0, 1, 1));
    state->setUniformVec4v("u_matrixPalette", static_cast<size_t>(skin->getMatrixPaletteSize()),
                           skin->getMatrixPalette());

    draw(pass, data->getMeshIndexDataByIndex(0));
    const int size = GLTestContext::kSize;
    EXPECT_EQ(pixel(size / 4, size / 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(size * 3 / 4, size / 2), (std::array<int, 4>{0, 0, 255, 255}));
}

} // namespace
} // namespace fw::test
