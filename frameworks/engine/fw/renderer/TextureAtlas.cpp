/*
 * Keeps an array of quads in main memory together with the GL buffers that draw them with a single
 * texture. Edits change only the array and, in most cases, raise _dirty; the next draw then
 * uploads the quads in use before issuing its call. Initialisation allocates the arrays, fills the
 * index pattern and picks one of two routes, with a vertex array object or without, which _usesVAO
 * records for each later draw. A resize reallocates the arrays, rebuilds the indices and refills
 * the same buffer objects. All of it needs the GL context current, apart from the edits, which
 * touch memory only.
 */
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/Configuration.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndicesPerQuad = 6;
constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);

// Vertex-array objects need the configuration's word and the entry points.
bool vertexArrayObjectsAvailable()
{
    Configuration* configuration = Configuration::getInstance();
    const auto& ext = glExt();
    return configuration && configuration->supportsShareableVAO() && ext.genVertexArraysOES && ext.bindVertexArrayOES &&
           ext.deleteVertexArraysOES;
}

// Points attributes 0, 1 and 2 at the V3F_C4B_T2F layout of the bound buffer.
void setQuadAttribPointers()
{
    // With a buffer bound to GL_ARRAY_BUFFER the last argument is a byte offset into it, not an
    // address, so the vertex buffer must be bound before this runs.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE normalises the colour bytes: 255 reaches the shader as 1.0 and 0 as 0.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
}

} // namespace

TextureAtlas* TextureAtlas::create(Texture2D* texture, ssize_t capacity)
{
    return createInitialized<TextureAtlas>(
        [&](TextureAtlas* object) { return object->initWithTexture(texture, capacity); });
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    freeArrays();
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) {
        // Both names are created by one glGenBuffers call, so they go together; GL ignores a zero
        // name here.
        glDeleteBuffers(2, _buffersVBO);
    }
    if (_VAOname != 0 && glExt().deleteVertexArraysOES) {
        glExt().deleteVertexArraysOES(1, &_VAOname);
        GL::bindVAO(0);
    }
    FW_SAFE_RELEASE(_texture);
}

void TextureAtlas::freeArrays()
{
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

std::string TextureAtlas::getDescription() const
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return buf;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    // Retained before the old one is released: when both are the same object and this atlas holds
    // its last reference, the other order would destroy it.
    FW_SAFE_RETAIN(texture);
    FW_SAFE_RELEASE(_texture);
    _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    // Raised when the pointer is handed out, not when it is written through. A caller that keeps
    // the pointer past a draw and writes again must call this again, or the change stays in
    // memory. The pointer also ends with the next resizeCapacity, which may move the array.
    _dirty = true;
    return _quads;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    // A negative room is taken as none. Past 65,536 quads the 16-bit
    // indices cannot reach them, and a script's 2^31 would ask for hundreds
    // of gigabytes: refused.
    capacity = std::max<ssize_t>(capacity, 0);
    if (capacity > 65536) {
        log("TextureAtlas: a capacity of %zd quads refused, more than 65536", capacity);
        return false;
    }
    _totalQuads = 0;
    _capacity = capacity;
    setTexture(texture);

    freeArrays();
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(static_cast<size_t>(capacity) * kQuadBytes));
    _indices = static_cast<GLushort*>(std::malloc(static_cast<size_t>(capacity) * kIndicesPerQuad * sizeof(GLushort)));

    // malloc may return null for a size of zero, so a null array counts as a failure only when
    // room was asked for.
    if ((!_quads || !_indices) && capacity > 0) {
        freeArrays();
        _capacity = 0;
        FW_SAFE_RELEASE_NULL(_texture);
        return false;
    }

    if (capacity > 0) {
        std::memset(static_cast<void*>(_quads), 0, static_cast<size_t>(capacity) * kQuadBytes);
        std::memset(_indices, 0, static_cast<size_t>(capacity) * kIndicesPerQuad * sizeof(GLushort));
    }
    setupIndices();
    if (vertexArrayObjectsAvailable()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
    _dirty = true;
    return true;
}

