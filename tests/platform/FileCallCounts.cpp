/*
 * Each wrapper notes its call in a process-wide atomic and passes it on to the real function,
 * fread with its count lowered first if a limit is set. A test resets the counters, runs one
 * operation and reads them back.
 */
#include "FileCallCounts.h"

#include <atomic>
#include <cstdio>

#include <sys/stat.h>

namespace {
std::atomic<int> s_fstats{0};
std::atomic<int> s_freads{0};
std::atomic<unsigned long> s_limit{0};
std::atomic<size_t> s_largest{0};

void noteAllocation(size_t size)
{
    size_t seen = s_largest.load();
    // A failed exchange reloads seen, so the loop ends as soon as the stored maximum is at least
    // size, whichever thread put it there.
    while (size > seen && !s_largest.compare_exchange_weak(seen, size)) {
    }
}
} // namespace

extern "C" {
size_t __real_fread(void* ptr, size_t size, size_t count, FILE* stream);
int __real_fstat(int fd, struct stat* st);
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);

void* __wrap_malloc(size_t size)
{
    noteAllocation(size);
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    noteAllocation(count * size);
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* pointer, size_t size)
{
    noteAllocation(size);
    return __real_realloc(pointer, size);
}

size_t __wrap_fread(void* ptr, size_t size, size_t count, FILE* stream)
{
    ++s_freads;
    unsigned long limit = s_limit.load();
    if (limit != 0 && count > limit) {
        // Caps items, not bytes: with a limit of 4, a request for 10 one-byte items yields 4.
        count = limit;
    }
    return __real_fread(ptr, size, count, stream);
}

int __wrap_fstat(int fd, struct stat* st)
{
    ++s_fstats;
    return __real_fstat(fd, st);
}
}

namespace fwtest {

void FileCallCounts::reset()
{
    // Clears the counters only; a read limit stays until limitRead(0).
    s_fstats = 0;
    s_freads = 0;
    s_largest = 0;
}

int FileCallCounts::fstats()
{
    return s_fstats;
}

int FileCallCounts::freads()
{
    return s_freads;
}

size_t FileCallCounts::largestAllocation()
{
    return s_largest;
}

void FileCallCounts::limitRead(unsigned long items)
{
    s_limit = items;
}

} // namespace fwtest
