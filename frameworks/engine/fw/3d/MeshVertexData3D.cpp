/*
 * Turns a mesh record into static GL buffers in one pass. fill makes the vertex buffer first, then
 * describes its layout attribute by attribute, uploads the vertices, and last adds one index entry
 * per sub-mesh. The vertex buffer can be absent, and the later steps check for that, so the
 * sub-meshes are added either way.
 */
#include "3d/MeshVertexData3D.h"

#include <climits>
#include <cstdint>
#include <new>

#include "3d/Bundle3D.h"

namespace fw {

namespace {

// Fills the renderer's mesh contract from a record.
class RecordMeshVertexData : public MeshVertexData {
public:
    static MeshVertexData* build(const MeshData& meshdata)
    {
        auto* data = new (std::nothrow) RecordMeshVertexData();
        if (!data) {
            return nullptr;
        }
        data->autorelease();
        data->fill(meshdata);
        return data;
    }

private:
    void fill(const MeshData& meshdata)
    {
        const int perVertexSize = meshdata.getPerVertexSize();
        // A vertex size below 4 bytes gives zero floats and so zero vertices, which skips the
        // buffer and avoids dividing by zero on the next line.
        const uint64_t floatsPerVertex = perVertexSize > 0 ? static_cast<uint64_t>(perVertexSize / 4) : 0;
        const uint64_t vertexCount = floatsPerVertex > 0 ? meshdata.vertex.size() / floatsPerVertex : 0;
        // GL takes sizes as signed ints: a buffer past that is not made.
        if (vertexCount > 0 && vertexCount * static_cast<uint64_t>(perVertexSize) <= INT_MAX) {
            _vertexBuffer = VertexBuffer::create(perVertexSize, static_cast<int>(vertexCount), GL_STATIC_DRAW);
            FW_SAFE_RETAIN(_vertexBuffer);
        }
        _vertexData = VertexData::create();
        FW_SAFE_RETAIN(_vertexData);

        int offset = 0;
        for (const MeshVertexAttrib& attrib : meshdata.attribs) {
            if (_vertexBuffer && _vertexData) {
                _vertexData->setStream(_vertexBuffer,
                                       VertexStreamAttribute(offset, attrib.vertexAttrib, static_cast<int>(attrib.type),
                                                             attrib.size, false));
            }
            // Advances for every attribute, as they lie one after another in a vertex: sizes of
            // 12, 12 and 8 bytes give offsets 0, 12 and 24.
            offset += attrib.attribSizeBytes;
        }
        _attribs = meshdata.attribs;

        if (_vertexBuffer) {
            // Whole vertices only: never more than the record's bytes.
            const uint64_t count =
                meshdata.vertex.size() * sizeof(float) / static_cast<uint64_t>(_vertexBuffer->getSizePerVertex());
            // Rounding down drops a partial vertex at the end: 100 floats at 32 bytes per vertex
            // are 400 bytes, so 12 vertices are uploaded and 4 floats left out.
            _vertexBuffer->updateVertices(meshdata.vertex.data(), static_cast<int>(count), 0);
        }

        // The record's boxes are used only when there is one per index list, which also keeps the
        // subMeshAABB[i] read in range. With three lists and two boxes, all three are computed
        // from the vertices.
        const bool computeBoxes = meshdata.subMeshAABB.size() != meshdata.subMeshIndices.size();
        for (size_t i = 0; i < meshdata.subMeshIndices.size(); ++i) {
            const MeshData::IndexArray& indices = meshdata.subMeshIndices[i];
            IndexBuffer* indexBuffer = nullptr;
            // The bound keeps the byte size, two per index, within a signed int. A list that is
            // empty or too long leaves indexBuffer null, and its sub-mesh is still added.
            if (!indices.empty() && indices.size() <= INT_MAX / sizeof(uint16_t)) {
                indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                                  static_cast<int>(indices.size()), GL_STATIC_DRAW);
                if (indexBuffer) {
                    indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
                }
            }
            const std::string id = i < meshdata.subMeshIds.size() ? meshdata.subMeshIds[i] : std::string();
            const AABB box = computeBoxes ? Bundle3D::computeSubMeshAABB(meshdata.vertex, perVertexSize, indices)
                                          : meshdata.subMeshAABB[i];
            addMeshIndexData(MeshIndexData::create(id, this, indexBuffer, box));
        }
    }
};

} // namespace

MeshVertexData* createMeshVertexData(const MeshData& meshdata)
{
    return RecordMeshVertexData::build(meshdata);
}

} // namespace fw
