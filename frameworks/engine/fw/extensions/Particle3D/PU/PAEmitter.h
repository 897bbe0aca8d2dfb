// The base of the particle effect's emitters: the name other components find
// it by, what it emits (visual particles, or a named emitter or technique
// that the system then carries on particles), and the hooks the system calls
// through a run. Emission itself is each emitter type's business.
#pragma once

#include <string>

#include "extensions/Particle3D/Particle3DEmitter.h"
#include "math/Vec3.h"

namespace fw {

class PAParticle3D;
class PAParticleSystem3D;

class PAEmitter : public Particle3DEmitter {
public:
    enum class EmitsType : int32_t {
        VisualParticle = 0,
        Technique = 1,
        Emitter = 2,
        Affector = 3,
        System = 4,
    };

    ~PAEmitter() override = default;

    virtual void handleSystemStart() {}
    virtual void handleSystemStop() {}
    virtual void handleSystemPause() {}
    virtual void handleSystemResume() {}
    virtual void handleRescale(const Vec3& scale) { _emitterScale = scale; }
    // Finds the emitter or technique named by emits name, once, and marks it
    // as emitted.
    virtual void prepareEmitter();
    virtual void unprepareEmitter() {}
    virtual void beginUpdate(float deltaTime) {}
    virtual void endUpdate(float deltaTime) {}
    virtual unsigned short requestedParticleCount(float deltaTime) { return 0; }
    // A new autoreleased emitter of the same type with these settings.
    virtual PAEmitter* clone() = 0;
    virtual void copyInto(PAEmitter* emitter);
    virtual void initEmittedParticle(PAParticle3D* particle);

    PAParticleSystem3D* getSystem() const;
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getEmitterType() const { return _typeName; }
    void setEmitterType(const std::string& typeName) { _typeName = typeName; }
    EmitsType getEmitsType() const { return _emitsType; }
    void setEmitsType(EmitsType type) { _emitsType = type; }
    const std::string& getEmitsName() const { return _emitsName; }
    // Also forgets the entity found for the old name.
    void setEmitsName(const std::string& name)
    {
        _emitsName = name;
        _emitsEntity = nullptr;
    }
    Ref* getEmitsEntity() const { return _emitsEntity; }
    bool isMarkedForEmission() const { return _markedForEmission; }
    void setMarkedForEmission(bool marked) { _markedForEmission = marked; }
    const Vec3& getLocalPosition() const { return _position; }
    void setLocalPosition(const Vec3& position) { _position = position; }
    const Vec3& getEmitterScale() const { return _emitterScale; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    // Moves a particle along with the emitter when it keeps its particles
    // local; true when it did (or there is no particle).
    bool applyKeepLocal(PAParticle3D* particle);

protected:
    PAEmitter() = default;

    Vec3 _position;
    // How far the emitter moved in its last update.
    Vec3 _positionDelta;
    Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
    std::string _typeName;
    std::string _name;
    std::string _emitsName;
    EmitsType _emitsType = EmitsType::VisualParticle;
    // Not owned: the system that holds it keeps it alive.
    Ref* _emitsEntity = nullptr;
    bool _markedForEmission = false;
    bool _keepLocal = false;
};

} // namespace fw
