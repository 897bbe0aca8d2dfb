// Pushes particles with a turbulent force: the gradient of fractal noise
// over a box of world space centred on the affector, which may swing back
// and forth along a movement vector.
#pragma once

#include <cstdint>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAForceField.h"

namespace fw {

class PAForceFieldAffector : public PAAffector {
public:
    using ForceFieldType = PAForceField::ForceFieldType;

    static PAForceFieldAffector* create();

    // The swing starts again.
    void handleSystemStart() override;
    // Builds the field around the affector's place.
    void prepareAffector() override;
    // Moves the swinging field.
    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    // The settings; the copy's field is built when it is prepared.
    void copyInto(PAAffector* affector) override;

    // These store their value and, unless generation is suppressed, hand it
    // to the field.
    void setForceFieldType(ForceFieldType type);
    void setOctaves(uint16_t octaves);
    void setFrequency(double frequency);
    void setAmplitude(double amplitude);
    void setPersistence(double persistence);
    void setForceFieldSize(unsigned int forceFieldSize);
    void setWorldSize(const Vec3& worldSize);

    ForceFieldType getForceFieldType() const { return _forceFieldType; }
    uint16_t getOctaves() const { return _octaves; }
    double getFrequency() const { return _frequency; }
    double getAmplitude() const { return _amplitude; }
    double getPersistence() const { return _persistence; }
    unsigned int getForceFieldSize() const { return _forceFieldSize; }
    const Vec3& getWorldSize() const { return _worldSize; }
    float getDelta() const { return _delta; }
    void setDelta(float delta) { _delta = delta; }
    float getForceScale() const { return _forceScale; }
    void setForceScale(float forceScale) { _forceScale = forceScale; }
    bool isIgnoreNegativeX() const { return _ignoreNegativeX; }
    void setIgnoreNegativeX(bool ignore) { _ignoreNegativeX = ignore; }
    bool isIgnoreNegativeY() const { return _ignoreNegativeY; }
    void setIgnoreNegativeY(bool ignore) { _ignoreNegativeY = ignore; }
    bool isIgnoreNegativeZ() const { return _ignoreNegativeZ; }
    void setIgnoreNegativeZ(bool ignore) { _ignoreNegativeZ = ignore; }
    // A non-zero vector turns the swing on, a zero one off.
    void setMovement(const Vec3& movement);
    const Vec3& getMovement() const { return _movement; }
    // Seconds per swing: above 0 turns the swing on, else off.
    void setMovementFrequency(float frequency);
    float getMovementFrequency() const { return _movementFrequency; }
    bool isMovementSet() const { return _movementSet; }
    const Vec3& getDisplacement() const { return _displacement; }
    void suppressGeneration(bool suppress) { _suppressGeneration = suppress; }
    const PAForceField& getForceField() const { return _forceField; }
    const Vec3& getForce() const { return _force; }

protected:
    PAForceFieldAffector() = default;

    // The field the setters hand their settings on to: none while
    // generation waits.
    PAForceField* heldField();

    PAForceField _forceField;
    ForceFieldType _forceFieldType = PAForceField::REALTIME;
    float _delta = 1.0f;
    Vec3 _force;
    float _forceScale = 400.0f;
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 3.0;
    unsigned int _forceFieldSize = 64;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    bool _ignoreNegativeX = false;
    bool _ignoreNegativeY = false;
    bool _ignoreNegativeZ = false;
    Vec3 _movement{500.0f, 0.0f, 0.0f};
    bool _movementSet = false;
    float _movementFrequency = 5.0f;
    float _movementTime = 0.0f;
    Vec3 _displacement;
    Vec3 _basePosition;
    bool _suppressGeneration = false;
};

} // namespace fw
