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

static_assert(sizeof(ParticleVertex) == 36, "the particle vertex is three packed float groups");
static_assert(offsetof(ParticleVertex, texCoord) == 12, "texture coordinates follow the position");
static_assert(offsetof(ParticleVertex, color) == 20, "the colour follows the texture coordinates");

void useParticleMesh(GLProgram* program, GLProgramState** state, MeshCommand** command)
{
    if (*state) {
        (*state)->release();
        *state = nullptr;
    }
    if (program) {
        *state = GLProgramState::create(program);
        (*state)->retain();
        const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
        (*state)->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, stride,
                                         reinterpret_cast<GLvoid*>(offsetof(ParticleVertex, position)));
        (*state)->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, stride,
                                         reinterpret_cast<GLvoid*>(offsetof(ParticleVertex, texCoord)));
        (*state)->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, stride,
                                         reinterpret_cast<GLvoid*>(offsetof(ParticleVertex, color)));
    }
    delete *command;
    *command = new MeshCommand();
    (*command)->setTransparent(true);
    (*command)->setSkipBatching(true);
}

PAParticle3DEntityRender::PAParticle3DEntityRender() : _meshStateBlock(RenderState::StateBlock::create())
{
    _meshStateBlock->retain();
    _meshStateBlock->setCullFace(false);
    _meshStateBlock->setCullFaceSide(GL_BACK);
    _meshStateBlock->setDepthTest(false);
    _meshStateBlock->setDepthWrite(false);
    _meshStateBlock->setBlend(true);
}

PAParticle3DEntityRender::~PAParticle3DEntityRender()
{
    delete _meshCommand;
    _meshStateBlock->release();
    if (_glProgramState) {
        _glProgramState->release();
    }
    if (_vertexBuffer) {
        _vertexBuffer->release();
    }
    if (_indexBuffer) {
        _indexBuffer->release();
    }
}

void PAParticle3DEntityRender::setupRender(const std::string& texFile)
{
    GLProgramCache* programs = GLProgramCache::getInstance();
    GLProgram* program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_COLOR);
    _texture = nullptr;
    if (!texFile.empty()) {
        DirectorBridge* director = DirectorBridge::get();
        TextureCache* cache = director ? director->getTextureCache() : nullptr;
        _texture = cache ? cache->addImage(texFile) : nullptr;
        if (_texture) {
            program = programs->getGLProgram(GLProgram::SHADER_3D_PARTICLE_TEXTURE);
        }
    }

    useParticleMesh(program, &_glProgramState, &_meshCommand);

    _meshStateBlock->setDepthTest(_depthTestEnabled);
    _meshStateBlock->setDepthWrite(_depthWriteEnabled);
    _meshStateBlock->setCullFaceSide(GL_BACK);
    _meshStateBlock->setCullFace(true);
}

void PAParticle3DEntityRender::reset()
{
    setupRender(_texFile);
}

bool PAParticle3DEntityRender::createBuffers(unsigned int quota, unsigned int verticesPerParticle,
                                             unsigned int indicesPerParticle)
{
    if (_vertexBuffer && _indexBuffer) {
        return true;
    }
    const unsigned int capacity = std::min(quota, MAX_VERTICES / verticesPerParticle);
    if (capacity == 0) {
        return false;
    }
    if (!_vertexBuffer) {
        _vertexBuffer = VertexBuffer::create(static_cast<int>(sizeof(ParticleVertex)),
                                             static_cast<int>(verticesPerParticle * capacity), GL_STATIC_DRAW);
        if (!_vertexBuffer) {
            return false;
        }
        _vertexBuffer->retain();
    }
    _indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16,
                                       static_cast<int>(indicesPerParticle * capacity), GL_STATIC_DRAW);
    if (!_indexBuffer) {
        return false;
    }
    _indexBuffer->retain();
    _capacity = capacity;
    _vertices.reserve(static_cast<size_t>(verticesPerParticle) * capacity);
    _indices.reserve(static_cast<size_t>(indicesPerParticle) * capacity);
    return true;
}

void PAParticle3DEntityRender::submit(Renderer* renderer, const Mat4& transform, const BlendFunc& blendFunc,
                                      unsigned int vertexCount, unsigned int indexCount)
{
    if (!_glProgramState || !_meshCommand || vertexCount == 0 || indexCount == 0) {
        return;
    }
    _vertexBuffer->updateVertices(_vertices.data(), static_cast<int>(vertexCount), 0);
    _indexBuffer->updateIndices(_indices.data(), static_cast<int>(indexCount), 0);
    _meshStateBlock->setBlendFunc(blendFunc);
    _meshCommand->init(0.0f, _texture ? _texture->getName() : 0, _glProgramState, _meshStateBlock,
                       _vertexBuffer->getVBO(), _indexBuffer->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT,
                       static_cast<ptrdiff_t>(indexCount), transform, RenderCommand::FLAGS_RENDER_AS_3D);
    _meshCommand->setTransparent(true);
    _meshCommand->setSkipBatching(true);
    _glProgramState->setUniformVec4("u_color", Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->addCommand(_meshCommand);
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
    const Mat4 world = camera->getNodeToWorldTransform();
    *right = Vec3(world.m[0], world.m[1], world.m[2]);
    *up = Vec3(world.m[4], world.m[5], world.m[6]);
    *backward = Vec3(world.m[8], world.m[9], world.m[10]);
}

} // namespace fw