void TextureAtlas::setupIndices()
{
    fillQuadIndices(_indices, _capacity);
}

void TextureAtlas::setupVBOandVAO()
{
    const auto& ext = glExt();
    if (_VAOname == 0) {
        ext.genVertexArraysOES(1, &_VAOname);
    }
    GL::bindVAO(_VAOname);
    if (_buffersVBO[0] == 0) {
        glGenBuffers(2, _buffersVBO);
    }

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kQuadBytes), _quads, GL_DYNAMIC_DRAW);
    // Inside the vertex array object: its own arrays, not the cache's.
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setQuadAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kIndicesPerQuad * sizeof(GLushort)),
                 _indices, GL_STATIC_DRAW);

    // The vertex array object is unbound first because it records the element buffer binding:
    // clearing that binding while it is still bound would leave it without indices. The array
    // buffer binding is not part of it; each attribute pointer captured the buffer when it was
    // set.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _usesVAO = true;
}

void TextureAtlas::setupVBO()
{
    if (_buffersVBO[0] == 0) {
        glGenBuffers(2, _buffersVBO);
    }
    uploadBuffers();
    _usesVAO = false;
}

void TextureAtlas::uploadBuffers()
{
    // Unbinds any vertex array object, as binding the element buffer below would otherwise change
    // the one bound. The buffer names stay the same when the stores are replaced, so an object
    // made by setupVBOandVAO remains valid after a resize.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kQuadBytes), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kIndicesPerQuad * sizeof(GLushort)),
                 _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    // Writing past the end extends the count: with 3 quads in use, index 4 makes it 5, and slot 3
    // is then drawn with whatever it holds.
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    ++_totalQuads;
    // The count is already raised here. Inserting at 2 among 5 quads gives 6 - 1 - 2 = 3, so slots
    // 2 to 4 move to 3 to 5. The caller must have left one free slot.
    const ssize_t remaining = _totalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&_quads[index + 1]), &_quads[index],
                     static_cast<size_t>(remaining) * kQuadBytes);
    }
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    // The quads behind the removed one: with 5 in use and index 1, three move down from slots 2 to
    // 4 into 1 to 3. Removing the last gives 0 and moves nothing.
    const ssize_t remaining = _totalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&_quads[index]), &_quads[index + 1],
                     static_cast<size_t>(remaining) * kQuadBytes);
    }
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount)
{
    _totalQuads -= amount;
    // Measured after the count has dropped. Taking 3 quads at index 2 out of 10 leaves 7, so 5
    // move from slot 5 to slot 2.
    const ssize_t remaining = _totalQuads - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&_quads[index]), &_quads[index + amount],
                     static_cast<size_t>(remaining) * kQuadBytes);
    }
    _dirty = true;
}

