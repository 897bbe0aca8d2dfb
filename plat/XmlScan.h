// A quick look through XML text before a document reader gets it. The XML
// library checks each attribute against all earlier ones of its element, so
// an element with very many attributes costs time that grows with their
// square; readers refuse such text up front instead.
#pragma once

#include <cstddef>

namespace plat {

// More attributes than this on one element is no file a game writes.
constexpr size_t kMaxXmlAttributesPerElement = 1024;

// The most attributes any one tag of the text carries, counted as the "="
// signs of the tag outside its quoted values (every attribute has one).
// Comments, CDATA sections, declarations and processing instructions are
// skipped. One pass over the text.
size_t largestXmlAttributeCount(const char* text, size_t length);

} // namespace plat
