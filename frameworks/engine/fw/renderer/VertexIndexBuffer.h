// GL buffer objects of fixed element size and count, filled in runs: one for
// vertices, one for 16- or 32-bit indices.
#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace fw {

class VertexBuffer : public Ref {
public:
    // Null when either number is not positive.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    // Uploads `count` vertices from vertex `begin`, clipped to the buffer (a
    // negative begin counts as 0). False for null data or a count below 1;
    // a run that lies wholly past the end writes nothing and answers true.
    bool updateVertices(const void* vertices, int count, int begin);

    int getSizePerVertex() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }
    GLenum getUsage() const { return _usage; }
    GLuint getVBO() const { return _vbo; }

    ~VertexBuffer() override;

protected:
    VertexBuffer() = default;
    bool init(int sizePerVertex, int vertexNumber, GLenum usage);

    GLuint _vbo = 0;
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

class IndexBuffer : public Ref {
public:
    enum class IndexType {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    // `type` 0 is 16-bit indices, anything else 32-bit. Null for a number
    // below 1.
    static IndexBuffer* create(int type, int number, GLenum usage = GL_STATIC_DRAW);
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW)
    {
        return create(static_cast<int>(type), number, usage);
    }

    // As VertexBuffer::updateVertices, in indices.
    bool updateIndices(const void* indices, int count, int begin);

    int getType() const { return _type; }
    bool is32Bit() const { return _type != 0; }
    int getSizePerIndex() const { return _type == 0 ? 2 : 4; }
    int getIndexNumber() const { return _indexNumber; }
    GLenum getUsage() const { return _usage; }
    GLuint getVBO() const { return _vbo; }

    ~IndexBuffer() override;

protected:
    IndexBuffer() = default;
    bool init(int type, int number, GLenum usage);

    GLuint _vbo = 0;
    int _type = 0;
    int _indexNumber = 0;
    GLenum _usage = GL_STATIC_DRAW;
};

} // namespace fw
