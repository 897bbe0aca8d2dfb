#include "extensions/Particle3D/PA/renderers/PAParticle3DModelRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "3d/Sprite3D.h"
#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/ParticleSystem3D.h"
#include "math/AABB.h"
#include "math/Color.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace fw {

namespace {

// A colour component of 0..1 as 0..255, truncated; out of range values
// (and NaN) are held to the ends rather than wrapped.
uint8_t toByte(float component)
{
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(scaled, 255.0f));
}

// A model flat along an axis scales by 1 along it instead of dividing by 0.
float extentOrOne(float extent)
{
    return extent > 0.0f && std::isfinite(extent) ? extent : 1.0f;
}

} // namespace

PAParticle3DModelRender::PAParticle3DModelRender()
{
    _autoRotate = true;
}

PAParticle3DModelRender::~PAParticle3DModelRender()
{
    for (Sprite3D* sprite : _sprites) {
        sprite->release();
    }
}

PAParticle3DModelRender* PAParticle3DModelRender::create(const std::string& modelFile, const std::string& texFile)
{
    return initAutoreleased(new (std::nothrow) PAParticle3DModelRender(), [&](PAParticle3DModelRender* render) {
        render->_modelFile = modelFile;
        render->_texFile = texFile;
        return true;
    });
}

void PAParticle3DModelRender::reset()
{
    for (Sprite3D* sprite : _sprites) {
        sprite->release();
    }
    _sprites.clear();
}

PARender* PAParticle3DModelRender::clone()
{
    return copiedInto(create(_modelFile, _texFile));
}

void PAParticle3DModelRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    if (!_visible || !system) {
        return;
    }
    if (_sprites.empty()) {
        for (unsigned int i = 0; i < system->getParticleQuota(); ++i) {
            Sprite3D* sprite = Sprite3D::create(_modelFile);
            if (!sprite) {
                // The file will not load for the next instance either.
                break;
            }
            if (!_texFile.empty()) {
                sprite->setTexture(_texFile);
            }
            sprite->setBlendFunc(system->getBlendFunc());
            sprite->setCullFaceEnabled(false);
            sprite->retain();
            _sprites.push_back(sprite);
        }
        if (_sprites.empty()) {
            _visible = false;
            return;
        }
        const AABB& box = _sprites.front()->getAABB();
        const Vec3 extent = box._max - box._min;
        _modelSize = Vec3(extentOrOne(extent.x), extentOrOne(extent.y), extentOrOne(extent.z));
    }

    Vec3 unusedScale;
    Quaternion turn;
    Vec3 unusedTranslation;
    transform.decompose(&unusedScale, &turn, &unusedTranslation);

    const unsigned short cameraMask = system->getCameraMask();
    size_t k = 0;
    for (Particle3D* particle : system->getParticlePool().getActiveParticleList()) {
        if (k >= _sprites.size()) {
            break;
        }
        Sprite3D* sprite = _sprites[k++];
        // The placement goes on the instance itself rather than into the
        // parent transform of its visit, so its bounding box (and the
        // camera's culling) is where the particle is.
        sprite->setPosition3D(particle->position);
        sprite->setRotationQuat(turn * particle->orientation);
        sprite->setScaleX(particle->width / _modelSize.x);
        sprite->setScaleY(particle->height / _modelSize.y);
        sprite->setScaleZ(particle->depth / _modelSize.z);
        if (sprite->getCameraMask() != cameraMask) {
            sprite->setCameraMask(cameraMask, true);
        }
        sprite->setColor(Color3B(toByte(particle->color.x), toByte(particle->color.y), toByte(particle->color.z)));
        sprite->setOpacity(toByte(particle->color.w));
        sprite->visit(renderer, Mat4::IDENTITY, 3);
    }
}

} // namespace fw
