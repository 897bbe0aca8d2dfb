// A mesh record turned into GL buffers: the stream table, one index data per
// sub-mesh with its id and box, and a draw through either attribute path.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/MeshVertexData3D.h"
#include "GLCallRecorder.h"
#include "Mesh3DTestSupport.h"
#include "base/Configuration.h"
#include "renderer/VertexIndexData.h"

namespace fw::test {
namespace {

using MeshVertexDataTest = Mesh3DTest;

// Exact comparison is enough here: the corners are small whole numbers taken unchanged from the
// vertices or the given boxes.
bool sameBox(const AABB& a, const AABB& b)
{
    return a._min == b._min && a._max == b._max;
}

TEST_F(MeshVertexDataTest, TheVerticesGoToOneStaticBufferWithAStreamPerAttribute)
{
    MeshData mesh;
    // Position, normal, texture coordinate: 32 bytes, 2 vertices.
    mesh.vertex.assign(16, 0.5f);
    // The last number is each attribute's size in bytes, and 12 + 12 + 8 = 32 makes the vertex
    // size. The 16 floats are 64 bytes, hence 2 vertices.
    mesh.attribs = {positionAttrib(),
                    {3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12},
                    {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}};
    mesh.subMeshIndices = {{0, 1, 1}};
    // Cleared just before the call, so the byte count covers only this mesh: 64 for the vertices
    // and 6 for three 16-bit indices, 70 in all.
    GLCallRecorder::clear();
    MeshVertexData* data = createMeshVertexData(mesh);
    ASSERT_NE(data, nullptr);

    VertexBuffer* buffer = data->getVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getSizePerVertex(), 32);
    EXPECT_EQ(buffer->getVertexNumber(), 2);
    EXPECT_EQ(buffer->getUsage(), static_cast<GLenum>(GL_STATIC_DRAW));
    EXPECT_EQ(GLCallRecorder::uploadedBytes(), 16 * 4 + 3 * 2) << "every vertex and index, once";

    struct Stream {
        int semantic;
        int offset;
        int size;
    };
    // The record holds no offsets. Each one is the sum of the sizes before it: 0, then 12, then 12
    // + 12 = 24.
    for (const Stream& s :
         {Stream{GLProgram::VERTEX_ATTRIB_POSITION, 0, 3}, Stream{GLProgram::VERTEX_ATTRIB_NORMAL, 12, 3},
          Stream{GLProgram::VERTEX_ATTRIB_TEX_COORD, 24, 2}}) {
        const VertexStreamAttribute* attribute = data->getVertexData()->getStreamAttribute(s.semantic);
        ASSERT_NE(attribute, nullptr) << s.semantic;
        EXPECT_EQ(attribute->offset, s.offset);
        EXPECT_EQ(attribute->size, s.size);
        EXPECT_FALSE(attribute->normalize);
        EXPECT_EQ(data->getVertexData()->getStreamBuffer(s.semantic), buffer);
    }
    EXPECT_TRUE(data->hasAttribute(GLProgram::VERTEX_ATTRIB_NORMAL));
    EXPECT_FALSE(data->hasAttribute(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT));
    EXPECT_EQ(data->getMeshVertexAttribCount(), 3);

