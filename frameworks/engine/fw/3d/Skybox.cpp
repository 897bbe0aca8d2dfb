#include "3d/Skybox.h"

#include <new>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"

namespace fw {

Skybox* Skybox::create()
{
    return createInitialized<Skybox>([&](Skybox* skybox) { return skybox->init(); });
}

Skybox* Skybox::create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    // A sky whose faces cannot be read is still a sky box: it draws untextured.
    return createInitialized<Skybox>([&](Skybox* skybox) {
        if (!skybox->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ) &&
            !skybox->getGLProgramState()) {
            skybox->init();
        }
        return true;
    });
}

Skybox::~Skybox()
{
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
    if (!Node::init() || !_drawing.init()) {
        return false;
    }
    setGLProgramState(_drawing.getGLProgramState());
    _drawing.setTexture(_texture);
    reload();
    return true;
}

void Skybox::setTexture(TextureCube* texture)
{
    assignRetained(_texture, texture);
    _drawing.setTexture(_texture);
}

void Skybox::reload()
{
    // One quad: the sky program puts it on the far plane, and each corner's
    // direction (turned by the camera) picks the sky seen there.
    static const Vec3 vertices[4] = {Vec3(1, -1, -1), Vec3(1, 1, -1), Vec3(-1, 1, -1), Vec3(-1, -1, -1)};
    static const unsigned char indices[6] = {0, 1, 2, 0, 2, 3};
    _drawing.build(vertices, 4, indices, 6);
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
    Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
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

    const Color3B& color = getDisplayedColor();
    _drawing.draw(transform, Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f), rotation, GL_LEQUAL,
                  false);
}

} // namespace fw
