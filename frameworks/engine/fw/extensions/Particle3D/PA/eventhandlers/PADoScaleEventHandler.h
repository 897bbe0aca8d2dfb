// Shrinks the remaining life of the particle, or grows its speed, by a rate per second.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"

namespace fw {

class PADoScaleEventHandler : public PAEventHandler {
public:
    static PADoScaleEventHandler* create();

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;
    enum ScaleType : int32_t {
        TIME_TO_LIVE = 0,
        VELOCITY = 1,
    };

    void copyAttributesTo(PAEventHandler* handler) override;

    float getScaleFraction() const { return _scaleFraction; }
    void setScaleFraction(float fraction) { _scaleFraction = fraction; }
    ScaleType getScaleType() const { return _scaleType; }
    void setScaleType(ScaleType type) { _scaleType = type; }

protected:
    PADoScaleEventHandler() = default;

    float _scaleFraction = 0.2f;
    ScaleType _scaleType = TIME_TO_LIVE;
};

} // namespace fw