    MeshIndexData* part = data->getMeshIndexDataByIndex(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getMeshVertexData(), data);
    EXPECT_EQ(part->getVertexBuffer(), buffer);
    EXPECT_EQ(part->getIndexBuffer()->getIndexNumber(), 3);
    EXPECT_FALSE(part->getIndexBuffer()->is32Bit());
    EXPECT_EQ(part->getPrimitiveType(), static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(data->getMeshIndexDataByIndex(1), nullptr);
}

struct BoxCase {
    const char* name;
    std::vector<AABB> given;
    std::vector<AABB> expected;
};

TEST_F(MeshVertexDataTest, BoxesAreComputedUnlessThereIsOnePerSubMesh)
{
    MeshData mesh = leftHalfRecord();
    // The first list uses vertices 0 to 2, which span (-1, -1, 0) to (0, 1, 0). The second uses
    // vertex 4 at (5, 6, 7) and vertex 3 at (0, 1, 0), which are the corners of its box.
    mesh.subMeshIndices = {{0, 1, 2}, {4, 3}};
    const AABB first(Vec3(-1, -1, 0), Vec3(0, 1, 0));
    const AABB second(Vec3(0, 1, 0), Vec3(5, 6, 7));
    const AABB given1(Vec3(-9, -9, -9), Vec3(9, 9, 9));
    const AABB given2(Vec3(1, 1, 1), Vec3(2, 2, 2));
    // Given boxes count only when there is one for each sub-mesh. A single box for two lists is
    // dropped altogether, so even the first sub-mesh gets a computed one.
    const BoxCase cases[] = {
        {"one box for two lists", {given1}, {first, second}},
        {"no box", {}, {first, second}},
        {"two boxes", {given1, given2}, {given1, given2}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        mesh.subMeshAABB = c.given;
        MeshVertexData* data = createMeshVertexData(mesh);
        ASSERT_EQ(data->getMeshIndexDataCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(sameBox(data->getMeshIndexDataByIndex(i)->getAABB(), c.expected[i])) << i;
        }
    }
}

TEST_F(MeshVertexDataTest, SubMeshesWithoutAnIdHaveTheEmptyOneAndLookUpFindsTheFirst)
{
    MeshData mesh = leftHalfRecord();
    mesh.subMeshIndices = {{0}, {1}, {2}};
    // Ids are matched to index lists by position, so the single id goes to sub-mesh 0.
    mesh.subMeshIds = {"body"};
    MeshVertexData* data = createMeshVertexData(mesh);
    ASSERT_EQ(data->getMeshIndexDataCount(), 3);
    EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getId(), "body");
    EXPECT_EQ(data->getMeshIndexDataByIndex(1)->getId(), "");
    EXPECT_EQ(data->getMeshIndexDataByIndex(2)->getId(), "");
    // Sub-meshes 1 and 2 have the same id, and the lower index wins.
    EXPECT_EQ(data->findIndexDataById(""), data->getMeshIndexDataByIndex(1));
    EXPECT_EQ(data->findIndexDataById("body"), data->getMeshIndexDataByIndex(0));
    EXPECT_EQ(data->findIndexDataById("head"), nullptr);
}

TEST_F(MeshVertexDataTest, RecordsWithoutAddressableBuffersKeepTheirSubMeshes)
{
    struct Case {
        const char* name;
        std::vector<float> vertex;
        std::vector<MeshVertexAttrib> attribs;
        bool vertexBuffer;
    };
    // A vertex buffer needs vertices and a layout of at least one float. The 2-byte layout and the
    // -12 one fail that. In the last row 16 bytes hold one whole 12-byte vertex, and the 4 left
    // over do not prevent the buffer.
    const Case cases[] = {
        {"no vertices", {}, {positionAttrib()}, false},
        {"no layout", {1, 2, 3}, {}, false},
        {"a layout under one float", {1, 2, 3}, {{1, GL_UNSIGNED_BYTE, 0, 2}}, false},
        {"a negative layout", {1, 2, 3}, {{3, GL_FLOAT, 0, -12}}, false},
        {"a partial last vertex", {1, 2, 3, 4}, {positionAttrib()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData mesh;
        mesh.vertex = c.vertex;
        mesh.attribs = c.attribs;
        // The second list is empty on purpose: it still counts as a sub-mesh, but has no index
        // buffer and an empty box.
        mesh.subMeshIndices = {{0, 0, 0}, {}};
        MeshVertexData* data = createMeshVertexData(mesh);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getVertexBuffer() != nullptr, c.vertexBuffer);
        ASSERT_EQ(data->getMeshIndexDataCount(), 2);
        EXPECT_NE(data->getMeshIndexDataByIndex(0)->getIndexBuffer(), nullptr);
        EXPECT_EQ(data->getMeshIndexDataByIndex(1)->getIndexBuffer(), nullptr);
        EXPECT_TRUE(data->getMeshIndexDataByIndex(1)->getAABB().isEmpty());
    }
    // GL holds an error until it is read, so one check after the loop covers every row.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshVertexDataTest, AnIndexDataOutlivingItsOwnerForgetsIt)
{
    MeshVertexData* data = createMeshVertexData(leftHalfRecord());
    MeshIndexData* part = data->getMeshIndexDataByIndex(0);
    // Without this reference the index data would go together with its owner when the pool is
    // cleared.
    part->retain();
    // Drops the last reference to the vertex data, so data must not be used after this line. The
    // surviving part has to have cleared its pointer back to it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(part->getMeshVertexData(), nullptr);
    EXPECT_EQ(part->getVertexBuffer(), nullptr);
    part->release();
}

// The parameter chooses the attribute path: true draws through a vertex-array object, false
// without one.
class MeshVertexDataDrawTest : public Mesh3DTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MeshVertexDataDrawTest, ASubMeshDrawsWhereItsVerticesAre)
{
    if (GetParam()) {
        // Only the vertex-array run gathers the GPU information, and it must do so before asking
        // whether such objects are supported.
        gatherGPUInfo();
        if (!Configuration::getInstance()->supportsShareableVAO()) {
            GTEST_SKIP() << "this context has no vertex-array objects";
        }
    }
    MeshVertexData* data = createMeshVertexData(leftHalfRecord());
    Sprite3DMaterial* material =
        Sprite3DMaterial::createBuiltInMaterial(Sprite3DMaterial::MaterialType::UNLIT_NO_TEXTURE, false);
    Pass* pass = firstPass(material);
    ASSERT_NE(pass, nullptr);
    pass->getGLProgramState()->setUniformVec4("u_color", Vec4(1, 0, 0, 1));

    draw(pass, data->getMeshIndexDataByIndex(0));
    // Checks that the intended path was taken, since both paths should give the same pixels.
    EXPECT_EQ(pass->getVertexAttributeBinding()->getVAO() != 0, GetParam());
    const int size = GLTestContext::kSize;
    // The quad spans clip x from -1 to 0. A quarter of the width is about x = -0.5, inside it and
    // red; three quarters is about 0.5, where the black clear colour remains.
    EXPECT_EQ(pixel(size / 4, size / 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(size * 3 / 4, size / 2), (std::array<int, 4>{0, 0, 0, 255}));
}

// Bool() supplies false and true, so the draw test runs once for each path.
INSTANTIATE_TEST_SUITE_P(AttributePaths, MeshVertexDataDrawTest, ::testing::Bool(), vaoCaseName);

} // namespace
} // namespace fw::test
