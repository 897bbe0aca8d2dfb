// How much work the fonts' text layouts (Pango) have done in this process,
// in characters: each character the shaper is handed and each one a layout
// counts over in its text, every time. The count stands in for the shaper's
// and the character counter's entry points (which the test program
// exports), so it sees what is done inside a layout too.
#pragma once

#include <cstddef>

namespace textwork {

size_t characters();

} // namespace textwork
