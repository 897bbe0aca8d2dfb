// The character map the director's statistics labels are drawn with: a PNG
// the engine carries as data, 12 x 32 glyphs in one row from '.' onward. It
// is drawn at build time by tools/StatsFontGen.cpp.
#pragma once

#include <cstddef>

namespace fw {

const unsigned char* getStatsFontPng();
size_t getStatsFontPngSize();

} // namespace fw
