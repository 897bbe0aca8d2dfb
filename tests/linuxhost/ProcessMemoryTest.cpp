#include <gtest/gtest.h>

#include "platform/linux-host/ProcessMemory.h"

namespace {

// On glibc the heap settings must take: when they silently do not, every
// steady frame pays thousands of page faults and nothing says why.
TEST(ProcessMemory, TheHeapKeepsFreedMemoryOnThisCLibrary)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator takes no glibc settings";
#elif defined(__GLIBC__)
    EXPECT_TRUE(fw::host::keepFreedHeapMemory());
#else
    GTEST_SKIP() << "the settings are glibc's";
#endif
}

} // namespace
