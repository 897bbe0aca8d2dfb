// A force field's settings, the world position of its box's minimum
// corner and the factory that evaluates it. The field has no factory, and
// gives no force, until it is initialised.
#pragma once

#include <cstdint>
#include <memory>

#include "extensions/Particle3D/PA/affectors/PAForceFieldCalculationFactory.h"
#include "math/Vec3.h"

namespace fw {

class PAForceField {
public:
    enum ForceFieldType : int32_t {
        // The noise is evaluated for every point asked.
        REALTIME = 0,
        // Keeps whatever factory the field already has.
        MATRIX = 1,
    };

    PAForceField() = default;
    PAForceField(const PAForceField&) = delete;
    PAForceField& operator=(const PAForceField&) = delete;
    virtual ~PAForceField() = default;

    // Builds the field centred on position.
    virtual void initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize, uint16_t octaves,
                            const Vec3& worldSize, double frequency, double amplitude, double persistence);
    // Chooses the factory by type and generates it; the field's own
    // settings stay as they are.
    virtual void initialise(ForceFieldType type, unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize,
                            double frequency, double amplitude, double persistence);

    // Each setter stores its value and hands it to the factory, if any.
    virtual uint16_t getOctaves() const { return _octaves; }
    virtual void setOctaves(uint16_t octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    virtual unsigned int getForceFieldSize() const { return _forceFieldSize; }
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual const Vec3& getWorldSize() const { return _worldSize; }
    virtual void setWorldSize(const Vec3& worldSize);

    ForceFieldType getForceFieldType() const { return _forceFieldType; }
    // With a factory, initialises it again for the new type.
    void setForceFieldType(ForceFieldType type);
    const Vec3& getForceFieldPositionBase() const { return _forceFieldPositionBase; }
    void setForceFieldPositionBase(const Vec3& position) { _forceFieldPositionBase = position; }
    PAForceFieldCalculationFactory* getFactory() const { return _factory.get(); }

    // The force at a world position: zero without a factory.
    void determineForce(const Vec3& position, Vec3& force, float delta);

private:
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    unsigned int _forceFieldSize = 64;
    std::unique_ptr<PAForceFieldCalculationFactory> _factory;
    Vec3 _forceFieldPositionBase;
    ForceFieldType _forceFieldType = REALTIME;
};

} // namespace fw
