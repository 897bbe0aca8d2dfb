// Works out a force field's force at a point: maps the point from the
// field's box into the unit cube and takes the noise's gradient there. The
// base keeps the settings; a subclass says how the field is generated and
// evaluated.
#pragma once

#include <cstdint>

#include "extensions/Particle3D/PA/system/PANoise3D.h"
#include "math/Vec3.h"

namespace fw {

class PAForceFieldCalculationFactory {
public:
    PAForceFieldCalculationFactory() = default;
    virtual ~PAForceFieldCalculationFactory() = default;

    virtual void generate(unsigned int forceFieldSize, uint16_t octaves, const Vec3& worldSize, double frequency,
                          double amplitude, double persistence)
    {
    }
    // position is relative to the field's minimum corner.
    virtual void determineForce(const Vec3& position, Vec3& force, float delta) {}

    // Each setter stores its value and generates the field again.
    virtual uint16_t getOctaves() const { return _octaves; }
    virtual void setOctaves(uint16_t octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    virtual unsigned int getForceFieldSize() const { return 1; }
    // Generates with that size unless it is 0; the size is not kept.
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual const Vec3& getWorldSize() const { return _worldSize; }
    // A zero size is ignored.
    virtual void setWorldSize(const Vec3& worldSize);

    const Vec3& getMapScale() const { return _mapScale; }
    const Vec3& getMappedPosition() const { return _mappedPosition; }

protected:
    void regenerate() { generate(getForceFieldSize(), _octaves, _worldSize, _frequency, _amplitude, _persistence); }

    PANoise3D _noise;
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _mapScale;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    Vec3 _mappedPosition;
};

} // namespace fw
