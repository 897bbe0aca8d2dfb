// Shared by the observer and event handler tests: a handler that records
// what it is run for, and a point emitter that emits only when forced.
#pragma once

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/emitters/PAPointEmitter.h"
#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw::test {

// Records the particle of each run (null for a run about the technique).
struct RecordingHandler : PAEventHandler {
    static RecordingHandler* attachTo(PAObserver* observer)
    {
        auto* handler = new RecordingHandler();
        handler->autorelease();
        observer->addEventHandler(handler);
        return handler;
    }
    void handle(PAParticleSystem3D*, PAParticle3D* particle, float) override { particles.push_back(particle); }
    std::vector<PAParticle3D*> particles;
};

// A point emitter with emission rate 0 and 10 s of life per particle.
inline PAPointEmitter* forcedOnlyEmitter(const std::string& name)
{
    PAPointEmitter* emitter = PAPointEmitter::create();
    emitter->setName(name);
    auto* rate = new PADynamicAttributeFixed();
    rate->setValue(0.0f);
    emitter->setDynEmissionRate(rate);
    auto* life = new PADynamicAttributeFixed();
    life->setValue(10.0f);
    emitter->setDynTotalTimeToLive(life);
    return emitter;
}

} // namespace fw::test
