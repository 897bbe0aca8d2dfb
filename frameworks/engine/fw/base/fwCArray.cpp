/*
 * Implements two growable pointer arrays. The fwArray functions retain objects on entry and
 * release them on removal unless told not to; the fwCArray ones store plain pointers and leave
 * ownership to the caller. Indices are not checked, so callers must pass valid ones. The append
 * functions without WithResize in their name need room made beforehand by
 * fwArrayEnsureExtraCapacity. Growth works by doubling, so a capacity must never be 0.
 */
#include "base/fwCArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Ref.h"

using fw::Ref;

fwArray* fwArrayNew(int64_t capacity)
{
    // Zero cannot be kept as a capacity: doubled it stays 0, and fwArrayEnsureExtraCapacity would
    // loop forever.
    if (capacity == 0) {
        capacity = 7;
    }
    fwArray* arr = static_cast<fwArray*>(std::malloc(sizeof(fwArray)));
    arr->num = 0;
    arr->arr = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    arr->max = capacity;
    return arr;
}

void fwArrayFree(fwArray*& arr)
{
    if (arr == nullptr) {
        return;
    }
    // Objects are released while the slot storage still exists; the caller's pointer is then
    // nulled through the reference.
    fwArrayRemoveAllObjects(arr);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void fwArrayDoubleCapacity(fwArray* arr)
{
    arr->max *= 2;
    arr->arr = static_cast<Ref**>(std::realloc(arr->arr, static_cast<size_t>(arr->max) * sizeof(Ref*)));
}

void fwArrayEnsureExtraCapacity(fwArray* arr, int64_t extra)
{
    // Doubles until everything fits: 7 of 7 slots used with 10 extra needs 17, so 7 becomes 14,
    // then 28.
    while (arr->max < arr->num + extra) {
        fwArrayDoubleCapacity(arr);
    }
}

void fwArrayShrink(fwArray* arr)
{
    // An empty array stops at 1 slot so that doubling still works, and one already there is left
    // alone.
    if (arr->max > arr->num && !(arr->num == 0 && arr->max == 1)) {
        arr->max = arr->num != 0 ? arr->num : 1;
        arr->arr = static_cast<Ref**>(std::realloc(arr->arr, static_cast<size_t>(arr->max) * sizeof(Ref*)));
    }
}

int64_t fwArrayGetIndexOfObject(fwArray* arr, Ref* object)
{
    for (int64_t i = 0; i < arr->num; ++i) {
        if (arr->arr[i] == object) {
            return i;
        }
    }
    return -1;
}

bool fwArrayContainsObject(fwArray* arr, Ref* object)
{
    return fwArrayGetIndexOfObject(arr, object) != -1;
}

void fwArrayAppendObject(fwArray* arr, Ref* object)
{
    object->retain();
    arr->arr[arr->num] = object;
    arr->num++;
}

void fwArrayAppendObjectWithResize(fwArray* arr, Ref* object)
{
    fwArrayEnsureExtraCapacity(arr, 1);
    fwArrayAppendObject(arr, object);
}

void fwArrayAppendArray(fwArray* arr, fwArray* plusArr)
{
    for (int64_t i = 0; i < plusArr->num; ++i) {
        fwArrayAppendObject(arr, plusArr->arr[i]);
    }
}

void fwArrayAppendArrayWithResize(fwArray* arr, fwArray* plusArr)
{
    fwArrayEnsureExtraCapacity(arr, plusArr->num);
    fwArrayAppendArray(arr, plusArr);
}

void fwArrayInsertObjectAtIndex(fwArray* arr, Ref* object, int64_t index)
{
    fwArrayEnsureExtraCapacity(arr, 1);
    int64_t remaining = arr->num - index;
    if (remaining > 0) {
        // The ranges overlap, so this must be memmove. Inserting at index 1 of 4 objects moves 3
        // pointers up one slot; at index 4 nothing moves.
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(Ref*) * static_cast<size_t>(remaining));
    }
    object->retain();
    arr->arr[index] = object;
    arr->num++;
}

