// How the process's heap behaves, set once at start-up by the program and by
// the benchmarks that run it.
#pragma once

namespace fw::host {

// Keeps freed heap memory in the process rather than handing it back to the
// system as soon as it is free. The GL driver allocates and frees large
// blocks inside every frame's draw calls; with the C library's default the
// top of the heap is given back after each of them and taken again on the
// next, page by page, so a steady frame pays thousands of page faults and
// system calls. Kept memory is reused for the next frame's blocks, so the
// peak stays what one frame needs. Call it before the first frame, from the
// main thread; calling it again changes nothing. False when the C library
// does not take these settings.
bool keepFreedHeapMemory();

} // namespace fw::host
