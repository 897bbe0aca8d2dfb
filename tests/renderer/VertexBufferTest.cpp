// Vertex and index buffers, vertex streams, primitives and vertex-attribute
// bindings on a real context, with the buffer and draw calls they make.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "RenderTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshVertexIndexData.h"
#include "renderer/Primitive.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace fw::test {
namespace {

// The 3D subsystem's mesh data, filled directly.
class TestMeshVertexData : public MeshVertexData {
public:
    // Takes its own reference on the buffer, so the mesh data does not depend on the caller's
    // hold.
    TestMeshVertexData(VertexBuffer* buffer, std::vector<MeshVertexAttrib> attribs)
    {
        buffer->retain();
        _vertexBuffer = buffer;
        _attribs = std::move(attribs);
    }
};

class TestMeshIndexData : public MeshIndexData {
public:
    // Only the index buffer is retained here. No reference is taken on the vertex data, so the
    // caller keeps it alive for as long as this object is used.
    TestMeshIndexData(MeshVertexData* vertexData, IndexBuffer* indexBuffer)
    {
        indexBuffer->retain();
        _indexBuffer = indexBuffer;
        _vertexData = vertexData;
    }
};

using VertexBufferTest = RenderTest;

// One updateVertices() call with its expected return value and upload. The result and the upload
// are separate because a call can succeed without uploading anything.
struct UpdateCase {
    int count;
    int begin;
    bool result;
    // Expected upload in vertices; a negative count means no upload.
    long long uploadBegin;
    long long uploadCount;
};

TEST_F(VertexBufferTest, UpdatesAreClippedToTheBuffer)
{
    constexpr int kSize = 12;
    VertexBuffer* buffer = VertexBuffer::create(kSize, 100);
    ASSERT_NE(buffer, nullptr);
    // Holds 200 vertices, more than any case asks for, so the clipping seen comes from the
    // 100-vertex buffer and not from the source.
    const std::vector<unsigned char> data(kSize * 200, 7);
    // Ten vertices at 95 are cut to the five that fit. A start of -3 moves to 0 and the count
    // stays 4. A start at or past 100 uploads nothing yet returns true, while a count of zero or
    // less returns false.
    const UpdateCase cases[] = {
        {10, 95, true, 95, 5},  {10, 0, true, 0, 10},   {4, -3, true, 0, 4},  {100, 0, true, 0, 100},
        {10, 100, true, 0, -1}, {10, 250, true, 0, -1}, {0, 5, false, 0, -1}, {-2, 5, false, 0, -1},
    };
    for (const UpdateCase& c : cases) {
        GLCallRecorder::clear();
        EXPECT_EQ(buffer->updateVertices(data.data(), c.count, c.begin), c.result) << c.count << "@" << c.begin;
        const auto uploads = GLCallRecorder::callsNamed("glBufferSubData");
        if (c.uploadCount < 0) {
            EXPECT_TRUE(uploads.empty()) << c.count << "@" << c.begin;
            continue;
        }
        ASSERT_EQ(uploads.size(), 1u) << c.count << "@" << c.begin;
        // The cases count vertices but GL takes bytes: begin 95 and count 5 become offset 1140 and
        // size 60.
        const std::vector<long long> expected{GL_ARRAY_BUFFER, c.uploadBegin * kSize, c.uploadCount * kSize};
        EXPECT_EQ(uploads[0].ints, expected) << c.count << "@" << c.begin;
    }
    GLCallRecorder::clear();
    // Null data is refused before any recorded GL call is made, even with a valid range.
    EXPECT_FALSE(buffer->updateVertices(nullptr, 3, 0));
    EXPECT_TRUE(GLCallRecorder::calls().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexBufferTest, BuffersNeedPositiveSizesAndKnowTheirIndexWidth)
{
    EXPECT_EQ(VertexBuffer::create(0, 10), nullptr);
    EXPECT_EQ(VertexBuffer::create(12, 0), nullptr);
    EXPECT_EQ(VertexBuffer::create(-4, 10), nullptr);
    EXPECT_EQ(IndexBuffer::create(0, 0), nullptr);

    // The first argument selects the index width: 0 gives two-byte indices and 1 gives four-byte
    // ones.
    IndexBuffer* shorts = IndexBuffer::create(0, 30);
    IndexBuffer* ints = IndexBuffer::create(1, 30);
    ASSERT_TRUE(shorts && ints);
    EXPECT_EQ(shorts->getSizePerIndex(), 2);
    EXPECT_EQ(ints->getSizePerIndex(), 4);

    const std::vector<uint32_t> indices(40, 1);
    GLCallRecorder::clear();
    // Forty indices from 20 in a buffer of 30 leave room for ten, so the upload is 40 bytes at
    // byte offset 80.
    EXPECT_TRUE(ints->updateIndices(indices.data(), 40, 20));
    const auto uploads = GLCallRecorder::callsNamed("glBufferSubData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].ints, (std::vector<long long>{GL_ELEMENT_ARRAY_BUFFER, 80, 40}));
}

TEST_F(VertexBufferTest, StreamsOnOneBufferBindItOnce)
{
    VertexBuffer* buffer = VertexBuffer::create(20, 4);
    VertexData* data = VertexData::create();
    ASSERT_TRUE(buffer && data);
    // The attribute arguments are byte offset, attribute number, type and component count. Three
    // floats and then two fill the 20-byte vertex, so the second stream starts at byte 12.
    EXPECT_TRUE(data->setStream(buffer, VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3)));
    EXPECT_TRUE(data->setStream(buffer, VertexStreamAttribute(12, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2)));
    // Cleared after the setup, so that binds made while creating the buffer do not count against
    // the single bind expected from use().
    GLCallRecorder::clear();

    data->use();
    const auto binds = GLCallRecorder::callsNamed("glBindBuffer");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].ints, (std::vector<long long>{GL_ARRAY_BUFFER, buffer->getVBO()}));
    const auto pointers = GLCallRecorder::callsNamed("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    // The recorded values are attribute, component count, type, normalised flag, stride and
    // offset. The stride is the buffer's vertex size, not the size of the single attribute.
    EXPECT_EQ(pointers[0].ints, (std::vector<long long>{0, 3, GL_FLOAT, GL_FALSE, 20, 0}));
    EXPECT_EQ(pointers[1].ints, (std::vector<long long>{2, 2, GL_FLOAT, GL_FALSE, 20, 12}));
}

TEST_F(VertexBufferTest, ASecondStreamForANumberReplacesTheFirst)
{
    VertexBuffer* first = VertexBuffer::create(12, 4);
    VertexBuffer* second = VertexBuffer::create(12, 4);
    VertexData* data = VertexData::create();
    ASSERT_TRUE(first && second && data);
    // Read before the first setStream(), so the later comparison shows that replacing a stream
    // gives back the reference it took, whatever the count was after creation.
    const unsigned int firstCount = first->getReferenceCount();
    data->setStream(first, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    data->setStream(second, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    EXPECT_EQ(data->getVertexStreamCount(), 1u);
    EXPECT_EQ(data->getStreamBuffer(0), second);
    EXPECT_EQ(first->getReferenceCount(), firstCount);

    // A null buffer and an attribute number out of range are both refused, and neither disturbs
    // the stream already set.
    EXPECT_FALSE(data->setStream(nullptr, VertexStreamAttribute(0, 1, GL_FLOAT, 3)));
    EXPECT_FALSE(data->setStream(first, VertexStreamAttribute(0, 40, GL_FLOAT, 3)));
    EXPECT_EQ(data->getVertexStreamCount(), 1u);
}

// One index width, with the GL type and the byte offset that the draw call must carry for it.
struct PrimitiveCase {
    int indexType; // -1: no index buffer
    long long drawType;
    long long byteOffset;
};

TEST_F(VertexBufferTest, APrimitiveDrawsItsRangeAtTheIndexWidth)
{
    VertexBuffer* buffer = VertexBuffer::create(12, 16);
    VertexData* data = VertexData::create();
    ASSERT_TRUE(buffer && data);
    data->setStream(buffer, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    // Vertex data is required, whereas the index buffer may be null, as the array draw further
    // down shows.
    EXPECT_EQ(Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);

    // The start of 6 is counted in indices and scaled by their width: 6 * 2 = 12 bytes for shorts,
    // 6 * 4 = 24 for ints.
    const PrimitiveCase cases[] = {
        {0, GL_UNSIGNED_SHORT, 12},
        {1, GL_UNSIGNED_INT, 24},
    };
    for (const PrimitiveCase& c : cases) {
        IndexBuffer* indices = IndexBuffer::create(c.indexType, 12);
        Primitive* primitive = Primitive::create(data, indices, GL_TRIANGLES);
        ASSERT_NE(primitive, nullptr);
        primitive->setStart(6);
        primitive->setCount(3);
        GLCallRecorder::clear();
        primitive->draw();
        const auto draws = GLCallRecorder::callsNamed("glDrawElements");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].ints, (std::vector<long long>{GL_TRIANGLES, 3, c.drawType, c.byteOffset}));
        // Both targets are unbound afterwards.
        const auto binds = GLCallRecorder::callsNamed("glBindBuffer");
        // Only the last two binds are compared, so the number of binds made before the draw may
        // change. The element target is released first, then the array target.
        ASSERT_GE(binds.size(), 2u);
        EXPECT_EQ(binds[binds.size() - 2].ints, (std::vector<long long>{GL_ELEMENT_ARRAY_BUFFER, 0}));
        EXPECT_EQ(binds.back().ints, (std::vector<long long>{GL_ARRAY_BUFFER, 0}));
    }

    // Without indices the start goes to glDrawArrays unscaled, as a vertex number. Vertices 6 to 9
    // lie within the 16 of the buffer.
    Primitive* arrays = Primitive::create(data, nullptr, GL_LINES);
    arrays->setStart(6);
    arrays->setCount(4);
    GLCallRecorder::clear();
    arrays->draw();
    ASSERT_EQ(GLCallRecorder::count("glDrawArrays"), 1u);
    EXPECT_EQ(GLCallRecorder::callsNamed("glDrawArrays")[0].ints, (std::vector<long long>{GL_LINES, 6, 4}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Builds one small mesh and a program state for the binding tests. Each test calls makeMesh()
// itself, because the vertex-array test has to query the GPU first.
class VertexAttribBindingTest : public RenderTest {
protected:
    // Position, normal, texture coordinate: 32 bytes a vertex.
    void makeMesh()
    {
        VertexBuffer* buffer = VertexBuffer::create(32, 3);
        IndexBuffer* indices = IndexBuffer::create(0, 3);
        ASSERT_TRUE(buffer && indices);
        // Each entry gives component count, type, attribute and byte size. The sizes 12 + 12 + 8
        // add up to the 32 bytes the buffer was created with, and offsets follow from the order of
        // the entries.
        _vertexData = new TestMeshVertexData(buffer, {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                                                      {3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12},
                                                      {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}});
        // The creating reference goes to the autorelease pool, so the fixture's pointers own
        // nothing and hold only until that pool is cleared.
        _vertexData->autorelease();
        _indexData = new TestMeshIndexData(_vertexData, indices);
        _indexData->autorelease();
        // An unlit program: no a_normal.
        _state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
        ASSERT_NE(_state, nullptr);
    }

    MeshVertexData* _vertexData = nullptr;
    MeshIndexData* _indexData = nullptr;
    GLProgramState* _state = nullptr;
};

TEST_F(VertexAttribBindingTest, ThePairSharesOneBinding)
{
    makeMesh();
    VertexAttribBinding* binding = VertexAttribBinding::create(_indexData, _state);
    ASSERT_NE(binding, nullptr);
    // A second create() with the same index data and state returns the existing object. The key is
    // the program state and not its program: another state over the same program gets its own
    // binding.
    EXPECT_EQ(VertexAttribBinding::create(_indexData, _state), binding);

    GLProgramState* other = GLProgramState::create(_state->getGLProgram());
    EXPECT_NE(VertexAttribBinding::create(_indexData, other), binding);
    EXPECT_EQ(VertexAttribBinding::create(nullptr, _state), nullptr);
}

TEST_F(VertexAttribBindingTest, AnUnusedAttributeStillTakesItsBytes)
{
    makeMesh();
    VertexAttribBinding* binding = VertexAttribBinding::create(_indexData, _state);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->getVAO(), 0u) << "the configuration has no vertex-array objects";
    // The mask holds only attributes that the program uses. With position as attribute 0 and the
    // texture coordinate as 2 it is 1 + 4 = 5, and the normal's bit stays clear.
    EXPECT_EQ(binding->getVertexAttribsFlags(),
              (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    GLCallRecorder::clear();

    binding->bind();
    const auto pointers = GLCallRecorder::callsNamed("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    std::vector<std::vector<long long>> seen = {pointers[0].ints, pointers[1].ints};
    // Sorted by attribute number, the first value of each call, so the test does not depend on the
    // order in which attributes are set.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen[0], (std::vector<long long>{0, 3, GL_FLOAT, GL_FALSE, 32, 0}));
    // The offset is 24 and not 12, because the skipped normal still occupies its 12 bytes.
    // Dropping them would read normals as texture coordinates.
    EXPECT_EQ(seen[1], (std::vector<long long>{2, 2, GL_FLOAT, GL_FALSE, 32, 24}));
    const auto binds = GLCallRecorder::callsNamed("glBindBuffer");
    ASSERT_EQ(binds.size(), 2u);
    // The vertex buffer is bound before the index buffer. unbind() later makes two binds again,
    // one for each target.
    EXPECT_EQ(binds[0].ints[1], _vertexData->getVertexBuffer()->getVBO());
    EXPECT_EQ(binds[1].ints[1], _indexData->getIndexBuffer()->getVBO());

    GLCallRecorder::clear();
    binding->unbind();
    EXPECT_EQ(GLCallRecorder::count("glBindBuffer"), 2u);
}

TEST_F(VertexAttribBindingTest, WithVertexArrayObjectsBindingIsOneObjectBind)
{
    // Has to run before the support query and before create(). In the test above, which does not
    // call it, the binding gets no vertex-array object.
    gatherGPUInfo();
    if (!Configuration::getInstance()->supportsShareableVAO()) {
        GTEST_SKIP() << "this context has no vertex-array objects";
    }
    makeMesh();
    // Cleared before create() and not after it, because the pointer and enable calls are made
    // during creation.
    GLCallRecorder::clear();
    VertexAttribBinding* binding = VertexAttribBinding::create(_indexData, _state);
    ASSERT_NE(binding, nullptr);
    EXPECT_NE(binding->getVAO(), 0u);
    // Recorded once, at creation.
    EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 2u);
    EXPECT_EQ(GLCallRecorder::count("glEnableVertexAttribArray"), 2u);

    GLCallRecorder::clear();
    binding->bind();
    // Attribute pointers and buffer bindings are stored in the vertex-array object, so binding it
    // repeats none of those calls.
    EXPECT_TRUE(GLCallRecorder::calls().empty());
    binding->unbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace fw::test
