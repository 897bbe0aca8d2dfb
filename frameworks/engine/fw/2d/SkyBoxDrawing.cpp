/*
 * Draws a sky box from a vertex buffer and a byte index buffer with the cached sky-box shader.
 * init makes the shader state, build uploads the mesh, setTexture supplies the cube map, and draw
 * sets the uniforms and depth state and issues one indexed call. Where vertex array objects are
 * usable, build records the buffer bindings and attribute layout in one and draw just binds it;
 * otherwise draw sets them up each time. init has to precede build, because the recorded layout
 * comes from the shader state.
 */
#include "2d/SkyBoxDrawing.h"

#include "2d/Director.h"
#include "base/Configuration.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"

namespace fw {

namespace {

bool vertexArraysUsable()
{
    const Configuration* configuration = Configuration::getInstance();
    const GLExtFunctions& ext = glExt();
    // All three entry points are called below, so reported support alone is not enough: each
    // pointer must be non-null too.
    return configuration && configuration->supportsShareableVAO() && ext.genVertexArraysOES && ext.bindVertexArrayOES &&
           ext.deleteVertexArraysOES;
}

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
    FW_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    // Holds the state until the destructor or a later init releases it. A failed init has already
    // returned above and leaves the earlier state in use.
    _glProgramState->retain();
    return true;
}

void SkyBoxDrawing::deleteBuffers()
{
    if (_vertexBuffer) {
        glDeleteBuffers(1, &_vertexBuffer);
        _vertexBuffer = 0;
    }
    if (_indexBuffer) {
        glDeleteBuffers(1, &_indexBuffer);
        _indexBuffer = 0;
    }
    if (_vao) {
        glExt().deleteVertexArraysOES(1, &_vao);
        // GL drops the binding of a deleted vertex array by itself; binding 0 through the wrapper
        // keeps its record in step.
        GL::bindVAO(0);
        _vao = 0;
    }
}

void SkyBoxDrawing::build(const Vec3* vertices, size_t vertexCount, const unsigned char* indices, size_t indexCount)
{
    deleteBuffers();
    _vertexCount = static_cast<GLsizei>(vertexCount);
    _indexCount = static_cast<GLsizei>(indexCount);
    _usesVAO = vertexArraysUsable();
    if (_usesVAO) {
        glExt().genVertexArraysOES(1, &_vao);
        GL::bindVAO(_vao);
    }
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vec3) * vertexCount), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    // Each index is one byte, so the count is also the size in bytes, and an index can reach at
    // most vertex 255.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount), indices, GL_STATIC_DRAW);
    if (_usesVAO) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        if (_glProgramState) {
            _glProgramState->applyAttributes(false);
        }
        // The vertex array remembers its element buffer, so it is unbound before the buffers are;
        // the other way round, it would lose its indices.
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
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

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(depthFunc);
    if (writeDepth) {
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // The default state block is told the same values that were just set on GL directly, so that
    // its record matches what GL holds.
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
        GL::bindVAO(0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
    glDrawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_BYTE, nullptr);
    if (_usesVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(_vertexCount));
    }
}

} // namespace fw
