/*
 * A sprite that is placed by a bone instead of a parent node. applySkinData stores the skin's
 * offset from the bone, and updateArmatureTransform joins it to the bone's transform whenever the
 * bone moves. updateTransform then works out the quad's corners in armature space, and draw sends
 * that quad to the renderer.
 */
#include "editor-support/atelier/armature/Skin.h"

#include <algorithm>
#include <new>
#include <utility>

#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/Bone.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace atelier {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

Skin* Skin::create()
{
    return fw::createInitialized<Skin>([](Skin* skin) { return skin->init(); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    return fw::createInitialized<Skin>([&](Skin* skin) { return skin->initWithSpriteFrameName(spriteFrameName); });
}

Skin* Skin::create(const std::string& fileName)
{
    return fw::createInitialized<Skin>([&](Skin* skin) { return skin->initWithFile(fileName); });
}

bool Skin::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    // The name is kept even if the frame is not found, in which case the init fails.
    _displayName = spriteFrameName;
    fw::SpriteFrame* frame = fw::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    return frame && initWithSpriteFrame(frame);
}

bool Skin::initWithFile(const std::string& fileName)
{
    const bool ok = fw::Sprite::initWithFile(fileName);
    _displayName = fileName;
    return ok;
}

void Skin::applySkinData(const BaseData& data)
{
    _skinData.copy(&data);
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    // Skin data holds radians and the node takes degrees, with the sign of the Y skew reversed:
    // 0.5 becomes about 28.65 for X and -28.65 for Y.
    setRotationSkewX(data.skewX * kDegreesPerRadian);
    setRotationSkewY(data.skewY * -kDegreesPerRadian);
    setPosition(data.x, data.y);
    // Read after the setters and before the next call, which overwrites the node's transform with
    // one that includes the bone.
    _skinTransform = fw::Sprite::getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::setBone(Bone* bone)
{
    _bone = bone;
    if (bone && bone->getArmature()) {
        _armature = bone->getArmature();
    }
}

void Skin::updateArmatureTransform()
{
    if (_bone) {
        // The skin's offset applies first and the bone's transform second; swapping the factors
        // would turn the offset about the wrong origin.
        setNodeToParentTransform(_bone->getNodeToArmatureTransform() * _skinTransform);
    }
}

fw::Mat4 Skin::getNodeToWorldTransform() const
{
    const fw::Mat4& local = getNodeToParentTransform();
    // The local transform already includes the bone, so only the armature's is added.
    return _armature ? _armature->getNodeToWorldTransform() * local : local;
}

fw::Mat4 Skin::getNodeToWorldTransformAR() const
{
    fw::Mat4 t = getNodeToParentTransform();
    const fw::Vec2 p = fw::PointApplyTransform(getAnchorPointInPoints(), t);
    t.m[12] = p.x;
    t.m[13] = p.y;
    return _armature ? _armature->getNodeToWorldTransform() * t : t;
}

void Skin::updateTransform()
{
    if (!isVisible()) {
        // A hidden skin shrinks to a single point and covers no pixels.
        _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = fw::Vec3(0, 0, 0);
        return;
    }
    const fw::Mat4& t = getNodeToParentTransform();
    const float* m = t.m;
    float x1 = _offsetPosition.x;
    float y1 = _offsetPosition.y;
    float x2 = x1 + _rect.size.width;
    float y2 = y1 + _rect.size.height;
    if (_flippedX) {
        // Swapping the edges mirrors the quad while its texture coordinates stay as they are.
        std::swap(x1, x2);
    }
    if (_flippedY) {
        std::swap(y1, y2);
    }
    auto corner = [&](float x, float y) {
        return fw::Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ);
    };
    _quad.bl.vertices = corner(x1, y1);
    _quad.br.vertices = corner(x2, y1);
    _quad.tl.vertices = corner(x1, y2);
    _quad.tr.vertices = corner(x2, y2);

    // On an atlas the quad goes one past its last; a full atlas grows first
    // rather than take a write past its end.
    if (_textureAtlas) {
        const ssize_t index = _textureAtlas->getTotalQuads();
        // With 4 quads in an atlas of 4, the index is 4 and the atlas grows to 8; an empty one
        // grows to 1, as doubling zero would not help. If growing fails, the quad is not written.
        if (index < _textureAtlas->getCapacity() ||
            _textureAtlas->resizeCapacity(std::max<ssize_t>(index * 2, index + 1))) {
            _textureAtlas->updateQuad(&_quad, index);
        }
    }
}

void Skin::draw(fw::Renderer* renderer, const fw::Mat4& /*transform*/, uint32_t flags)
{
    const fw::Mat4& modelView = fw::Director::getInstance()->getMatrix(fw::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // The corners are already in armature space, so the matrix comes from the top of the
    // model-view stack and the transform argument is unused.
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, &_quad, 1, modelView, flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace atelier
