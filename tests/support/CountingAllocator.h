// Counts the heap allocations a thread makes while a check runs: the test
// program links CountingAllocator.cpp, which replaces operator new and
// delete. Call startCountingAllocations() on the thread under check before
// the code under check and stopCountingAllocations() after; it returns how
// many times that thread allocated in between. Other threads are not counted:
// a frame is the main thread's work, while a server the test runs or the
// SDK's network threads allocate whenever their requests happen to land.
#pragma once

namespace fw::test {
void startCountingAllocations();
long stopCountingAllocations();
} // namespace fw::test
