// The base of the particle effect's affectors: the name other components
// find it by, the script type it was made from, a position and the scale
// the system hands down, a mass, a weighting of the effect by particle age,
// the emitters whose particles it leaves alone, and the hooks the system
// calls through a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "extensions/Particle3D/Particle3DAffector.h"
#include "math/Vec3.h"

namespace fw {

class PAParticle3D;
class PAParticleSystem3D;

class PAAffector : public Particle3DAffector {
public:
    enum AffectSpecialisation : int32_t {
        DEFAULT = 0,
        // The effect grows with the particle's age.
        TTL_INCREASE = 1,
        // The effect shrinks with the particle's age.
        TTL_DECREASE = 2,
    };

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
    // rule unless the particle's emitter is excluded.
    void processParticle(PAParticle3D* particle, bool firstParticle, float deltaTime);
    // The position in world space: the system's place, turned and scaled.
    // Types call it where they need it.
    const Vec3& updateDerivedPosition();
    const Vec3& getDerivedPosition() const { return _derivedPosition; }
    // 1, the particle's life fraction or its complement, by the setting; 1
    // for no particle.
    float specialisationFactor(const PAParticle3D* particle) const;
    AffectSpecialisation getAffectSpecialisation() const { return _specialisation; }
    void setAffectSpecialisation(AffectSpecialisation specialisation) { _specialisation = specialisation; }
    // Names are kept once each.
    void excludeEmitter(const std::string& name);
    const std::vector<std::string>& getExcludedEmitters() const { return _excludedEmitters; }
    float getMass() const { return _mass; }
    void setMass(float mass) { _mass = mass; }

    PAParticleSystem3D* getSystem() const;
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getAffectorType() const { return _typeName; }
    void setAffectorType(const std::string& typeName) { _typeName = typeName; }
    void setTypeName(const std::string& typeName) { _typeName = typeName; }
    const Vec3& getLocalPosition() const { return _position; }
    void setLocalPosition(const Vec3& position) { _position = position; }
    void setPosition(const Vec3& position) { _position = position; }
    const Vec3& getAffectorScale() const { return _affectorScale; }

protected:
    PAAffector() = default;

    Vec3 _position;
    Vec3 _affectorScale{1.0f, 1.0f, 1.0f};
    Vec3 _derivedPosition;
    AffectSpecialisation _specialisation = DEFAULT;
    std::string _typeName;
    std::vector<std::string> _excludedEmitters;
    std::string _name;
    float _mass = 1.0f;
};

} // namespace fw
