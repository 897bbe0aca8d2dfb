// Autorelease pools: each releases its objects once when cleared. The pools
// form a stack owned by the PoolManager; the last one is the current pool,
// which the director clears after every frame.
#pragma once

#include <string>
#include <vector>

namespace fw {

class Ref;

class AutoreleasePool {
public:
    // Pushes itself on the pool manager's stack and so becomes the current pool.
    explicit AutoreleasePool(const std::string& name = "");
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Appends without retaining and without looking for duplicates.
    void addObject(Ref* object);
    // Releases every object once, in insertion order. Objects autoreleased while
    // the clear runs (say by a destructor) wait for the next clear.
    void clear();
    bool contains(Ref* object) const;
    size_t size() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    // The storage of an earlier clear, handed back to _managedObjects at the
    // next one: a pool cleared every frame stops allocating once both have
    // grown to the frame's needs.
    std::vector<Ref*> _spare;
    std::string _name;
};

class PoolManager {
public:
    // Creates the manager and its first pool, "fw autorelease pool", on first use.
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return _releasePoolStack.back(); }
    bool isObjectInPools(Ref* object) const;
    size_t getPoolCount() const { return _releasePoolStack.size(); }

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();
    void push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }
    void pop() { _releasePoolStack.pop_back(); }

    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace fw
