// A mesh's vertices in one GL vertex buffer with their attribute layout, and
// one sub-mesh's indices in a GL index buffer that points back at them.
#pragma once

#include <cstddef>
#include <vector>

#include "renderer/MeshVertexAttrib.h"
#include "base/Ref.h"
#include "base/fwMacros.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw {

class MeshVertexData : public Ref {
public:
    VertexBuffer* getVertexBuffer() const { return _vertexBuffer; }
    ptrdiff_t getMeshVertexAttribCount() const { return static_cast<ptrdiff_t>(_attribs.size()); }
    // `index` below the count; in vertex order.
    const MeshVertexAttrib& getMeshVertexAttrib(ptrdiff_t index) const { return _attribs[static_cast<size_t>(index)]; }

    ~MeshVertexData() override { FW_SAFE_RELEASE(_vertexBuffer); }

protected:
    MeshVertexData() = default;

    // Retained.
    VertexBuffer* _vertexBuffer = nullptr;
    std::vector<MeshVertexAttrib> _attribs;
};

class MeshIndexData : public Ref {
public:
    IndexBuffer* getIndexBuffer() const { return _indexBuffer; }
    MeshVertexData* getMeshVertexData() const { return _vertexData; }
    VertexBuffer* getVertexBuffer() const { return _vertexData ? _vertexData->getVertexBuffer() : nullptr; }

    ~MeshIndexData() override { FW_SAFE_RELEASE(_indexBuffer); }

protected:
    MeshIndexData() = default;

    // Retained.
    IndexBuffer* _indexBuffer = nullptr;
    // The owner, which retains this index data, so not retained back.
    MeshVertexData* _vertexData = nullptr;
};

} // namespace fw
