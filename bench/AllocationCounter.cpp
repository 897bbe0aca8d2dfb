/*
 * Replaces the program's global new and delete so that these forms of new pass through
 * countedAlloc, which bumps one shared counter and takes memory from malloc. Deletes only free, so
 * the count never falls.
 */
#include "AllocationCounter.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};

void* countedAlloc(std::size_t size) noexcept
{
    // Relaxed order is enough for a bare total: no increment is lost. A failed attempt counts too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for failure.
    return std::malloc(size ? size : 1);
}
} // namespace

long fw::bench::allocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

long fw::bench::minorPageFaults()
{
    // Zeroed first, so a failed call reads as 0.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double fw::bench::systemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 2 seconds and 500000 microseconds give 2.5.
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

void* operator new(std::size_t size)
{
    if (void* p = countedAlloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = countedAlloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAlloc(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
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
