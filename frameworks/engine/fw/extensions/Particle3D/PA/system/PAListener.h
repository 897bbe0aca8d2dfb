// Told of every particle a system emits and every one that expires. The
// system neither retains nor deletes a listener: it must outlive its
// registration.
#pragma once

namespace fw {

class PAParticle3D;
class PAParticleSystem3D;

class PAListener {
public:
    PAListener() = default;
    virtual ~PAListener() = default;

    virtual void onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle) = 0;
    virtual void onParticleExpired(PAParticleSystem3D* system, PAParticle3D* particle) = 0;
    // The system no longer holds this listener: it was removed, or the
    // system is being destroyed. A listener that keeps the system's address
    // must forget it here.
    virtual void onListenerDropped(PAParticleSystem3D* system) {}
    // The system returned its records to the free lists: a listener that
    // keeps addresses of its particles must forget them here.
    virtual void onSystemUnprepared(PAParticleSystem3D* system) {}
};

} // namespace fw
