/*
 * Draws indexed 3D geometry, either once per pass of a material or once with a program state, a
 * texture and a state block. A batch runs preBatchDraw, then batchDraw for each mesh, then
 * postBatchDraw, while execute does a single draw on its own. With a material the first and last
 * steps do nothing, as each pass binds and unbinds for itself. Without one, buffers and attributes
 * come from a vertex-array object built on first use, or are bound by hand where none can be had.
 */
#include "renderer/MeshCommand.h"

// Inlined: the hash is small and needs no library at link time.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "base/Configuration.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/SortKeyBytes.h"
#include "renderer/Technique.h"

namespace fw {

namespace {

using sortkey::putLE32;
using sortkey::putLE64;

// Counts indices as vertices, so a shared vertex counts each time it is used: a quad of two
// triangles adds 6, not 4. Without a renderer nothing is counted.
void countDraw(ptrdiff_t indexCount)
{
    const DirectorBridge* director = DirectorBridge::get();
    if (Renderer* renderer = director ? director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(indexCount));
    }
}

// Requires all three entry points, so that buildVAO can call genVertexArraysOES without a check of
// its own.
bool vertexArrayObjectsUsable()
{
    const Configuration* configuration = Configuration::getInstance();
    const GLExtFunctions& ext = glExt();
    return configuration && configuration->supportsShareableVAO() && ext.genVertexArraysOES && ext.bindVertexArrayOES &&
           ext.deleteVertexArraysOES;
}

} // namespace

MeshCommand::MeshCommand() : _mv(Mat4::IDENTITY)
{
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, ptrdiff_t indexCount, const Mat4& mv, uint32_t flags)
{
    // A re-initialised command draws with one form only: no texture, program
    // state or state block beside the material.
    init(globalZOrder, 0, nullptr, nullptr, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
    // Must follow the call above, which clears _material.
    _material = material;
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ptrdiff_t indexCount, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalZOrder, mv, flags);
    _globalOrder = globalZOrder;
    _material = nullptr;
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    _is3D = true;
}

void MeshCommand::genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer,
                                BlendFunc blend)
{
    // Packed without gaps: 4 + 8 + 4 + 4 + 4 + 4 = 28 bytes. The pointer takes 8 bytes on 32-bit
    // platforms too, so the offsets stay the same. As it is an address, ids are comparable only
    // within one run.
    unsigned char record[28] = {};
    putLE32(record + 0, texID);
    putLE64(record + 4, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(glProgramState)));
    putLE32(record + 12, vertexBuffer);
    putLE32(record + 16, indexBuffer);
    putLE32(record + 20, blend.src);
    putLE32(record + 24, blend.dst);
    _materialID = XXH32(record, sizeof(record), 0);
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    GLProgramState* glProgramState = _glProgramState;
    if (_material) {
        Technique* technique = _material->getTechnique();
        Pass* pass = technique ? technique->getPassByIndex(0) : nullptr;
        glProgramState = pass ? pass->getGLProgramState() : nullptr;
    }
    if (!glProgramState) {
        return;
    }
    glExt().genVertexArraysOES(1, &_vao);
    // From here until object 0 is bound again, the object records the enabled arrays, the
    // attribute pointers and the element buffer.
    GL::bindVAO(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = glProgramState->getVertexAttribsFlags();
    // Each bit is an attribute number: flags of 5 enable arrays 0 and 2. The GL is called directly
    // because GL::enableVertexAttribs binds object 0 first, and the arrays would then be enabled
    // outside this object.
    for (GLuint i = 0; i < 32; ++i) {
        if (flags & (1u << i)) {
            glEnableVertexAttribArray(i);
        }
    }
    glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // Comes before the element buffer is unbound; in the other order the object would record the
    // unbinding and lose its index buffer.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    if (_vao == 0) {
        return;
    }
    if (const auto deleteVertexArrays = glExt().deleteVertexArraysOES) {
        deleteVertexArrays(1, &_vao);
    }
    _vao = 0;
    // GL falls back to object 0 when the bound object is deleted, and this brings the state cache
    // in line with it.
    GL::bindVAO(0);
}

void MeshCommand::preBatchDraw()
{
    if (_material) {
        // Each pass binds its own attributes.
        return;
    }
    if (_vao == 0 && vertexArrayObjectsUsable()) {
        // Without a program state buildVAO makes no object, and the code goes on to bind by hand.
        buildVAO();
    }
    if (_vao != 0) {
        GL::bindVAO(_vao);
        return;
    }
    // The element binding belongs to the bound vertex-array object.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    if (_glProgramState) {
        _glProgramState->applyAttributes(true);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void MeshCommand::draw()
{
    // The null pointer is an offset of 0 into the bound element buffer, so an index buffer must be
    // bound by now, directly or through the vertex-array object.
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    countDraw(_indexCount);
}

void MeshCommand::drawWithTextureAndState()
{
    GL::bindTexture2D(_textureID);
    if (_stateBlock) {
        _stateBlock->bind();
    }
    draw();
}

void MeshCommand::drawPasses(bool bindAttributes)
{
    Technique* technique = _material ? _material->getTechnique() : nullptr;
    if (!technique) {
        return;
    }
    for (Pass* pass : technique->getPasses()) {
        pass->bind(_mv, bindAttributes);
        draw();
        // Unbinding inside the loop ends one pass's state before the next pass binds its own.
        pass->unbind();
    }
}

void MeshCommand::batchDraw()
{
    if (_material) {
        drawPasses(true);
        return;
    }
    if (_glProgramState) {
        // The attributes are in place from preBatchDraw; execute has no such step before it and
        // calls apply instead.
        _glProgramState->applyGLProgram(_mv);
    }
    drawWithTextureAndState();
}

void MeshCommand::postBatchDraw()
{
    if (_material) {
        return;
    }
    if (_vao != 0) {
        // Leaving the object also takes its element buffer out of use, so only the path that bound
        // by hand has buffers to unbind.
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    RenderState::StateBlock::restore(0);
}

void MeshCommand::execute()
{
    // Comes first, since binding an element buffer while another vertex-array object is bound
    // would change that object.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        drawPasses(true);
    } else {
        if (_glProgramState) {
            _glProgramState->apply(_mv);
        }
        drawWithTextureAndState();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace fw
