// The scene node of a 3D particle effect: one emitter, ordered affectors,
// one render and a pool of particle records, with a run state. The base
// emits nothing and counts no live particles, so it never draws; the
// effect system builds on it.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "extensions/Particle3D/ParticlePool.h"
#include "math/BlendFunc.h"

namespace fw {

class Particle3DAffector;
class Particle3DEmitter;
class Particle3DRender;

class ParticleSystem3D : public Node, public BlendProtocol {
public:
    enum class State : int32_t {
        STOPPED = 0,
        RUNNING = 1,
        PAUSED = 2,
    };

    ParticleSystem3D();
    ~ParticleSystem3D() override;

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void startParticleSystem();
    virtual void stopParticleSystem();
    virtual void pauseParticleSystem();
    virtual void resumeParticleSystem();
    virtual int getAliveParticleCount() const { return 0; }

    // The current emitter again changes nothing; null empties the slot.
    void setEmitter(Particle3DEmitter* emitter);
    Particle3DEmitter* getEmitter() const { return _emitter; }
    void setRender(Particle3DRender* render);
    Particle3DRender* getRender() const { return _render; }
    // Null or an affector already held is ignored.
    void addAffector(Particle3DAffector* affector);
    // An index outside the list does nothing.
    void removeAffector(int index);
    void removeAllAffector();
    Particle3DAffector* getAffector(int index) const;
    const std::vector<Particle3DAffector*>& getAffectors() const { return _affectors; }

    ParticlePool& getParticlePool() { return _particlePool; }
    // Records are made by whoever prepares the pool, from this quota.
    void setParticleQuota(unsigned int quota) { _particleQuota = quota; }
    unsigned int getParticleQuota() const { return _particleQuota; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    int getState() const { return static_cast<int>(_state); }

protected:
    // Moves the system into state unless it is there already: the render
    // hears of it through notify, and the frame step is (un)scheduled
    // through schedule.
    void enterState(State state, void (Particle3DRender::*notify)(), void (Node::*schedule)());

    State _state = State::STOPPED;
    Particle3DEmitter* _emitter = nullptr;
    std::vector<Particle3DAffector*> _affectors;
    Particle3DRender* _render = nullptr;
    ParticlePool _particlePool;
    unsigned int _particleQuota = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _keepLocal = false;
    bool _isEnabled = true;
};

} // namespace fw
