/*
 * Wraps the C-style fwArray functions in a reference-counted list. The wrapper checks indices and
 * self-referring arguments before calling down, because the functions beneath index without
 * checking; they do the storage work and hold a reference for each stored object. Construction
 * runs through make, which returns an owned array, and createWithCapacity adds the autorelease.
 * Copying goes through clone, which duplicates the elements instead of sharing them.
 */
#include "base/fwArray.h"

#include <cstdlib>
#include <new>

#include "base/FileReaders.h"
#include "base/fwString.h"

namespace fw {

__Array::~__Array()
{
    fwArrayFree(_data);
}

__Array* __Array::make(int64_t capacity)
{
    if (capacity < 0) {
        return nullptr;
    }
    fwArray* data = fwArrayNew(capacity);
    if (data == nullptr) {
        return nullptr;
    }
    auto* ret = new (std::nothrow) __Array(data);
    if (ret == nullptr) {
        // No __Array took ownership of the storage, so it must be freed here.
        fwArrayFree(data);
    }
    return ret;
}

__Array* __Array::create()
{
    return createWithCapacity(0);
}

__Array* __Array::createWithCapacity(int64_t capacity)
{
    __Array* ret = make(capacity);
    if (ret != nullptr) {
        ret->autorelease();
    }
    return ret;
}

__Array* __Array::createWithObject(Ref* object)
{
    __Array* ret = create();
    if (ret != nullptr) {
        ret->addObject(object);
    }
    return ret;
}

__Array* __Array::createWithArray(const __Array* other)
{
    return other != nullptr ? other->clone() : nullptr;
}

__Array* __Array::createWithContentsOfFileThreadSafe(const std::string& filename)
{
    const ValueVector values = readValueVectorFromFile(filename);
    // A file without values gives capacity 7, since 0 selects the default.
    __Array* ret = make(static_cast<int64_t>(values.size()));
    if (ret == nullptr) {
        return nullptr;
    }
    for (const Value& value : values) {
        // Made without autorelease: the pool belongs to the main thread.
        auto* str = new (std::nothrow) __String(value.asString());
        if (str != nullptr) {
            ret->addObject(str);
            // addObject took its own reference, so dropping the creating one leaves the array as
            // sole owner.
            str->release();
        }
    }
    return ret;
}

__Array* __Array::createWithContentsOfFile(const std::string& filename)
{
    __Array* ret = createWithContentsOfFileThreadSafe(filename);
    if (ret != nullptr) {
        ret->autorelease();
    }
    return ret;
}

Ref* __Array::getObjectAtIndex(int64_t index) const
{
    return validIndex(index) ? _data->arr[index] : nullptr;
}

void __Array::addObject(Ref* object)
{
    if (object != nullptr) {
        fwArrayAppendObjectWithResize(_data, object);
    }
}

void __Array::addObjectsFromArray(const __Array* other)
{
    if (other == this) {
        // Appending walks the source while it grows: copy a fixed count.
        const int64_t n = _data->num;
        // Room for all n is made up front because fwArrayAppendObject does not grow the storage:
        // with 5 of 7 slots used, 10 are needed and the capacity becomes 14.
        fwArrayEnsureExtraCapacity(_data, n);
        for (int64_t i = 0; i < n; ++i) {
            fwArrayAppendObject(_data, _data->arr[i]);
        }
    } else if (other != nullptr) {
        fwArrayAppendArrayWithResize(_data, other->_data);
    }
}

void __Array::insertObject(Ref* object, int64_t index)
{
    if (object != nullptr && index >= 0 && index <= _data->num) {
        fwArrayInsertObjectAtIndex(_data, object, index);
    }
}

int64_t __Array::getIndexOfObject(Ref* object) const
{
    return fwArrayGetIndexOfObject(_data, object);
}

bool __Array::containsObject(Ref* object) const
{
    return fwArrayContainsObject(_data, object);
}

Ref* __Array::getRandomObject() const
{
    if (_data->num == 0) {
        return nullptr;
    }
    // Scales rand() by 2^-31 into a fraction of the count: with 4 objects, a rand() of 1073741824
    // gives 0.5 and so index 2.
    float r = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
    if (r == 1.0f) {
        // rand() near its maximum rounds up to 1 in a float.
        r = 0.0f;
    }
    auto index = static_cast<int64_t>(static_cast<double>(_data->num) * r);
    // A large count times a float just below 1 can still round up to it.
    if (index >= _data->num) {
        index = _data->num - 1;
    }
    return _data->arr[index];
}

bool __Array::isEqualToArray(const __Array* other) const
{
    // A longer other passes, so the test is not symmetric: [A] equals [A, B] but not the reverse.
    if (other == nullptr || other->_data->num < _data->num) {
        return false;
    }
    for (int64_t i = 0; i < _data->num; ++i) {
        if (_data->arr[i] != other->_data->arr[i]) {
            return false;
        }
    }
    return true;
}

// With releaseObj false the slot goes but the array's reference is not released, so whoever asked
// for the removal takes it over and must release it.
void __Array::removeLastObject(bool releaseObj)
{
    if (_data->num > 0) {
        fwArrayRemoveObjectAtIndex(_data, _data->num - 1, releaseObj);
    }
}

void __Array::removeObjectAtIndex(int64_t index, bool releaseObj)
{
    if (validIndex(index)) {
        fwArrayRemoveObjectAtIndex(_data, index, releaseObj);
    }
}

// Drops the first match only; later duplicates stay.
void __Array::removeObject(Ref* object, bool releaseObj)
{
    fwArrayRemoveObject(_data, object, releaseObj);
}

void __Array::removeObjectsInArray(const __Array* other)
{
    if (other == this) {
        // Removing from the array being walked would skip every other object.
        removeAllObjects();
    } else if (other != nullptr) {
        fwArrayRemoveArray(_data, other->_data);
    }
}

void __Array::removeAllObjects()
{
    fwArrayRemoveAllObjects(_data);
}

void __Array::fastRemoveObjectAtIndex(int64_t index)
{
    if (validIndex(index)) {
        // Order is not kept: removing index 1 from [A, B, C, D] leaves [A, D, C].
        fwArrayFastRemoveObjectAtIndex(_data, index);
    }
}

void __Array::fastRemoveObject(Ref* object)
{
    fwArrayFastRemoveObject(_data, object);
}

void __Array::exchangeObject(Ref* object1, Ref* object2)
{
    // Both lookups finish before anything moves, so a missing object leaves the order untouched.
    // With duplicates the first occurrence is the one swapped.
    const int64_t index1 = fwArrayGetIndexOfObject(_data, object1);
    if (index1 == -1) {
        return;
    }
    const int64_t index2 = fwArrayGetIndexOfObject(_data, object2);
    if (index2 == -1) {
        return;
    }
    fwArraySwapObjectsAtIndexes(_data, index1, index2);
}

void __Array::exchangeObjectAtIndex(int64_t index1, int64_t index2)
{
    if (validIndex(index1) && validIndex(index2)) {
        fwArraySwapObjectsAtIndexes(_data, index1, index2);
    }
}

void __Array::replaceObjectAtIndex(int64_t index, Ref* object, bool releaseObj)
{
    if (object == nullptr || !validIndex(index)) {
        return;
    }
    // Inserting first retains the new object before the old one, now at index + 1, is released, so
    // replacing an object with itself cannot destroy it. The brief extra slot can grow a full
    // array, say from 7 to 14.
    fwArrayInsertObjectAtIndex(_data, object, index);
    fwArrayRemoveObjectAtIndex(_data, index + 1, releaseObj);
}

void __Array::reverseObjects()
{
    const int64_t n = _data->num;
    if (n > 1) {
        // The swaps meet in the middle: with 5 objects, 0 trades with 4 and 1 with 3, while index
        // 2 stays.
        for (int64_t i = 0; i < n / 2; ++i) {
            fwArraySwapObjectsAtIndexes(_data, i, n - 1 - i);
        }
    }
}

void __Array::reduceMemoryFootprint()
{
    fwArrayShrink(_data);
}

void __Array::acceptVisitor(DataVisitor& visitor) const
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    // An empty source asks for 1 because 0 would mean 7 slots. The copy comes back autoreleased,
    // so a caller that keeps it must retain it.
    __Array* copy = createWithCapacity(_data->num > 0 ? _data->num : 1);
    if (copy == nullptr) {
        return nullptr;
    }
    for (int64_t i = 0; i < _data->num && _data->arr[i] != nullptr; ++i) {
        // Objects that are not Clonable are skipped, so the copy may be shorter and later objects
        // may sit at lower indices.
        const auto* source = dynamic_cast<const Clonable*>(_data->arr[i]);
        if (source == nullptr) {
            continue;
        }
        if (Ref* cloned = adoptClone(source->clone())) {
            copy->addObject(cloned);
        }
    }
    return copy;
}

} // namespace fw
