// The shared part of the constant and sine forces: a force vector, the
// share of it prepared for the current frame, and whether it is added to a
// particle's direction or averaged with it.
#pragma once

#include <cstdint>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PABaseForceAffector : public PAAffector {
public:
    enum ForceApplication : int32_t {
        // The direction becomes the mean of itself and the force vector.
        AVERAGE = 0,
        // The frame's share of the force is added to the direction.
        ADD = 1,
    };

    ~PABaseForceAffector() override = default;

    void copyInto(PAAffector* affector) override;

    const Vec3& getForceVector() const { return _forceVector; }
    void setForceVector(const Vec3& forceVector) { _forceVector = forceVector; }
    const Vec3& getScaledVector() const { return _scaledVector; }
    // A value other than ADD works as AVERAGE.
    ForceApplication getForceApplication() const { return _forceApplication; }
    void setForceApplication(ForceApplication application) { _forceApplication = application; }

protected:
    PABaseForceAffector() = default;

    Vec3 _forceVector;
    Vec3 _scaledVector;
    ForceApplication _forceApplication = ADD;
};

} // namespace fw
