// Per-particle logic that every particle of a technique carries: the
// technique holds templates, and each particle record gets its own clone.
#pragma once

#include <string>

#include "base/Ref.h"
#include "math/Vec3.h"

namespace fw {

class PAParticle3D;
class PAParticleSystem3D;

class PABehaviour : public Ref {
public:
    static PABehaviour* create();

    ~PABehaviour() override = default;

    virtual void handleRescale(const Vec3& scale) { _behaviourScale = scale; }
    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void updateBehaviour(PAParticle3D* particle, float deltaTime) {}
    virtual void initParticleForEmission(PAParticle3D* particle) {}
    virtual void initParticleForExpiration(PAParticle3D* particle, float deltaTime) {}
    // A new autoreleased behaviour of the same class with these settings.
    virtual PABehaviour* clone();
    virtual void copyAttributesTo(PABehaviour* behaviour);

    void setParticleSystem(PAParticleSystem3D* system) { _particleSystem = system; }
    PAParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setBehaviourType(const std::string& typeName) { _typeName = typeName; }
    const std::string& getBehaviourType() const { return _typeName; }

protected:
    PABehaviour() = default;

    PAParticleSystem3D* _particleSystem = nullptr;
    std::string _typeName;
    Vec3 _behaviourScale{1.0f, 1.0f, 1.0f};
};

} // namespace fw
