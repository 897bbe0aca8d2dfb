// What the rows of auto/data/scheduler_actions.txt call: how scripts hold
// the shared task pool. Not by its address, which dies with
// destroyInstance, but by a fixed handle resolved to the current pool at each
// call (a pool made by "new" is held by its own address, owned by its user data).
#pragma once

#include "base/AsyncTaskPool.h"

namespace fw::luamanual {

// The handle getInstance gives scripts. Never dereferenced: only compared.
inline AsyncTaskPool* sharedPoolHandle()
{
    static char handle;
    return reinterpret_cast<AsyncTaskPool*>(&handle);
}

// The pool a script's user data stands for now: the current singleton for the
// shared handle (made anew after a destroyInstance), else the private pool.
inline AsyncTaskPool* resolvePool(AsyncTaskPool* held)
{
    return held == sharedPoolHandle() ? AsyncTaskPool::getInstance() : held;
}

inline void stopPoolTasks(AsyncTaskPool* held, int kind)
{
    resolvePool(held)->stopTasks(static_cast<AsyncTaskPool::TaskQueue>(kind));
}

} // namespace fw::luamanual
