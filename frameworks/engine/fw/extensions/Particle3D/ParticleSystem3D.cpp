/*
 * Runs a particle effect as a scene node. Starting schedules the frame update, which hands the
 * active records one by one to the emitter and then to the affectors in list order; stopping
 * unschedules it. Parts are retained while held and released on replacement, removal or
 * destruction. The pool's records are not deleted here.
 */
#include "extensions/Particle3D/ParticleSystem3D.h"

#include <algorithm>

#include "extensions/Particle3D/Particle3DAffector.h"
#include "extensions/Particle3D/Particle3DEmitter.h"
#include "extensions/Particle3D/Particle3DRender.h"
#include "extensions/Particle3D/ParticleParts.h"

namespace fw {

ParticleSystem3D::ParticleSystem3D() = default;

ParticleSystem3D::~ParticleSystem3D()
{
    removeAllAffector();
    setEmitter(nullptr);
    setRender(nullptr);
}

void ParticleSystem3D::update(float delta)
{
    if (_state != State::RUNNING) {
        return;
    }
    // The pool's own cursor lets a component release the particle it is
    // handed without breaking the walk.
    for (Particle3D* particle = _particlePool.first(); particle; particle = _particlePool.next()) {
        if (_emitter) {
            _emitter->updateParticle(particle, delta);
        }
        // By index: an affector may change the list while it is handed a
        // particle.
        for (size_t i = 0; i < _affectors.size(); ++i) {
            _affectors[i]->updateParticle(particle, delta);
        }
    }
}

void ParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    if (getAliveParticleCount() > 0 && _render) {
        _render->render(renderer, transform, this);
    }
}

// The state changes last, so the render still sees the old one while it is notified. Asking for
// the state already held neither notifies nor schedules again. A paused system can be started or
// stopped this way too.
void ParticleSystem3D::enterState(State state, void (Particle3DRender::*notify)(), void (Node::*schedule)())
{
    if (_state == state) {
        return;
    }
    if (_render) {
        (_render->*notify)();
    }
    (this->*schedule)();
    _state = state;
}

void ParticleSystem3D::startParticleSystem()
{
    enterState(State::RUNNING, &Particle3DRender::handleSystemStart, &Node::scheduleUpdate);
}

void ParticleSystem3D::stopParticleSystem()
{
    enterState(State::STOPPED, &Particle3DRender::handleSystemStop, &Node::unscheduleUpdate);
}

// The update stays scheduled during a pause and merely returns early, so resuming needs only the
// state. A stopped system ignores both calls.
void ParticleSystem3D::pauseParticleSystem()
{
    if (_state == State::RUNNING) {
        _state = State::PAUSED;
    }
}

void ParticleSystem3D::resumeParticleSystem()
{
    if (_state == State::PAUSED) {
        _state = State::RUNNING;
    }
}

void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter)
{
    particle_parts::replaceRetained(_emitter, emitter, this);
}

void ParticleSystem3D::setRender(Particle3DRender* render)
{
    particle_parts::replaceRetained(_render, render, this);
}

void ParticleSystem3D::addAffector(Particle3DAffector* affector)
{
    if (particle_parts::addRetained(_affectors, affector)) {
        // Reached only for a newly added part, so affector is not null here.
        affector->setParticleSystem3D(this);
    }
}

void ParticleSystem3D::removeAffector(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) {
        return;
    }
    Particle3DAffector* affector = _affectors[static_cast<size_t>(index)];
    // Erased before the release, so an affector freed by it is already off the list. Later ones
    // move down: removing index 1 of 3 makes the old index 2 the new 1.
    _affectors.erase(_affectors.begin() + index);
    affector->release();
}

void ParticleSystem3D::removeAllAffector()
{
    particle_parts::releaseAll(_affectors);
}

Particle3DAffector* ParticleSystem3D::getAffector(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) {
        return nullptr;
    }
    return _affectors[static_cast<size_t>(index)];
}

} // namespace fw
