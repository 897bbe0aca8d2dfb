// Ready-made effects that need no property list: each fills the emitter's
// parameters in code and draws with the built-in soft spot picture.
#pragma once

#include "2d/particles/ParticleSystemQuad.h"
#include "base/fwCreate.h"

namespace fw {

// The creators every effect shares; `DefaultCount` is the effect's own
// particle count, used by `init`.
template <class Effect, int DefaultCount>
class ParticlePreset : public ParticleSystemQuad {
public:
    static constexpr int DEFAULT_PARTICLES = DefaultCount;

    // Autoreleased, or null when the initialiser fails.
    static Effect* create() { return createInitialized<Effect>(&Effect::init); }
    static Effect* createWithTotalParticles(int numberOfParticles)
    {
        return createInitialized<Effect>(&Effect::initWithTotalParticles, numberOfParticles);
    }

    bool init() override { return initWithTotalParticles(DefaultCount); }
};

// The built-in picture, from the director's texture cache under
// "/__firePngData" (decoded and cached on first use); null when it cannot be
// decoded.
Texture2D* particleSpotTexture();

class ParticleFire : public ParticlePreset<ParticleFire, 250> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleFireworks : public ParticlePreset<ParticleFireworks, 1500> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSun : public ParticlePreset<ParticleSun, 350> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleGalaxy : public ParticlePreset<ParticleGalaxy, 200> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleFlower : public ParticlePreset<ParticleFlower, 250> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleMeteor : public ParticlePreset<ParticleMeteor, 150> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSpiral : public ParticlePreset<ParticleSpiral, 500> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleExplosion : public ParticlePreset<ParticleExplosion, 700> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSmoke : public ParticlePreset<ParticleSmoke, 200> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSnow : public ParticlePreset<ParticleSnow, 700> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleRain : public ParticlePreset<ParticleRain, 1000> {
public:
    bool initWithTotalParticles(int numberOfParticles) override;
};

} // namespace fw
