// Counts every heap allocation of the benchmark program, so a benchmark can
// show that a frame path allocates nothing. Linked into every benchmark.
#pragma once

namespace fw::bench {

// Allocations made through operator new since the program started.
long allocationCount();

} // namespace fw::bench
