// Grows or shrinks particles at rates given per axis or for all three at
// once; a size that would reach 0 or below keeps its last positive value.
#pragma once

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PADynamicAttribute;

class PAScaleAffector : public PAAffector {
public:
    static PAScaleAffector* create();
    ~PAScaleAffector() override;

    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void copyInto(PAAffector* affector) override;

    // Each takes ownership and puts the rate in force.
    void setDynScaleX(PADynamicAttribute* attribute);
    void setDynScaleY(PADynamicAttribute* attribute);
    void setDynScaleZ(PADynamicAttribute* attribute);
    void setDynScaleXYZ(PADynamicAttribute* attribute);
    PADynamicAttribute* getDynScaleX() const { return _dynScaleX; }
    PADynamicAttribute* getDynScaleY() const { return _dynScaleY; }
    PADynamicAttribute* getDynScaleZ() const { return _dynScaleZ; }
    PADynamicAttribute* getDynScaleXYZ() const { return _dynScaleXYZ; }
    bool isDynScaleXSet() const { return _dynScaleXSet; }
    bool isDynScaleYSet() const { return _dynScaleYSet; }
    bool isDynScaleZSet() const { return _dynScaleZSet; }
    bool isDynScaleXYZSet() const { return _dynScaleXYZSet; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool sinceStartSystem) { _sinceStartSystem = sinceStartSystem; }

protected:
    PAScaleAffector();

    PADynamicAttribute* _dynScaleX;
    PADynamicAttribute* _dynScaleY;
    PADynamicAttribute* _dynScaleZ;
    PADynamicAttribute* _dynScaleXYZ;
    bool _dynScaleXSet = false;
    bool _dynScaleYSet = false;
    bool _dynScaleZSet = false;
    bool _dynScaleXYZSet = false;
    bool _sinceStartSystem = false;
};

} // namespace fw
