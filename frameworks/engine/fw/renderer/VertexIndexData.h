// A set of vertex streams: each a vertex buffer plus where one attribute lies
// inside its vertices. It enables and points the GL attribute arrays.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/Ref.h"

namespace fw {

class VertexBuffer;

// Where one attribute lies in a vertex: `semantic` is the attribute number
// (0 position ... 10 binormal), `type` and `size` the GL component type and count.
struct VertexStreamAttribute {
    bool normalize = false;
    int offset = 0;
    int semantic = 0;
    int type = GL_FLOAT;
    int size = 0;

    VertexStreamAttribute() = default;
    VertexStreamAttribute(int offset_, int semantic_, int type_, int size_, bool normalize_ = false)
        : normalize(normalize_), offset(offset_), semantic(semantic_), type(type_), size(size_)
    {
    }
};

class VertexData : public Ref {
public:
    // Autoreleased, without streams.
    static VertexData* create();

    // Adds the stream of the attribute's number, or replaces it. False for a
    // null buffer or an attribute number the GL layer cannot enable (0 to 15).
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& attribute);
    void removeStream(int semantic);

    size_t getVertexStreamCount() const { return _streams.size(); }
    // Null when there is no stream for the number.
    const VertexStreamAttribute* getStreamAttribute(int semantic) const;
    VertexBuffer* getStreamBuffer(int semantic) const;

    // Enables exactly the streams' attribute arrays and points each of them,
    // binding every distinct buffer once. The last buffer stays bound.
    void use();

    ~VertexData() override;

protected:
    VertexData() = default;

    struct Stream {
        VertexBuffer* buffer = nullptr;
        VertexStreamAttribute attribute;
    };
    // By attribute number, so use() walks them in increasing order.
    std::map<int, Stream> _streams;
};

} // namespace fw
