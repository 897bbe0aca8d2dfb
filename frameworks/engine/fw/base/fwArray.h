// The legacy ordered list of Ref objects, retained while held. Indices past
// the count and null objects are refused (the call does nothing) rather than
// trusted, since script bindings pass them straight through.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/fwCArray.h"

namespace fw {

class __Array : public Ref, public Clonable {
public:
    ~__Array() override;

    // Capacity 7.
    static __Array* create();
    // Capacity n; 0 gives 7.
    static __Array* createWithCapacity(int64_t capacity);
    static __Array* createWithObject(Ref* object);
    // A clone of `other`; null for null.
    static __Array* createWithArray(const __Array* other);
    // Every value of the file's array as a __String of its text. Not placed
    // in the autorelease pool and touching no pool, so it may run on any
    // thread; the caller owns the one reference. Null when out of memory.
    static __Array* createWithContentsOfFileThreadSafe(const std::string& filename);
    // The same, autoreleased.
    static __Array* createWithContentsOfFile(const std::string& filename);

    int64_t count() const { return _data->num; }
    int64_t capacity() const { return _data->max; }
    // Null past the count.
    Ref* getObjectAtIndex(int64_t index) const;

    void addObject(Ref* object);
    void addObjectsFromArray(const __Array* other);
    // `index` may equal the count.
    void insertObject(Ref* object, int64_t index);

    // First index by identity, or -1.
    int64_t getIndexOfObject(Ref* object) const;
    bool containsObject(Ref* object) const;
    // Null when empty.
    Ref* getRandomObject() const;
    // True when `other` holds the very same objects at every index of this
    // array (it may hold more); false when it holds fewer.
    bool isEqualToArray(const __Array* other) const;

    void removeLastObject(bool releaseObj = true);
    void removeObjectAtIndex(int64_t index, bool releaseObj = true);
    void removeObject(Ref* object, bool releaseObj = true);
    void removeObjectsInArray(const __Array* other);
    void removeAllObjects();
    // Removal that moves the last object into the gap.
    void fastRemoveObjectAtIndex(int64_t index);
    void fastRemoveObject(Ref* object);

    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(int64_t index1, int64_t index2);
    void replaceObjectAtIndex(int64_t index, Ref* object, bool releaseObj = true);
    void reverseObjects();
    // Capacity down to the count (1 when empty).
    void reduceMemoryFootprint();

    virtual void acceptVisitor(DataVisitor& visitor) const;
    // Stops at the first null slot; objects that cannot be cloned are left out.
    __Array* clone() const override;

private:
    explicit __Array(fwArray* data) : _data(data) {}
    static __Array* make(int64_t capacity);
    bool validIndex(int64_t index) const { return index >= 0 && index < _data->num; }

    fwArray* _data;
};

} // namespace fw
