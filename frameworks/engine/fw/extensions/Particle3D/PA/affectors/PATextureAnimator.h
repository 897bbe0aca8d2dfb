// Steps particles through a range of texture-atlas frames: in a loop, up
// and down, or at random; each particle on its own clock from its life, or
// all together on a shared one.
#pragma once

#include <cstdint>

#include "extensions/Particle3D/PA/affectors/PAAffector.h"

namespace fw {

class PATextureAnimator : public PAAffector {
public:
    enum TextureAnimationType : int32_t {
        LOOP = 0,
        UP_DOWN = 1,
        RANDOM = 2,
    };

    static PATextureAnimator* create();

    void beginUpdate(float deltaTime) override;
    void affectParticle(PAParticle3D* particle, float deltaTime) override;
    void initEmittedParticle(PAParticle3D* particle) override;
    void copyInto(PAAffector* affector) override;

    float getAnimationTimeStep() const { return _animationTimeStep; }
    // Puts the shared clock in force.
    void setAnimationTimeStep(float timeStep);
    bool isAnimationTimeStepSet() const { return _animationTimeStepSet; }
    uint16_t getTextureCoordsStart() const { return _textureCoordsStart; }
    void setTextureCoordsStart(uint16_t start) { _textureCoordsStart = start; }
    uint16_t getTextureCoordsEnd() const { return _textureCoordsEnd; }
    void setTextureCoordsEnd(uint16_t end) { _textureCoordsEnd = end; }
    TextureAnimationType getTextureAnimationType() const { return _textureAnimationType; }
    void setTextureAnimationType(TextureAnimationType type) { _textureAnimationType = type; }
    bool isStartRandom() const { return _startRandom; }
    void setStartRandom(bool startRandom) { _startRandom = startRandom; }

protected:
    PATextureAnimator() = default;

    uint16_t randomFrame() const;
    void advanceFrame(PAParticle3D* particle) const;

    float _animationTimeStep = 0.0f;
    float _animationTimeStepCount = 0.0f;
    bool _startRandom = true;
    bool _animationTimeStepSet = false;
    bool _nextIndex = false;
    TextureAnimationType _textureAnimationType = LOOP;
    uint16_t _textureCoordsStart = 0;
    uint16_t _textureCoordsEnd = 0;
};

} // namespace fw
