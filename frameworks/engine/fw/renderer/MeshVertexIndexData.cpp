/*
 * Ties a mesh's shared vertices to the index lists of its sub-meshes. The vertex data keeps its
 * index datas in a retaining list, while each index data holds only a plain pointer back, so the
 * pair cannot keep each other alive. addMeshIndexData sets that back pointer, the destructor
 * clears it, and getVertexBuffer follows it to reach the buffer.
 */
#include "renderer/MeshVertexIndexData.h"

#include "base/fwCreate.h"

#include <new>

namespace fw {

MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                     const AABB& aabb)
{
    return initAutoreleased(new (std::nothrow) MeshIndexData(), [&](MeshIndexData* indexData) {
        indexData->_id = id;
        indexData->_vertexData = vertexData;
        FW_SAFE_RETAIN(indexBuffer);
        indexData->_indexBuffer = indexBuffer;
        indexData->_aabb = aabb;
        return true;
    });
}

VertexBuffer* MeshIndexData::getVertexBuffer() const
{
    return _vertexData ? _vertexData->getVertexBuffer() : nullptr;
}

MeshVertexData::~MeshVertexData()
{
    // An index data may outlive its owner (a binding retains it): it must
    // not keep pointing here.
    for (MeshIndexData* indexData : _indexs) {
        // An index data that by now names another vertex data as its owner keeps that pointer.
        if (indexData->_vertexData == this) {
            indexData->_vertexData = nullptr;
        }
    }
    _indexs.clear();
    FW_SAFE_RELEASE(_vertexData);
    FW_SAFE_RELEASE(_vertexBuffer);
}

bool MeshVertexData::hasAttribute(int attrib) const
{
    for (const MeshVertexAttrib& entry : _attribs) {
        if (entry.vertexAttrib == attrib) {
            return true;
        }
    }
    return false;
}

MeshIndexData* MeshVertexData::getMeshIndexDataByIndex(ptrdiff_t index) const
{
    // Testing the sign first turns -1 into null; with three entries, index 3 gives null too.
    return (index >= 0 && index < _indexs.size()) ? _indexs.at(index) : nullptr;
}

MeshIndexData* MeshVertexData::findIndexDataById(const std::string& id) const
{
    for (MeshIndexData* indexData : _indexs) {
        if (indexData->getId() == id) {
            return indexData;
        }
    }
    return nullptr;
}

void MeshVertexData::addMeshIndexData(MeshIndexData* indexData)
{
    if (!indexData) {
        return;
    }
    indexData->_vertexData = this;
    _indexs.pushBack(indexData);
}

} // namespace fw
