// A mesh's vertices in one GL vertex buffer with their attribute layout and
// stream table, and one sub-mesh's indices in a GL index buffer that points
// back at them. The 3D module fills them from a model file's mesh record;
// every sprite of the model shares them.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/fwMacros.h"
#include "base/fwVector.h"
#include "math/AABB.h"
#include "renderer/MeshVertexAttrib.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace fw {

class MeshVertexData;

class MeshIndexData : public Ref {
public:
    // Retains the index buffer (null allowed: an empty sub-mesh), keeps the
    // owner without retaining it; autoreleased.
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                 const AABB& aabb);

    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    // Null once the owner is gone.
    MeshVertexData* getMeshVertexData() const { return _vertexData; }
    VertexBuffer* getVertexBuffer() const;
    const AABB& getAABB() const { return _aabb; }
    void setAABB(const AABB& aabb) { _aabb = aabb; }
    const std::string& getId() const { return _id; }
    void setId(const std::string& id) { _id = id; }
    GLenum getPrimitiveType() const { return _primitiveType; }
    void setPrimitiveType(GLenum primitive) { _primitiveType = primitive; }

    ~MeshIndexData() override { FW_SAFE_RELEASE(_indexBuffer); }

protected:
    friend class MeshVertexData;

    MeshIndexData() = default;

    // Retained.
    IndexBuffer* _indexBuffer = nullptr;
    // The owner, which retains this index data, so not retained back; the
    // owner clears it when it goes first.
    MeshVertexData* _vertexData = nullptr;
    AABB _aabb;
    std::string _id;
    GLenum _primitiveType = GL_TRIANGLES;
};

class MeshVertexData : public Ref {
public:
    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    // The vertex buffer bound to each attribute number at its byte offset.
    VertexData* getVertexData() const { return _vertexData; }

    ptrdiff_t getMeshVertexAttribCount() const { return static_cast<ptrdiff_t>(_attribs.size()); }
    // `index` below the count; in vertex order.
    const MeshVertexAttrib& getMeshVertexAttrib(ptrdiff_t index) const { return _attribs[static_cast<size_t>(index)]; }
    // Whether some entry of the layout feeds that attribute number.
    bool hasAttribute(int attrib) const;

    // One per sub-mesh, in the record's order.
    const Vector<MeshIndexData*>& getMeshIndexDatas() const { return _indexs; }
    ptrdiff_t getMeshIndexDataCount() const { return _indexs.size(); }
    // Null for an index outside the list.
    MeshIndexData* getMeshIndexDataByIndex(ptrdiff_t index) const;
    // The first sub-mesh with that id; null when none has it.
    MeshIndexData* findIndexDataById(const std::string& id) const;

    ~MeshVertexData() override;

protected:
    MeshVertexData() = default;

    // Appends (retains) the index data and makes this its owner.
    void addMeshIndexData(MeshIndexData* indexData);

    // Retained.
    VertexData* _vertexData = nullptr;
    // Retained.
    VertexBuffer* _vertexBuffer = nullptr;
    Vector<MeshIndexData*> _indexs;
    std::vector<MeshVertexAttrib> _attribs;
};

} // namespace fw
