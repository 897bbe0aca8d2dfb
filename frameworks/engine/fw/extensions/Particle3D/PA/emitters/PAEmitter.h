// The base of the particle effect's emitters. An emitter decides how many
// particles its system emits in each update (a rate that may vary over the
// system's run, with the fraction carried over, a one-shot burst, and
// on/off periods of a given duration and repeat delay) and fills in each new
// particle: position, direction, speed, orientation, mass, colour, texture
// index, life and size. Most settings are dynamic attributes evaluated at the
// system's time since start; the emitter owns them. What it emits may also
// be a named emitter or technique that the system carries on particles.
// Shape emitters override where particles appear and, some, their direction.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/system/PAOwnedAttribute.h"
#include "extensions/Particle3D/Particle3DEmitter.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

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

    // Restores the burst, the enabled state the script gave and the
    // counters, so every run starts alike.
    virtual void handleSystemStart();
    virtual void handleSystemStop() {}
    virtual void handleSystemPause() {}
    virtual void handleSystemResume() {}
    virtual void handleRescale(const Vec3& scale) { _emitterScale = scale; }
    // Finds the emitter or technique named by emits name, once, and marks it
    // as emitted; notes where the emitter stands.
    virtual void prepareEmitter();
    // Rearms the burst.
    virtual void unprepareEmitter();
    virtual void beginUpdate(float deltaTime) {}
    // Notes how far the emitter moved, for particles kept local.
    virtual void endUpdate(float deltaTime);
    // How many particles to emit in an update of deltaTime; also runs the
    // duration and repeat-delay periods. A rate that is negative, no
    // number or beyond an unsigned count asks for none.
    virtual unsigned int requestedParticleCount(float deltaTime);
    // A new autoreleased emitter of the same type with these settings.
    virtual PAEmitter* clone() = 0;
    // Copies the settings; dynamic attributes are cloned, never shared.
    virtual void copyInto(PAEmitter* emitter);
    virtual void initPosition(PAParticle3D* particle);
    virtual void initDirection(PAParticle3D* particle);
    virtual void initOrientation(PAParticle3D* particle);
    // Scales the direction: runs after initDirection.
    virtual void initVelocity(PAParticle3D* particle);
    virtual void initMass(PAParticle3D* particle);
    virtual void initColour(PAParticle3D* particle);
    virtual void initTextureCoords(PAParticle3D* particle);
    virtual float drawTotalTimeToLive();
    virtual void initDimensions(PAParticle3D* particle);
    // Fills in a new particle in place; allocates nothing.
    virtual void initEmittedParticle(PAParticle3D* particle);

    PAParticleSystem3D* getSystem() const;
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getEmitterType() const { return _typeName; }
    void setEmitterType(const std::string& typeName) { _typeName = typeName; }
    void setTypeName(const std::string& typeName) { _typeName = typeName; }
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

    // Enabling starts a new emission period when a duration is set;
    // disabling starts the repeat delay when one is set. The first call
    // ever also records the state every system start restores.
    void setEnabled(bool enabled);
    // Disabled, with no repeat delay running: the system skips its
    // beginUpdate.
    bool isIdle() const { return !_isEnabled && !(_repeatDelaySet && _repeatDelayRemain > 0.0f); }

    // The emitter's position in world space: the system's place, turned
    // and scaled; an emitter that is itself emitted stands where it is.
    Vec3 getDerivedPosition();
    const Vec3& getLocalPosition() const { return _position; }
    void setLocalPosition(const Vec3& position) { _position = position; }
    const Vec3& getPosition() const { return _position; }
    void setPosition(const Vec3& position) { _position = position; }
    const Vec3& getEmitterScale() const { return _emitterScale; }
    // Normalised for use; the raw value is kept as well.
    void setParticleDirection(const Vec3& direction);
    const Vec3& getParticleDirection() const { return _particleDirection; }
    const Vec3& getOriginalParticleDirection() const { return _rawParticleDirection; }
    const Vec3& getUpVector() const { return _upVector; }
    void setParticleOrientation(const Quaternion& orientation) { _particleOrientation = orientation; }
    const Quaternion& getParticleOrientation() const { return _particleOrientation; }
    void setOrientationRangeStart(const Quaternion& orientation);
    void setOrientationRangeEnd(const Quaternion& orientation);
    void setAutoDirection(bool autoDirection) { _autoDirection = autoDirection; }
    bool isAutoDirection() const { return _autoDirection; }

    // Each takes ownership and deletes the attribute it replaces.
    void setDynEmissionRate(PADynamicAttribute* attribute);
    void setDynTotalTimeToLive(PADynamicAttribute* attribute);
    void setDynParticleMass(PADynamicAttribute* attribute);
    void setDynVelocity(PADynamicAttribute* attribute);
    void setDynAngle(PADynamicAttribute* attribute);
    void setDynAllDimensions(PADynamicAttribute* attribute);
    void setDynWidth(PADynamicAttribute* attribute);
    void setDynHeight(PADynamicAttribute* attribute);
    void setDynDepth(PADynamicAttribute* attribute);
    void setDynDuration(PADynamicAttribute* attribute);
    void setDynRepeatDelay(PADynamicAttribute* attribute);
    PADynamicAttribute* getDynEmissionRate() const { return _dynEmissionRate.get(); }
    PADynamicAttribute* getDynTotalTimeToLive() const { return _dynTotalTimeToLive.get(); }
    PADynamicAttribute* getDynParticleMass() const { return _dynParticleMass.get(); }
    PADynamicAttribute* getDynVelocity() const { return _dynVelocity.get(); }
    PADynamicAttribute* getDynAngle() const { return _dynAngle.get(); }
    PADynamicAttribute* getDynAllDimensions() const { return _dynAllDimensions.get(); }
    PADynamicAttribute* getDynWidth() const { return _dynWidth.get(); }
    PADynamicAttribute* getDynHeight() const { return _dynHeight.get(); }
    PADynamicAttribute* getDynDepth() const { return _dynDepth.get(); }
    PADynamicAttribute* getDynDuration() const { return _dynDuration.get(); }
    PADynamicAttribute* getDynRepeatDelay() const { return _dynRepeatDelay.get(); }

    void setParticleColour(const Vec4& colour) { _particleColour = colour; }
    const Vec4& getParticleColour() const { return _particleColour; }
    void setColourRangeStart(const Vec4& colour);
    void setColourRangeEnd(const Vec4& colour);
    void setParticleTextureCoords(unsigned short index) { _particleTextureCoords = index; }
    unsigned short getParticleTextureCoords() const { return _particleTextureCoords; }
    void setTextureCoordsRangeStart(unsigned short index);
    void setTextureCoordsRangeEnd(unsigned short index);

    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    // Also rearms the burst.
    void setForceEmission(bool forceEmission);
    bool isForceEmission() const { return _forceEmission; }
    // Moves a particle along with the emitter when it keeps its particles
    // local; true when it did (or there is no particle).
    bool applyKeepLocal(PAParticle3D* particle);

