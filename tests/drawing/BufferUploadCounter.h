// Counts glBufferData calls made anywhere in the test program (the call is
// wrapped at link time).
#pragma once

namespace fw::test {

int& bufferUploads();

} // namespace fw::test
