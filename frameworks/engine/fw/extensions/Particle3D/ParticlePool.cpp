/*
 * Moves particle records between a free and an active list, and walks the active one with a single
 * cursor, so only one walk can run at a time.
 */
#include "extensions/Particle3D/ParticlePool.h"

namespace fw {

void ParticlePool::addParticle(Particle3D* particle)
{
    _freeList.push_back(particle);
}

Particle3D* ParticlePool::activateParticle()
{
    if (_freeList.empty()) {
        return nullptr;
    }
    _activeList.splice(_activeList.end(), _freeList, _freeList.begin());
    return _activeList.back();
}

Particle3D* ParticlePool::first()
{
    _cursor = _activeList.begin();
    _cursorAdvanced = false;
    return _cursor == _activeList.end() ? nullptr : *_cursor;
}

Particle3D* ParticlePool::next()
{
    if (_cursorAdvanced) {
        _cursorAdvanced = false;
    } else if (_cursor != _activeList.end()) {
        ++_cursor;
    }
    return _cursor == _activeList.end() ? nullptr : *_cursor;
}

void ParticlePool::releaseCurrentParticle()
{
    if (_cursor == _activeList.end() || _cursorAdvanced) {
        return;
    }
    // Steps off first, since the node is about to join the free list. With A, B, C active and the
    // cursor on B, it moves to C, and the following next() returns C.
    auto released = _cursor++;
    _freeList.splice(_freeList.end(), _activeList, released);
    _cursorAdvanced = true;
}

void ParticlePool::releaseAllParticles()
{
    _freeList.splice(_freeList.end(), _activeList);
    // The old cursor could now lie in the free list.
    _cursor = _activeList.end();
    _cursorAdvanced = false;
}

void ParticlePool::deleteAllParticles()
{
    releaseAllParticles();
    for (Particle3D* particle : _freeList) {
        delete particle;
    }
    _freeList.clear();
}

} // namespace fw