protected:
    PAEmitter() = default;

    // The owning system's time since start; 0 without a system.
    float systemTime() const;
    // The rotation of the owning system; none without a system.
    Quaternion systemRotation() const;
    // The spread angle for a new particle, in radians: a fixed angle is the
    // widest spread, any other kind is used as drawn.
    float drawSpreadAngle();
    // Points particle, and its emission direction, along around turned
    // aside by up to the spread angle (drawSpreadAngle's).
    void aimWithSpread(PAParticle3D* particle, const Vec3& around);
    // Uniform in [0, 1) and in [-1, 1), from the C library's rand.
    static float drawUnit();
    static float drawSigned() { return 2.0f * drawUnit() - 1.0f; }
    void switchEnabled(bool enabled);
    void startPeriod();

    Vec3 _position;
    Vec3 _latestPosition;
    // How far the emitter moved in its last update.
    Vec3 _positionDelta;
    Vec3 _derivedPosition;
    Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
    std::string _typeName;
    std::string _name;
    Vec3 _particleDirection{0.0f, 1.0f, 0.0f};
    Vec3 _rawParticleDirection{0.0f, 1.0f, 0.0f};
    Quaternion _particleOrientation;
    Quaternion _orientationRangeStart;
    Quaternion _orientationRangeEnd;
    bool _orientationRangeSet = false;
    PAOwnedAttribute _dynAngle{20.0f};
    PAOwnedAttribute _dynEmissionRate{10.0f};
    std::string _emitsName;
    PAOwnedAttribute _dynTotalTimeToLive{3.0f};
    PAOwnedAttribute _dynParticleMass{1.0f};
    PAOwnedAttribute _dynVelocity{100.0f};
    PAOwnedAttribute _dynDuration{0.0f};
    PAOwnedAttribute _dynRepeatDelay{0.0f};
    PAOwnedAttribute _dynAllDimensions{0.0f};
    bool _allDimensionsSet = false;
    PAOwnedAttribute _dynWidth{0.0f};
    PAOwnedAttribute _dynHeight{0.0f};
    PAOwnedAttribute _dynDepth{0.0f};
    bool _widthSet = false;
    bool _heightSet = false;
    bool _depthSet = false;
    Vec3 _upVector;
    float _emissionRemainder = 0.0f;
    float _durationRemain = 0.0f;
    bool _durationSet = false;
    float _repeatDelayRemain = 0.0f;
    bool _repeatDelaySet = false;
    bool _autoDirection = false;
    bool _forceEmission = false;
    bool _initialForceEmission = false;
    bool _forceEmissionExecuted = false;
    bool _initialForceEmissionExecuted = false;
    Vec4 _particleColour{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _colourRangeStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 _colourRangeEnd{1.0f, 1.0f, 1.0f, 1.0f};
    bool _colourRangeSet = false;
    bool _keepLocal = false;
    unsigned short _particleTextureCoords = 0;
    unsigned short _textureCoordsRangeStart = 0;
    unsigned short _textureCoordsRangeEnd = 0;
    bool _textureCoordsRangeSet = false;
    bool _initialEnabled = true;
    bool _initialEnabledSet = false;
    EmitsType _emitsType = EmitsType::VisualParticle;
    // Not owned: the system that holds it keeps it alive.
    Ref* _emitsEntity = nullptr;
    bool _markedForEmission = false;
};

} // namespace fw