void TextureAtlas::removeAllQuads()
{
    // Only the count is cleared; the array and its capacity stay for reuse, and drawQuads returns
    // early at zero.
    _totalQuads = 0;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    // Takes the next slots into use with whatever they already hold; the caller keeps the sum
    // within the capacity.
    _totalQuads += amount;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex)
{
    if (oldIndex == newIndex || amount <= 0) {
        return;
    }
    // The run is copied aside because the shift below overwrites it. newIndex is where the run
    // starts afterwards: in A B C D E, moving 2 quads from 1 to 3 shifts D E to slot 1, then
    // writes B C at 3, giving A D E B C.
    const std::vector<V3F_C4B_T2F_Quad> run(_quads + oldIndex, _quads + oldIndex + amount);
    if (newIndex > oldIndex) {
        // The quads between the run and its new place close the gap behind it.
        std::memmove(static_cast<void*>(&_quads[oldIndex]), &_quads[oldIndex + amount],
                     static_cast<size_t>(newIndex - oldIndex) * kQuadBytes);
    } else {
        // Those between the new place and the run make room in front of it.
        std::memmove(static_cast<void*>(&_quads[newIndex + amount]), &_quads[newIndex],
                     static_cast<size_t>(oldIndex - newIndex) * kQuadBytes);
    }
    std::memcpy(static_cast<void*>(&_quads[newIndex]), run.data(), static_cast<size_t>(amount) * kQuadBytes);
    _dirty = true;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex)
{
    // The count of quads in use is not changed, so a caller opening or closing a gap adjusts it
    // separately. The moved tail must still end within the capacity.
    const ssize_t count = _totalQuads - index;
    if (count > 0) {
        std::memmove(static_cast<void*>(&_quads[newIndex]), &_quads[index], static_cast<size_t>(count) * kQuadBytes);
    }
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount)
{
    if (amount > 0) {
        std::memset(static_cast<void*>(&_quads[index]), 0, static_cast<size_t>(amount) * kQuadBytes);
    }
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    if (newCapacity == _capacity) {
        return true;
    }
    if (newCapacity < 0) {
        return false;
    }
    const ssize_t oldCapacity = _capacity;
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    if (newCapacity == 0) {
        // Nothing to hold: no arrays, empty buffers.
        freeArrays();
    } else {
        // A failed reallocation keeps the old block, which is then freed below.
        void* quads = std::realloc(_quads, static_cast<size_t>(newCapacity) * kQuadBytes);
        // Each result is stored as soon as it succeeds, since realloc has then given up the old
        // block. If only the second call fails, freeArrays still frees the right pointers.
        if (quads) {
            _quads = static_cast<V3F_C4B_T2F_Quad*>(quads);
            if (newCapacity > oldCapacity) {
                std::memset(static_cast<void*>(&_quads[oldCapacity]), 0,
                            static_cast<size_t>(newCapacity - oldCapacity) * kQuadBytes);
            }
        }
        void* indices = std::realloc(_indices, static_cast<size_t>(newCapacity) * kIndicesPerQuad * sizeof(GLushort));
        if (indices) {
            _indices = static_cast<GLushort*>(indices);
        }
        // With the capacity at zero, drawNumberOfQuads returns before touching the buffers, which
        // still have their old size.
        if (!quads || !indices) {
            freeArrays();
            _totalQuads = 0;
            _capacity = 0;
            return false;
        }
    }

    setupIndices();
    uploadBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start)
{
    if (numberOfQuads <= 0) {
        return;
    }
    // Never draw indices past the buffer: some drivers read them regardless.
    if (start < 0 || start >= _capacity) {
        return;
    }
    // Clipped to the capacity, not to the quads in use: with room for 10, asking for 5 from 8
    // draws 2.
    numberOfQuads = std::min(numberOfQuads, _capacity - start);
    GL::bindTexture2D(_texture);

    // A byte offset into the bound element buffer: start 8 gives 8 * 6 * 2 = 96.
    const auto indexOffset = reinterpret_cast<const GLvoid*>(start * kIndicesPerQuad * sizeof(GLushort));
    const auto indexCount = static_cast<GLsizei>(numberOfQuads * kIndicesPerQuad);
    if (_usesVAO) {
        if (_dirty) {
            // Orphan the old storage so the driver need not wait for draws
            // still reading it, then write the quads in one block.
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * kQuadBytes), nullptr, GL_DYNAMIC_DRAW);
            const auto& ext = glExt();
            void* mapped = ext.mapBufferOES ? ext.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
            if (mapped) {
                // Only the quads in use are written. The storage behind them is new and undefined,
                // so a run should end within _totalQuads.
                std::memcpy(mapped, _quads, static_cast<size_t>(_totalQuads) * kQuadBytes);
                ext.unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_totalQuads * kQuadBytes), _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GL::bindVAO(_VAOname);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indexOffset);
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            // The store already has the full capacity from uploadBuffers, so this overwrites its
            // front without reallocating.
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_totalQuads * kQuadBytes), _quads);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setQuadAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indexOffset);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    if (DirectorBridge* director = DirectorBridge::get()) {
        if (Renderer* renderer = director->getRenderer()) {
            renderer->addDrawnBatches(1);
            // The tally is of indices, six per quad: 10 quads add 60.
            renderer->addDrawnVertices(static_cast<uint64_t>(indexCount));
        }
    }
}

} // namespace fw
