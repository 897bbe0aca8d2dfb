// The base of the particle effect's renders: the render base with the hooks
// the effect system calls as it prepares, steps and copies.
#pragma once

#include <string>

#include "extensions/Particle3D/Particle3DRender.h"

namespace fw {

class PAParticle3D;

class PARender : public Particle3DRender {
public:
    ~PARender() override = default;

    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void updateParticle(PAParticle3D* particle, bool firstParticle, float deltaTime) {}
    // A new autoreleased render of the same type with these settings.
    virtual PARender* clone() = 0;

    void copyAttributesTo(PARender* render)
    {
        Particle3DRender::copyAttributesTo(render);
        render->_renderType = _renderType;
    }

    // True for renders that follow the system's rotation themselves, so the
    // system leaves particle positions unrotated for them.
    bool isAutoRotate() const { return _autoRotate; }

    const std::string& getRenderType() const { return _renderType; }
    void setRenderType(const std::string& type) { _renderType = type; }

protected:
    PARender() = default;

    bool _autoRotate = false;
    std::string _renderType;
};

} // namespace fw
