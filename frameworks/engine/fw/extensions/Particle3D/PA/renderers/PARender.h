// The base of the particle effect's renders: the render base with the hooks
// the effect system calls as it prepares, steps and copies.
#pragma once

#include <string>

#include "extensions/Particle3D/Particle3DRender.h"
#include "extensions/Particle3D/ParticlePool.h"

namespace fw {

class PAParticle3D;
class PAParticleSystem3D;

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

    // copy, this render's fresh twin from its create(), given the settings
    // every render shares and the listed members of its own type: the rest
    // of a clone(). Null stays null.
    template <class Render, class... Members>
    Render* copiedInto(Render* copy, Members... members)
    {
        if (copy) {
            copyAttributesTo(copy);
            ((copy->*members = static_cast<const Render*>(this)->*members), ...);
        }
        return copy;
    }

    // The live particles a frame draws: those of system, an effect system
    // (stored in effect), while this render is visible and any are alive;
    // null otherwise, and the frame draws nothing.
    const ParticlePool::PoolList* liveParticlesToDraw(ParticleSystem3D* system, PAParticleSystem3D** effect) const;

    bool _autoRotate = false;
    std::string _renderType;
};

} // namespace fw
