// Plain growable arrays under the legacy containers and the scheduler's timer
// lists. fwArray retains the objects it holds; fwCArray holds untyped pointers
// and owns nothing but its slots.
#pragma once

#include <cstdint>

namespace fw {
class Ref;
}

struct fwArray {
    int64_t num;
    int64_t max;
    fw::Ref** arr;
};

struct fwCArray {
    int64_t num;
    int64_t max;
    void** arr;
};

// Capacity 0 becomes 7.
fwArray* fwArrayNew(int64_t capacity);
// Releases every object (last to first), frees the array and nulls the pointer.
void fwArrayFree(fwArray*& arr);
void fwArrayDoubleCapacity(fwArray* arr);
void fwArrayEnsureExtraCapacity(fwArray* arr, int64_t extra);
void fwArrayShrink(fwArray* arr);
int64_t fwArrayGetIndexOfObject(fwArray* arr, fw::Ref* object);
bool fwArrayContainsObject(fwArray* arr, fw::Ref* object);
// The capacity must already suffice.
void fwArrayAppendObject(fwArray* arr, fw::Ref* object);
void fwArrayAppendObjectWithResize(fwArray* arr, fw::Ref* object);
void fwArrayAppendArray(fwArray* arr, fwArray* plusArr);
void fwArrayAppendArrayWithResize(fwArray* arr, fwArray* plusArr);
void fwArrayInsertObjectAtIndex(fwArray* arr, fw::Ref* object, int64_t index);
void fwArraySwapObjectsAtIndexes(fwArray* arr, int64_t index1, int64_t index2);
void fwArrayRemoveAllObjects(fwArray* arr);
void fwArrayRemoveObjectAtIndex(fwArray* arr, int64_t index, bool releaseObj = true);
void fwArrayFastRemoveObjectAtIndex(fwArray* arr, int64_t index);
void fwArrayFastRemoveObject(fwArray* arr, fw::Ref* object);
void fwArrayRemoveObject(fwArray* arr, fw::Ref* object, bool releaseObj = true);
void fwArrayRemoveArray(fwArray* arr, fwArray* minusArr);

fwCArray* fwCArrayNew(int64_t capacity);
void fwCArrayFree(fwCArray* arr);
void fwCArrayInsertValueAtIndex(fwCArray* arr, void* value, int64_t index);
void fwCArrayRemoveValueAtIndex(fwCArray* arr, int64_t index);
