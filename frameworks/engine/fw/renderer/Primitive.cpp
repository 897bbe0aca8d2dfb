/*
 * Draws a range of vertices, through indices when there are any, with one GL call. init retains
 * both buffers and the destructor releases them; the start and count set afterwards decide what
 * draw covers.
 */
#include "renderer/Primitive.h"

#include <cstdint>
#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"

namespace fw {

Primitive* Primitive::create(VertexData* verts, IndexBuffer* indices, int type)
{
    return initAutoreleased(new (std::nothrow) Primitive(),
                            [&](Primitive* object) { return object->init(verts, indices, type); });
}

bool Primitive::init(VertexData* verts, IndexBuffer* indices, int type)
{
    if (!verts) {
        return false;
    }
    if (verts != _verts) {
        verts->retain();
        FW_SAFE_RELEASE(_verts);
        _verts = verts;
    }
    if (indices != _indices) {
        FW_SAFE_RETAIN(indices);
        FW_SAFE_RELEASE(_indices);
        _indices = indices;
    }
    _type = type;
    // The range starts out empty, so nothing is drawn until setCount is called.
    _start = 0;
    _count = 0;
    return true;
}

Primitive::~Primitive()
{
    FW_SAFE_RELEASE(_verts);
    FW_SAFE_RELEASE(_indices);
}

void Primitive::draw()
{
    if (!_verts) {
        return;
    }
    _verts->use();
    if (_indices) {
        const GLenum indexType = _indices->is32Bit() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // GL wants a byte offset into the bound index buffer, not an index number: start 6 with
        // two-byte indices gives 12.
        const intptr_t offset = static_cast<intptr_t>(_start) * _indices->getSizePerIndex();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices->getVBO());
        glDrawElements(static_cast<GLenum>(_type), _count, indexType, reinterpret_cast<const GLvoid*>(offset));
    } else {
        glDrawArrays(static_cast<GLenum>(_type), _start, _count);
    }
    // Left bound, these buffers would make later client-side pointers be read as offsets.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace fw
