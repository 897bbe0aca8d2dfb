/*
 * Draws indexed geometry textured with a cube map in one GL call. init() has to succeed first,
 * since it supplies the program state that build() records attributes from and without which
 * draw() returns at once. build() then uploads the geometry and notes in _usesVAO how it did so.
 * With a vertex array, draw() binds that single object; otherwise it binds both buffers and points
 * the attribute again on each call.
 */
#include "renderer/SkyBoxDrawing.h"

#include "base/fwMacros.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "renderer/VertexStreams.h"

namespace fw {

namespace {

// Three floats a vertex, read from the bound buffer.
constexpr VertexAttribute kPosition{GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr};

} // namespace

SkyBoxDrawing::~SkyBoxDrawing()
{
    deleteBuffers();
    FW_SAFE_RELEASE(_glProgramState);
}

bool SkyBoxDrawing::init()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) {
        return false;
    }
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    // The old state is given up only after the new one exists, so a failed init() leaves an
    // earlier state in place.
    FW_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    _glProgramState->retain();
    return true;
}

void SkyBoxDrawing::deleteBuffers()
{
    VertexStreams::deleteBuffer(_vertexBuffer);
    VertexStreams::deleteBuffer(_indexBuffer);
    if (_vao) {
        GL::deleteVAO(_vao);
        // Whatever array object was bound, none is now.
        GL::bindVAO(0);
        _vao = 0;
    }
}

void SkyBoxDrawing::build(const Vec3* vertices, size_t vertexCount, const unsigned char* indices, size_t indexCount)
{
    deleteBuffers();
    _vertexCount = static_cast<GLsizei>(vertexCount);
    _indexCount = static_cast<GLsizei>(indexCount);
    _usesVAO = GL::vertexArrayObjectsAvailable();
    if (_usesVAO) {
        _vao = GL::genVAO();
        // The array object must be bound before the index buffer is, because the element buffer
        // binding is part of its state and is recorded by the upload below.
        GL::bindVAO(_vao);
    }
    _vertexBuffer = VertexStreams::createBuffer();
    VertexStreams::uploadArrayBuffer(_vertexBuffer, vertices, sizeof(Vec3) * vertexCount, GL_STATIC_DRAW);
    _indexBuffer = VertexStreams::createBuffer();
    VertexStreams::uploadElementBuffer(_indexBuffer, indices, indexCount, GL_STATIC_DRAW);
    if (_usesVAO) {
        // An attribute pointer captures the array buffer bound at that moment, so this has to run
        // while _vertexBuffer is still bound; the null pointer then means offset 0 in it.
        VertexStreams::recordArrays(&kPosition, 1);
        if (_glProgramState) {
            _glProgramState->applyAttributes(false);
        }
        // The array object is unbound before the element buffer: the other way round, binding
        // element buffer 0 would erase the index buffer it has recorded.
        GL::bindVAO(0);
    }
    VertexStreams::bindArrayBuffer(0);
    VertexStreams::bindElementBuffer(0);
}

void SkyBoxDrawing::setTexture(const TextureCube* texture)
{
    if (_glProgramState) {
        _glProgramState->setUniformTexture("u_Env", texture ? texture->getName() : 0);
    }
}

void SkyBoxDrawing::draw(const Mat4& transform, const Vec4& color, const Mat4& cameraRotation, GLenum depthFunc,
                         bool writeDepth)
{
    if (!_glProgramState || _indexCount == 0) {
        return;
    }
    _glProgramState->setUniformVec4("u_color", color);
    _glProgramState->setUniformMat4("u_cameraRot", cameraRotation);
    // Attributes come from the vertex array or the bind below.
    _glProgramState->applyGLProgram(transform);
    _glProgramState->applyUniforms();

    GLFrameState::setDepthTest(true);
    GLFrameState::setDepthFunc(depthFunc);
    // Without writeDepth the depth mask is left as it was, not switched off.
    if (writeDepth) {
        GLFrameState::setDepthWrite(true);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Blending went off behind the state cache's back: its factors no longer
    // say whether the next request must switch it on again.
    GL::forgetBlendFunc();
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault()) {
        block->setDepthTest(true);
        block->setDepthFunction(depthFunc);
        if (writeDepth) {
            block->setDepthWrite(true);
        }
        block->setCullFace(true);
        block->setCullFaceSide(GL_BACK);
        block->setBlend(false);
    }

    if (_usesVAO) {
        GL::bindVAO(_vao);
    } else {
        // Array object 0 is bound first so that the attribute and element bindings below do not
        // end up in some other array object.
        GL::bindVAO(0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        VertexStreams::bindArrayBuffer(_vertexBuffer);
        VertexStreams::pointAttributes(&kPosition, 1);
        VertexStreams::bindElementBuffer(_indexBuffer);
    }
    // Byte indices reach vertices 0 to 255 only, so the geometry can use at most 256 vertices. The
    // null pointer is offset 0 in the element buffer.
    VertexStreams::drawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_BYTE, nullptr);
    if (_usesVAO) {
        GL::bindVAO(0);
    } else {
        VertexStreams::bindArrayBuffer(0);
        VertexStreams::bindElementBuffer(0);
    }

    DirectorBridge* director = DirectorBridge::get();
    if (Renderer* renderer = director ? director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        // Counts stored vertices, not indices: a box of 8 vertices drawn with 36 indices adds 8.
        renderer->addDrawnVertices(static_cast<uint64_t>(_vertexCount));
    }
}

} // namespace fw