void fwArraySwapObjectsAtIndexes(fwArray* arr, int64_t index1, int64_t index2)
{
    Ref* tmp = arr->arr[index1];
    arr->arr[index1] = arr->arr[index2];
    arr->arr[index2] = tmp;
}

void fwArrayRemoveAllObjects(fwArray* arr)
{
    while (arr->num > 0) {
        // The count drops before the release, so code run by an object's destruction no longer
        // finds it in the array.
        Ref* last = arr->arr[--arr->num];
        if (last) {
            last->release();
        }
    }
}

void fwArrayRemoveObjectAtIndex(fwArray* arr, int64_t index, bool releaseObj)
{
    if (releaseObj && arr->arr[index]) {
        arr->arr[index]->release();
    }
    // Counting down first makes remaining the number of objects behind the gap: 5 objects and
    // index 1 give 3 to move down.
    arr->num--;
    int64_t remaining = arr->num - index;
    if (remaining > 0) {
        std::memmove(&arr->arr[index], &arr->arr[index + 1], static_cast<size_t>(remaining) * sizeof(Ref*));
    }
}

void fwArrayFastRemoveObjectAtIndex(fwArray* arr, int64_t index)
{
    if (arr->arr[index]) {
        arr->arr[index]->release();
    }
    int64_t last = --arr->num;
    // For the last index this copies a slot onto itself, and the lowered count alone removes it.
    arr->arr[index] = arr->arr[last];
}

void fwArrayFastRemoveObject(fwArray* arr, Ref* object)
{
    int64_t index = fwArrayGetIndexOfObject(arr, object);
    if (index != -1) {
        fwArrayFastRemoveObjectAtIndex(arr, index);
    }
}

void fwArrayRemoveObject(fwArray* arr, Ref* object, bool releaseObj)
{
    int64_t index = fwArrayGetIndexOfObject(arr, object);
    if (index != -1) {
        fwArrayRemoveObjectAtIndex(arr, index, releaseObj);
    }
}

void fwArrayRemoveArray(fwArray* arr, fwArray* minusArr)
{
    // Each entry of minusArr removes at most one occurrence: [A, A, B] minus [A] leaves [A, B].
    for (int64_t i = 0; i < minusArr->num; ++i) {
        fwArrayRemoveObject(arr, minusArr->arr[i]);
    }
}

fwCArray* fwCArrayNew(int64_t capacity)
{
    if (capacity == 0) {
        capacity = 7;
    }
    fwCArray* arr = static_cast<fwCArray*>(std::malloc(sizeof(fwCArray)));
    arr->num = 0;
    arr->arr = static_cast<void**>(std::malloc(static_cast<size_t>(capacity) * sizeof(void*)));
    arr->max = capacity;
    return arr;
}

// What the stored pointers refer to is not freed. Since arr is passed by value, the caller's own
// pointer keeps the old address and must not be used again.
void fwCArrayFree(fwCArray* arr)
{
    if (arr == nullptr) {
        return;
    }
    arr->num = 0;
    std::free(arr->arr);
    std::free(arr);
}

static void fwCArrayDoubleCapacity(fwCArray* arr)
{
    arr->max *= 2;
    arr->arr = static_cast<void**>(std::realloc(arr->arr, static_cast<size_t>(arr->max) * sizeof(void*)));
}

void fwCArrayInsertValueAtIndex(fwCArray* arr, void* value, int64_t index)
{
    // Grows one slot early, so an insert never leaves the array full: with capacity 7 the seventh
    // insert, at num 6, doubles it to 14.
    if (arr->num + 1 == arr->max) {
        fwCArrayDoubleCapacity(arr);
    }
    int64_t remaining = arr->num - index;
    if (remaining > 0) {
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * static_cast<size_t>(remaining));
    }
    arr->num++;
    arr->arr[index] = value;
}

void fwCArrayRemoveValueAtIndex(fwCArray* arr, int64_t index)
{
    // last is both the new count and the old final index, so index + 1 never passes it; removing
    // the final value copies nothing.
    for (int64_t last = --arr->num; index < last; ++index) {
        arr->arr[index] = arr->arr[index + 1];
    }
}
