#include "extensions/Particle3D/ParticleSystem3D.h"

#include <algorithm>

#include "extensions/Particle3D/Particle3DAffector.h"
#include "extensions/Particle3D/Particle3DEmitter.h"
#include "extensions/Particle3D/Particle3DRender.h"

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

void ParticleSystem3D::startParticleSystem()
{
    if (_state == State::RUNNING) {
        return;
    }
    if (_render) {
        _render->handleSystemStart();
    }
    scheduleUpdate();
    _state = State::RUNNING;
}

void ParticleSystem3D::stopParticleSystem()
{
    if (_state == State::STOPPED) {
        return;
    }
    if (_render) {
        _render->handleSystemStop();
    }
    unscheduleUpdate();
    _state = State::STOPPED;
}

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
    if (emitter == _emitter) {
        return;
    }
    if (emitter) {
        emitter->retain();
        emitter->setParticleSystem3D(this);
    }
    if (_emitter) {
        _emitter->release();
    }
    _emitter = emitter;
}

void ParticleSystem3D::setRender(Particle3DRender* render)
{
    if (render == _render) {
        return;
    }
    if (render) {
        render->retain();
        render->setParticleSystem3D(this);
    }
    if (_render) {
        _render->release();
    }
    _render = render;
}

void ParticleSystem3D::addAffector(Particle3DAffector* affector)
{
    if (!affector || std::find(_affectors.begin(), _affectors.end(), affector) != _affectors.end()) {
        return;
    }
    affector->setParticleSystem3D(this);
    affector->retain();
    _affectors.push_back(affector);
}

void ParticleSystem3D::removeAffector(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) {
        return;
    }
    Particle3DAffector* affector = _affectors[static_cast<size_t>(index)];
    _affectors.erase(_affectors.begin() + index);
    affector->release();
}

void ParticleSystem3D::removeAllAffector()
{
    std::vector<Particle3DAffector*> affectors;
    affectors.swap(_affectors);
    for (Particle3DAffector* affector : affectors) {
        affector->release();
    }
}

Particle3DAffector* ParticleSystem3D::getAffector(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) {
        return nullptr;
    }
    return _affectors[static_cast<size_t>(index)];
}

} // namespace fw
