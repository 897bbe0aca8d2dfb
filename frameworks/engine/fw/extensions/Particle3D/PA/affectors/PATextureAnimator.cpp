/*
 * Picks a start frame for each new particle and later moves it through the range from start to
 * end, both included. Without a set time step, initEmittedParticle spreads the animation over the
 * particle's life and affectParticle runs a clock per particle. Once a time step is set,
 * beginUpdate runs one clock and raises _nextIndex, which affectParticle reads for that frame's
 * particles, so beginUpdate must come first. Both ways end in advanceFrame.
 */
#include "extensions/Particle3D/PA/affectors/PATextureAnimator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"

namespace fw {

PATextureAnimator* PATextureAnimator::create()
{
    return pa_component::autoreleasedOfType(new (std::nothrow) PATextureAnimator(), "TextureAnimator");
}

void PATextureAnimator::setAnimationTimeStep(float timeStep)
{
    _animationTimeStep = timeStep;
    _animationTimeStepSet = true;
}

uint16_t PATextureAnimator::randomFrame() const
{
    // The last frame of the range is slightly less likely than the others.
    const double start = _textureCoordsStart;
    // The 0.999 lets the cut-off below reach the end frame without passing it. For frames 2 to 5 a
    // draw of 0.5 gives 3.9995, so frame 3.
    const double frame = start + (_textureCoordsEnd + 0.999 - start) * affector_support::engineUnit();
    return static_cast<uint16_t>(static_cast<unsigned int>(frame));
}

void PATextureAnimator::initEmittedParticle(PAParticle3D* particle)
{
    particle->textureFrame = _startRandom ? randomFrame() : _textureCoordsStart;
    // Records are recycled: a new particle starts its own clock, forwards.
    particle->textureFrameClock = 0.0f;
    particle->textureFramesForward = true;
    if (_animationTimeStepSet) {
        return;
    }
    const float frames = static_cast<float>(_textureCoordsEnd) - static_cast<float>(_textureCoordsStart);
    switch (_textureAnimationType) {
    case LOOP:
        // Frames 0 to 3 over a life of 4 get 1 each.
        particle->textureFrameTime = particle->timeToLive / (frames + 1.0f);
        break;
    case UP_DOWN:
        // Up and back shows the top frame once: 0 to 3 makes 0, 1, 2, 3, 2, 1, 0, which is seven
        // steps.
        particle->textureFrameTime = particle->timeToLive / (2.0f * frames + 1.0f);
        break;
    case RANDOM:
        // One frame time fills the whole life, so the frame drawn at the start normally stays.
        particle->textureFrameTime = particle->timeToLive;
        break;
    }
}

void PATextureAnimator::beginUpdate(float deltaTime)
{
    if (!_animationTimeStepSet) {
        return;
    }
    _nextIndex = false;
    _animationTimeStepCount += deltaTime;
    if (_animationTimeStepCount > _animationTimeStep) {
        // Keeps the remainder for the next frame, and steps once at most: a step of 0.1 and a
        // frame of 0.25 leave 0.15 over.
        _animationTimeStepCount -= _animationTimeStep;
        _nextIndex = true;
    }
}

void PATextureAnimator::affectParticle(PAParticle3D* particle, float deltaTime)
{
    if (_animationTimeStepSet) {
        if (_nextIndex) {
            advanceFrame(particle);
        }
        return;
    }
    particle->textureFrameClock += deltaTime;
    if (particle->textureFrameClock > particle->textureFrameTime) {
        particle->textureFrameClock -= particle->textureFrameTime;
        advanceFrame(particle);
    }
}

void PATextureAnimator::advanceFrame(PAParticle3D* particle) const
{
    uint16_t& f = particle->textureFrame;
    switch (_textureAnimationType) {
    case LOOP:
        // A frame at or beyond the end, such as one left over after the range shrank, goes back to
        // the start.
        f = f < _textureCoordsEnd ? static_cast<uint16_t>(f + 1) : _textureCoordsStart;
        break;
    case UP_DOWN:
        if (particle->textureFramesForward) {
            if (f < _textureCoordsEnd) {
                ++f;
            } else {
                --f;
                particle->textureFramesForward = false;
            }
        } else {
            if (f > _textureCoordsStart) {
                --f;
            } else {
                ++f;
                particle->textureFramesForward = true;
            }
        }
        break;
    case RANDOM:
        f = randomFrame();
        break;
    }
}

void PATextureAnimator::copyInto(PAAffector* affector)
{
    PAAffector::copyInto(affector);
    // The shared clock's count is not copied, so the target goes on from its own.
    pa_component::copyMembers(this, affector, &PATextureAnimator::_animationTimeStep,
                              &PATextureAnimator::_animationTimeStepSet, &PATextureAnimator::_textureAnimationType,
                              &PATextureAnimator::_textureCoordsStart, &PATextureAnimator::_textureCoordsEnd,
                              &PATextureAnimator::_startRandom);
}

} // namespace fw
