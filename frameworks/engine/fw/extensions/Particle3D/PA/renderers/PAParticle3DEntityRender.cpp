/*
 * Gives renders that turn live particles into one triangle mesh a frame their shared drawing path.
 * setupRender() picks program and texture and builds the command, and reset() runs it again with
 * the stored file name. In a frame, a derived render calls createBuffers(), fills the CPU arrays
 * in _mesh, then calls submit() to upload them and queue the command. That order matters because
 * submit() uses both buffers without checking them.
 */
#include "extensions/Particle3D/PA/renderers/PAParticle3DEntityRender.h"

#include <algorithm>
#include <cstddef>

#include "2d/Camera.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw {

// Position takes 12 bytes, texture coordinates 8 and colour 16, 36 in all. The buffer is read raw,
// so a changed field has to be matched in useProgram().
static_assert(sizeof(ParticleVertex) == 36, "the particle vertex is three packed float groups");
static_assert(offsetof(ParticleVertex, texCoord) == 12, "texture coordinates follow the position");
static_assert(offsetof(ParticleVertex, color) == 20, "the colour follows the texture coordinates");

PAParticleMesh::PAParticleMesh() : stateBlock(RenderState::StateBlock::create())
{
    stateBlock->retain();
    stateBlock->setCullFace(false);
    stateBlock->setCullFaceSide(GL_BACK);
    stateBlock->setDepthTest(false);
    stateBlock->setDepthWrite(false);
    stateBlock->setBlend(true);
}

// The command is owned outright and deleted; the others give back the reference a retain() took.
// The texture is left alone because setupRender() takes no reference to it.
PAParticleMesh::~PAParticleMesh()
{
    delete command;
    stateBlock->release();
    if (programState) {
        programState->release();
    }
    if (vertexBuffer) {
        vertexBuffer->release();
    }
    if (indexBuffer) {
        indexBuffer->release();
    }
}

void PAParticleMesh::useProgram(GLProgram* program)
{
    if (programState) {
        programState->release();
        programState = nullptr;
    }
    if (program) {
        programState = GLProgramState::create(program);
        programState->retain();
        const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
        programState->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, stride,
                                             reinterpret_cast<GLvoid*>(offsetof(ParticleVertex, position)));
        programState->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, stride,
                                             reinterpret_cast<GLvoid*>(offsetof(ParticleVertex, texCoord)));
        programState->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, stride,
                                             reinterpret_cast<GLvoid*>(offsetof(ParticleVertex, color)));
    }
    // The command is replaced even when the program is the same, so a pointer taken earlier from
    // getMeshCommand() must not be used after this.
    delete command;
    command = new MeshCommand();
    command->setTransparent(true);
    command->setSkipBatching(true);
}

PAParticle3DEntityRender::PAParticle3DEntityRender() = default;

PAParticle3DEntityRender::~PAParticle3DEntityRender() = default;

void PAParticle3DEntityRender::setupRender(const std::string& texFile)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    // The colour program stands unless a texture really loads, so an empty name, a missing cache
    // and a failed load all end in colour-only drawing.
    GLProgram* program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_COLOR);
    _mesh.texture = nullptr;
    if (!texFile.empty()) {
        DirectorBridge* director = DirectorBridge::get();
        TextureCache* cache = director ? director->getTextureCache() : nullptr;
        _mesh.texture = cache ? cache->addImage(texFile) : nullptr;
        if (_mesh.texture) {
            program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_TEXTURE);
        }
    }

    _mesh.useProgram(program);

    _mesh.stateBlock->setDepthTest(_depthTestEnabled);
    _mesh.stateBlock->setDepthWrite(_depthWriteEnabled);
    // This overrides the constructor's culling setting, so a render whose quads are seen from both
    // sides has to turn culling off after this has run.
    _mesh.stateBlock->setCullFaceSide(GL_BACK);
    _mesh.stateBlock->setCullFace(true);
}

void PAParticle3DEntityRender::reset()
{
    setupRender(_mesh.texFile);
}

bool PAParticle3DEntityRender::createBuffers(unsigned int quota, unsigned int verticesPerParticle,
                                             unsigned int indicesPerParticle)
{
    // Capacity and array sizes are settled only once both buffers exist, so finding both means the
    // sizing is done and a different quota changes nothing.
    if (_mesh.vertexBuffer && _mesh.indexBuffer) {
        return true;
    }
    // With 4 vertices a particle the limit is 65536 / 4 = 16384, so a quota of 20000 is cut to
    // 16384 and one of 500 stays. verticesPerParticle must not be 0.
    const unsigned int capacity = std::min(quota, MAX_VERTICES / verticesPerParticle);
    // A quota of 0 creates nothing, which leaves a later call free to size the buffers.
    if (capacity == 0) {
        return false;
    }
    if (!_mesh.vertexBuffer) {
        _mesh.vertexBuffer = VertexBuffer::create(static_cast<int>(sizeof(ParticleVertex)),
                                                  static_cast<int>(verticesPerParticle * capacity), GL_STATIC_DRAW);
        if (!_mesh.vertexBuffer) {
            return false;
        }
        _mesh.vertexBuffer->retain();
    }
    _mesh.indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                            static_cast<int>(indicesPerParticle * capacity), GL_STATIC_DRAW);
    if (!_mesh.indexBuffer) {
        return false;
    }
    _mesh.indexBuffer->retain();
    _capacity = capacity;
    _mesh.vertices.reserve(static_cast<size_t>(verticesPerParticle) * capacity);
    _mesh.indices.reserve(static_cast<size_t>(indicesPerParticle) * capacity);
    return true;
}

void PAParticle3DEntityRender::submit(Renderer* renderer, const Mat4& transform, const BlendFunc& blendFunc,
                                      unsigned int vertexCount, unsigned int indexCount)
{
    if (!_mesh.programState || !_mesh.command || vertexCount == 0 || indexCount == 0) {
        return;
    }
    // Only the front of each buffer is overwritten. The command draws just indexCount indices, so
    // what a fuller earlier frame left behind them stays unused.
    _mesh.vertexBuffer->updateVertices(_mesh.vertices.data(), static_cast<int>(vertexCount), 0);
    _mesh.indexBuffer->updateIndices(_mesh.indices.data(), static_cast<int>(indexCount), 0);
    _mesh.stateBlock->setBlendFunc(blendFunc);
    _mesh.command->init(0.0f, _mesh.texture ? _mesh.texture->getName() : 0, _mesh.programState, _mesh.stateBlock,
                        _mesh.vertexBuffer->getVBO(), _mesh.indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                        static_cast<ptrdiff_t>(indexCount), transform, RenderCommand::FLAGS_RENDER_AS_3D);
    _mesh.command->setTransparent(true);
    _mesh.command->setSkipBatching(true);
    _mesh.programState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->addCommand(_mesh.command);
}

void PAParticle3DEntityRender::cameraAxes(Vec3* right, Vec3* up, Vec3* backward)
{
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
        *right = Vec3(1.0f, 0.0f, 0.0f);
        *up = Vec3(0.0f, 1.0f, 0.0f);
        *backward = Vec3(0.0f, 0.0f, 1.0f);
        return;
    }
    // The matrix is column-major, so its first three columns are the camera's own axes in world
    // space. A camera looks along its negative z, which makes the third column point backward.
    const Mat4 world = camera->getNodeToWorldTransform();
    *right = Vec3(world.m[0], world.m[1], world.m[2]);
    *up = Vec3(world.m[4], world.m[5], world.m[6]);
    *backward = Vec3(world.m[8], world.m[9], world.m[10]);
}

} // namespace fw
