// The program's operator new and delete, replaced to count the program's own
// heap allocations while a check runs (the GL driver's malloc calls are its
// business). Linked into the few test programs that check a frame
// allocates nothing, never into the shared test support library.
#include "CountingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so reading them inside operator new allocates nothing.
thread_local bool t_counting = false;
thread_local long t_allocations = 0;

void* allocate(size_t size, size_t alignment = 0)
{
    if (t_counting) {
        ++t_allocations;
    }
    size = size == 0 ? 1 : size;
    if (alignment > alignof(std::max_align_t)) {
        size = (size + alignment - 1) / alignment * alignment;
        return std::aligned_alloc(alignment, size);
    }
    return std::malloc(size);
}

void* allocateOrThrow(size_t size, size_t alignment = 0)
{
    if (void* p = allocate(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

namespace fw::test {
void startCountingAllocations()
{
    t_allocations = 0;
    t_counting = true;
}

long stopCountingAllocations()
{
    t_counting = false;
    return t_allocations;
}
} // namespace fw::test

void* operator new(size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<size_t>(alignment));
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
