#include "base/AutoreleasePool.h"

#include <algorithm>
#include <new>

#include "base/Ref.h"

namespace fw {

namespace {
PoolManager* s_poolManager = nullptr;
} // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name)
{
    _managedObjects.reserve(150);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    // Move the objects out first: destructors run by the releases below may
    // autorelease new objects, which must land in another vector (the spare,
    // empty but with room). A clear nested in those destructors finds the
    // spare taken and works on its own local vector.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjects);
    _managedObjects.swap(_spare);
    for (Ref* obj : releasing) {
        obj->release();
    }
    releasing.clear();
    if (releasing.capacity() > _spare.capacity()) {
        _spare.swap(releasing);
    }
}

bool AutoreleasePool::contains(Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

PoolManager* PoolManager::getInstance()
{
    if (s_poolManager == nullptr) {
        s_poolManager = new (std::nothrow) PoolManager();
        if (s_poolManager) {
            new AutoreleasePool("fw autorelease pool");
        }
    }
    return s_poolManager;
}

void PoolManager::destroyInstance()
{
    delete s_poolManager;
    s_poolManager = nullptr;
}

PoolManager::PoolManager()
{
    _releasePoolStack.reserve(10);
}

PoolManager::~PoolManager()
{
    while (!_releasePoolStack.empty()) {
        delete _releasePoolStack.back(); // the pool's destructor pops itself
    }
}

bool PoolManager::isObjectInPools(Ref* object) const
{
    for (const AutoreleasePool* pool : _releasePoolStack) {
        if (pool->contains(object)) {
            return true;
        }
    }
    return false;
}

} // namespace fw
