#include "3d/Skybox.h"

#include <new>

#include "2d/Camera.h"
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
    return configuration && configuration->supportsShareableVAO() && ext.genVertexArraysOES && ext.bindVertexArrayOES &&
           ext.deleteVertexArraysOES;
}

} // namespace

Skybox* Skybox::create()
{
    auto* skybox = new (std::nothrow) Skybox();
    if (!skybox || !skybox->init()) {
        delete skybox;
        return nullptr;
    }
    skybox->autorelease();
    return skybox;
}

Skybox* Skybox::create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    auto* skybox = new (std::nothrow) Skybox();
    if (!skybox) {
        return nullptr;
    }
    // A sky whose faces cannot be read is still a sky box: it draws untextured.
    if (!skybox->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ) &&
        !skybox->getGLProgramState()) {
        skybox->init();
    }
    skybox->autorelease();
    return skybox;
}

Skybox::~Skybox()
{
    deleteBuffers();
    FW_SAFE_RELEASE(_texture);
}

bool Skybox::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                  const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!texture) {
        return false;
    }
    if (!init()) {
        return false;
    }
    setTexture(texture);
    return true;
}

bool Skybox::init()
{
    if (!Node::init()) {
        return false;
    }
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_SKYBOX);
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) {
        return false;
    }
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    setGLProgramState(state);
    reload();
    return true;
}

void Skybox::setTexture(TextureCube* texture)
{
    FW_SAFE_RETAIN(texture);
    FW_SAFE_RELEASE(_texture);
    _texture = texture;
    if (GLProgramState* state = getGLProgramState()) {
        state->setUniformTexture("u_Env", _texture ? _texture->getName() : 0);
    }
}

void Skybox::deleteBuffers()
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
        GL::bindVAO(0);
        _vao = 0;
    }
}

void Skybox::reload()
{
    deleteBuffers();
    _usesVAO = vertexArraysUsable();
    if (_usesVAO) {
        glExt().genVertexArraysOES(1, &_vao);
        GL::bindVAO(_vao);
    }

    // The vertex program puts the quad on the far plane; z only picks the
    // direction the cube map is read along.
    static const Vec3 vertices[4] = {Vec3(1, -1, -1), Vec3(1, 1, -1), Vec3(-1, 1, -1), Vec3(-1, -1, -1)};
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);

    static const unsigned char indices[6] = {0, 1, 2, 0, 2, 3};
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

    if (_usesVAO) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        getGLProgramState()->applyAttributes(false);
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Skybox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer) {
        return;
    }
    _customCommand.init(_globalZOrder, transform, flags);
    _drawTransform = transform;
    _drawFlags = flags;
    _customCommand.func = [this]() { onDraw(_drawTransform, _drawFlags); };
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
    renderer->addCommand(&_customCommand);
}

void Skybox::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    Camera* camera = Camera::getVisitingCamera();
    if (!state || !camera) {
        return;
    }
    // The camera's rotation only, divided by the projection's scale so that
    // the quad's corners become the view's corner directions.
    Mat4 rotation = camera->getNodeToWorldTransform();
    rotation.m[12] = 0.0f;
    rotation.m[13] = 0.0f;
    rotation.m[14] = 0.0f;
    const Mat4& projection = camera->getProjectionMatrix();
    Mat4 unscale;
    Mat4::createScale(1.0f / projection.m[0], 1.0f / projection.m[5], 1.0f, &unscale);
    rotation.multiply(unscale);

    // Attributes come from the vertex array or the bind below.
    state->applyGLProgram(transform);
    const Color3B& color = getDisplayedColor();
    state->setUniformVec4("u_color", Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f));
    state->setUniformMat4("u_cameraRot", rotation);
    state->applyUniforms();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault()) {
        block->setDepthTest(true);
        block->setDepthFunction(GL_LEQUAL);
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

    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);

    if (_usesVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

} // namespace fw
