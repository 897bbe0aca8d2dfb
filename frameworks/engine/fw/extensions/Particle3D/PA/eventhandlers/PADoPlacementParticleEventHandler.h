// Emits particles from a named emitter (of the technique or a sibling) at
// the particle that met the condition, handing them the attributes chosen
// to be inherited. It listens to the emitter's technique; it leaves that
// technique's listeners when destroyed and forgets a technique that drops
// it, so neither ever calls the other after it is gone.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/eventhandlers/PAEventHandler.h"
#include "extensions/Particle3D/PA/system/PAListener.h"

namespace fw {

class PAEmitter;

class PADoPlacementParticleEventHandler : public PAEventHandler, public PAListener {
public:
    static PADoPlacementParticleEventHandler* create();

    ~PADoPlacementParticleEventHandler() override;

    void handle(PAParticleSystem3D* system, PAParticle3D* particle, float timeElapsed) override;
    // Copies the settings; the copy finds its emitter again.
    void copyAttributesTo(PAEventHandler* handler) override;

    void onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle) override;
    void onParticleExpired(PAParticleSystem3D* system, PAParticle3D* particle) override {}
    void onListenerDropped(PAParticleSystem3D* system) override;

    const std::string& getForceEmitterName() const { return _forceEmitterName; }
    void setForceEmitterName(const std::string& name) { _forceEmitterName = name; }
    unsigned int getNumberOfParticles() const { return _numberOfParticles; }
    void setNumberOfParticles(unsigned int count) { _numberOfParticles = count; }
    // The technique whose emitter was found, or null before the search has
    // succeeded.
    PAParticleSystem3D* getSystem() const { return _system; }
    PAEmitter* getEmitter() const { return _emitter; }
    bool isFound() const { return _found; }

    bool _inheritPosition = true;
    bool _inheritDirection = false;
    bool _inheritOrientation = false;
    bool _inheritTimeToLive = false;
    bool _inheritMass = false;
    bool _inheritTextureCoordinate = false;
    bool _inheritColour = false;
    bool _inheritParticleWidth = false;
    bool _inheritParticleHeight = false;
    bool _inheritParticleDepth = false;

protected:
    PADoPlacementParticleEventHandler() = default;

    // Leaves the technique it listens to, if any, and searches again.
    void forgetSystem();

    std::string _forceEmitterName;
    unsigned int _numberOfParticles = 1;
    PAParticleSystem3D* _system = nullptr;
    PAEmitter* _emitter = nullptr;
    bool _found = false;
    PAParticle3D* _baseParticle = nullptr;
};

} // namespace fw
