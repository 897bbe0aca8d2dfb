/*
 * Routes the runtime's allocations through replaceable function pointers; zeroed blocks and string
 * copies are built on `_malloc`, so they follow the same hooks. Blocks go to whichever releaser is
 * installed when they are freed, even those from the debugging allocator, so allocator and
 * releaser must match. The hooks are plain globals without locking, so set them before other
 * threads allocate.
 */
#include "Extension.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace sinew {

namespace {

snMallocFunc allocatorHook = std::malloc;
snFreeFunc releaserHook = std::free;
snDebugMallocFunc debugAllocatorHook = nullptr;

} // namespace

void* _malloc(size_t size, const char* file, int line)
{
    if (debugAllocatorHook) {
        return debugAllocatorHook(size, file, line);
    }
    return allocatorHook(size);
}

void* _calloc(size_t count, size_t size, const char* file, int line)
{
    // Dividing instead of multiplying keeps the test itself from overflowing, and size 0 is
    // excluded before the division.
    if (size != 0 && count > static_cast<size_t>(-1) / size) {
        return nullptr;
    }
    void* pointer = _malloc(count * size, file, line);
    if (pointer) {
        std::memset(pointer, 0, count * size);
    }
    return pointer;
}

void _free(void* pointer)
{
    releaserHook(pointer);
}

void _setMalloc(snMallocFunc allocator)
{
    allocatorHook = allocator ? allocator : std::malloc;
}

void _setFree(snFreeFunc releaser)
{
    releaserHook = releaser ? releaser : std::free;
}

void _setDebugMalloc(snDebugMallocFunc allocator)
{
    debugAllocatorHook = allocator;
}

char* snString_copy(const char* text)
{
    if (!text) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(_malloc(length + 1, __FILE__, __LINE__));
    if (copy) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

char* snError_compose(const char* head, const char* detail)
{
    constexpr size_t kMaxError = 255;
    char message[kMaxError + 1];
    size_t length = 0;
    for (const char* part : {head, detail}) {
        // Both parts share one limit, so a head of 255 bytes leaves no room for the detail.
        for (; part && *part && length < kMaxError; ++part) {
            message[length++] = *part;
        }
    }
    message[length] = '\0';
    return snString_copy(message);
}

} // namespace sinew
