// The base of the particle effect's affectors: the name other components
// find it by, the script type it was made from, the scale the system hands
// down, and the hooks the system calls through a run.
#pragma once

#include <string>

#include "extensions/Particle3D/Particle3DAffector.h"
#include "math/Vec3.h"

namespace fw {

class PAParticle3D;
class PAParticleSystem3D;

class PAAffector : public Particle3DAffector {
public:
    ~PAAffector() override = default;

    virtual void handleSystemStart() {}
    virtual void handleSystemStop() {}
    virtual void handleSystemPause() {}
    virtual void handleSystemResume() {}
    virtual void handleRescale(const Vec3& scale) { _affectorScale = scale; }
    virtual void prepareAffector() {}
    virtual void unprepareAffector() {}
    virtual void beginUpdate(float deltaTime) {}
    // The per-particle rule of each type.
    virtual void affectParticle(PAParticle3D* particle, float deltaTime) {}
    virtual void endUpdate(float deltaTime) {}
    virtual void onFirstParticle(PAParticle3D* particle, float deltaTime) {}
    virtual void initEmittedParticle(PAParticle3D* particle) {}
    virtual void copyInto(PAAffector* affector);

    // The system's per-particle entry: the first-particle hook, then the
    // rule.
    void processParticle(PAParticle3D* particle, bool firstParticle, float deltaTime);

    PAParticleSystem3D* getSystem() const;
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getAffectorType() const { return _typeName; }
    void setAffectorType(const std::string& typeName) { _typeName = typeName; }
    const Vec3& getLocalPosition() const { return _position; }
    void setLocalPosition(const Vec3& position) { _position = position; }
    const Vec3& getAffectorScale() const { return _affectorScale; }

protected:
    PAAffector() = default;

    Vec3 _position;
    Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
    std::string _typeName;
    std::string _name;
};

} // namespace fw
