// The readable text of an HTML page, as a page without styles shows it:
// tags dropped (blocks and line breaks become line breaks, list items
// start with a bullet), scripts, styles, the head and comments left out,
// runs of white space made one space, character references decoded. Nothing
// of the page runs. Bytes that are not UTF-8 become U+FFFD.
#pragma once

#include <cstddef>
#include <string>

namespace plat::ui {

// At most maxBytes bytes of text (cut at a character's end, then "…").
std::string htmlToText(const std::string& html, size_t maxBytes);

} // namespace plat::ui
