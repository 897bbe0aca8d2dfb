// Vertex data, an optional index buffer, a GL primitive mode and a range of
// vertices or indices: something that draws itself in one call.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace fw {

class IndexBuffer;
class VertexData;

class Primitive : public Ref {
public:
    // Null without vertex data. The index buffer may be null: then the
    // range counts vertices.
    static Primitive* create(VertexData* verts, IndexBuffer* indices, int type);

    VertexData* getVertexData() const { return _verts; }
    IndexBuffer* getIndexData() const { return _indices; }
    int getType() const { return _type; }

    void setStart(int start) { _start = start; }
    int getStart() const { return _start; }
    // The number of vertices or indices drawn.
    void setCount(int count) { _count = count; }
    int getCount() const { return _count; }

    void draw();

    ~Primitive() override;

protected:
    Primitive() = default;
    bool init(VertexData* verts, IndexBuffer* indices, int type);

    VertexData* _verts = nullptr;
    IndexBuffer* _indices = nullptr;
    int _start = 0;
    int _count = 0;
    int _type = GL_POINTS;
};

} // namespace fw
