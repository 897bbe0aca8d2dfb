/*
 * Keeps one vertex buffer and attribute layout per attribute number and hands the whole set to GL
 * in one call. setStream takes a reference on the buffer, and replacing the stream, removing it or
 * destroying the object gives that reference back. use() walks the map twice: first to build the
 * mask for the state cache, then to bind buffers and set pointers. It reads the buffer names
 * afresh on each call, so streams may change between draws, but use() must run again before a
 * change reaches GL.
 */
#include "renderer/VertexIndexData.h"

#include <new>

#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLStateCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw {

VertexData* VertexData::create()
{
    return autoreleased(new (std::nothrow) VertexData());
}

VertexData::~VertexData()
{
    for (auto& entry : _streams) {
        entry.second.buffer->release();
    }
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& attribute)
{
    if (!buffer) {
        return false;
    }
    // The stream's bit in the enable mask is 1 << number; beyond the arrays
    // the state cache tracks it would be lost or overflow the mask.
    if (attribute.semantic < 0 || attribute.semantic >= static_cast<int>(GL::MAX_ATTRIBUTES)) {
        log("VertexData::setStream: attribute number %d is out of range", attribute.semantic);
        return false;
    }
    // Retained before the old buffer is released: when the same buffer is set again, releasing
    // first could destroy it while it is still needed.
    buffer->retain();
    auto it = _streams.find(attribute.semantic);
    if (it != _streams.end()) {
        it->second.buffer->release();
        it->second.buffer = buffer;
        it->second.attribute = attribute;
    } else {
        _streams.emplace(attribute.semantic, Stream{buffer, attribute});
    }
    return true;
}

void VertexData::removeStream(int semantic)
{
    auto it = _streams.find(semantic);
    if (it != _streams.end()) {
        it->second.buffer->release();
        _streams.erase(it);
    }
}

const VertexStreamAttribute* VertexData::getStreamAttribute(int semantic) const
{
    auto it = _streams.find(semantic);
    // The pointer leads into the map entry. Adding other streams leaves it valid, replacing this
    // stream changes what it shows, and removing the stream leaves it dangling.
    return it == _streams.end() ? nullptr : &it->second.attribute;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const
{
    auto it = _streams.find(semantic);
    return it == _streams.end() ? nullptr : it->second.buffer;
}

void VertexData::use()
{
    uint32_t flags = 0;
    for (const auto& entry : _streams) {
        // Streams 0, 1 and 6 give 1 + 2 + 64 = 67. The range check in setStream keeps the shift
        // valid.
        flags |= 1u << entry.first;
    }
    GL::enableVertexAttribs(flags);

    bool anyBound = false;
    GLuint lastVBO = 0;
    for (const auto& entry : _streams) {
        const Stream& stream = entry.second;
        const GLuint vbo = stream.buffer->getVBO();
        // Only the previous stream's buffer is compared: three attributes in one buffer cost one
        // bind, while buffers A, B, A in attribute order cost three. anyBound makes the first
        // stream bind even if its name is 0, the starting value of lastVBO.
        if (!anyBound || vbo != lastVBO) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            lastVBO = vbo;
            anyBound = true;
        }
        const VertexStreamAttribute& attribute = stream.attribute;
        // GL ties the attribute to the array buffer bound at this moment, so the bind above must
        // come first. The offset is in bytes from the start of that buffer, and the stride is the
        // size of a whole vertex.
        glVertexAttribPointer(static_cast<GLuint>(attribute.semantic), attribute.size,
                              static_cast<GLenum>(attribute.type), attribute.normalize ? GL_TRUE : GL_FALSE,
                              stream.buffer->getSizePerVertex(),
                              reinterpret_cast<const GLvoid*>(static_cast<intptr_t>(attribute.offset)));
    }
}

} // namespace fw
