// The skeleton runtime's allocation hooks: every allocation of the runtime
// goes through them, so a program can count or redirect them.
#pragma once

#include <cstddef>

namespace sinew {

using snMallocFunc = void* (*)(size_t size);
using snFreeFunc = void (*)(void* pointer);
using snDebugMallocFunc = void* (*)(size_t size, const char* file, int line);

// Allocates through the debugging allocator when one is installed, else the
// allocator; the file and line reach only the debugging allocator.
void* _malloc(size_t size, const char* file, int line);
// count × size zeroed bytes; null when the product overflows or the
// allocation fails.
void* _calloc(size_t count, size_t size, const char* file, int line);
void _free(void* pointer);

// Replace a hook; null restores the standard library's function (or, for the
// debugging allocator, removes it).
void _setMalloc(snMallocFunc allocator);
void _setFree(snFreeFunc releaser);
void _setDebugMalloc(snDebugMallocFunc allocator);

// A copy of a NUL-terminated string through the hooks; null for null.
char* snString_copy(const char* text);
// A reader's error message: the head then the detail (either may be null),
// cut to 255 bytes, copied through the hooks.
char* snError_compose(const char* head, const char* detail);

} // namespace sinew

#define SN_NEW(TYPE) static_cast<TYPE*>(::sinew::_calloc(1, sizeof(TYPE), __FILE__, __LINE__))
#define SN_CALLOC(TYPE, COUNT)                                                                                         \
    static_cast<TYPE*>(::sinew::_calloc(static_cast<size_t>(COUNT), sizeof(TYPE), __FILE__, __LINE__))
#define SN_MALLOC(TYPE, COUNT)                                                                                         \
    static_cast<TYPE*>(::sinew::_malloc(static_cast<size_t>(COUNT) * sizeof(TYPE), __FILE__, __LINE__))
#define SN_FREE(POINTER) ::sinew::_free(const_cast<void*>(static_cast<const void*>(POINTER)))

namespace sinew {

// A zeroed record of `T` owning a copy of `name` (null stays null): how each
// named data record's create begins.
template <class T>
T* snNamedRecord_create(const char* name)
{
    T* self = SN_NEW(T);
    self->name = snString_copy(name);
    return self;
}

// Frees a list of records linked through `next`, each once `release(record)`
// has freed what the record owns.
template <class T, class Release>
void snList_dispose(T* head, Release release)
{
    while (head) {
        T* next = head->next;
        release(head);
        SN_FREE(head);
        head = next;
    }
}

} // namespace sinew
