// Counts every heap allocation of the benchmark program, so a benchmark can
// show that a frame path allocates nothing. Linked into every benchmark.
#pragma once

namespace fw::bench {

// Allocations made through operator new since the program started.
long allocationCount();

// Minor page faults of the whole process (every thread) since it started:
// memory the process touched that the system had to map in. A steady frame
// that takes some is handing memory back and taking it again.
long minorPageFaults();

// System time of the whole process since it started, in seconds.
double systemSeconds();

} // namespace fw::bench
