// The particle records of one system: a free list and an active list that
// records move between. Moving a record splices a list node, so activation
// and release never allocate or free.
#pragma once

#include <list>

#include "extensions/Particle3D/Particle3D.h"

namespace fw {

class ParticlePool {
public:
    using PoolList = std::list<Particle3D*>;

    ParticlePool() = default;
    // The records are not deleted here: whoever filled the pool calls
    // deleteAllParticles.
    ~ParticlePool() = default;
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // Appends a record to the free list (the only step that allocates).
    void addParticle(Particle3D* particle);
    // Moves the first free record to the end of the active list; null when
    // none is free.
    Particle3D* activateParticle();

    // Cursor walk over the active list; null at the end.
    Particle3D* first();
    Particle3D* next();
    // Moves the record under the cursor to the end of the free list; the
    // following next() returns the record that came after it.
    void releaseCurrentParticle();
    void releaseAllParticles();
    // Releases everything, then deletes every record.
    void deleteAllParticles();

    const PoolList& getActiveParticleList() const { return _activeList; }
    const PoolList& getFreeParticleList() const { return _freeList; }

private:
    PoolList _activeList;
    PoolList _freeList;
    PoolList::iterator _cursor = _activeList.end();
    // Set when the cursor's record was released: the cursor already rests on
    // the record that followed it, so the next next() must not step again.
    bool _cursorAdvanced = false;
};

} // namespace fw
