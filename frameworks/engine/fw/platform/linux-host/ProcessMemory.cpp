#include "platform/linux-host/ProcessMemory.h"

// Any C library header defines __GLIBC__ where glibc is the library; before
// one, the test below would take every machine for one without it.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fw::host {

namespace {

// Free memory at the heap's top is given back only beyond this much: more
// than a frame of the largest scene frees and takes again.
constexpr int kTrimThreshold = 256 * 1024 * 1024;
// Taken from the system with each heap growth beyond the request, so a
// growing frame grows the heap a few times rather than page by page.
constexpr int kTopPad = 16 * 1024 * 1024;
// Blocks from this size up get mappings of their own, unmapped when freed.
// Fixing the trim threshold stops the library raising this bound on its own
// as large blocks are freed; left at its start of 128 KB, every larger
// block a frame takes (a read-back, a large upload) would be mapped, faulted
// in and unmapped each time. Up to the library's largest bound, 32 MB, they
// come from the heap and its kept memory instead.
constexpr int kMmapThreshold = 32 * 1024 * 1024;

} // namespace

bool keepFreedHeapMemory()
{
#if defined(__GLIBC__)
    const bool trim = mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
    const bool pad = mallopt(M_TOP_PAD, kTopPad) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
    return trim && pad && mmap;
#else
    return false;
#endif
}

} // namespace fw::host
