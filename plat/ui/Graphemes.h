// Where a text may be cut without splitting what a reader sees as one
// character: between its extended grapheme clusters (a letter with its
// marks, a Thai letter with its vowel and tone marks, SARA AM included, a
// Devanagari conjunct, a Hangul syllable spelt in conjoining jamo, an emoji
// with its modifiers or the emoji joined to it, a flag's two regional
// indicators).
#pragma once

#include <cstddef>
#include <vector>

namespace plat::ui {

// The byte offsets in bytes [0, length) of a UTF-8 text at which a character
// a reader sees begins or ends, in order, 0 and length included (only 0 for
// an empty text), replacing what `offsets` held. A text that is not valid
// UTF-8 may be cut before any of its characters (code points).
void characterBoundaries(const char* text, size_t length, std::vector<size_t>& offsets);

} // namespace plat::ui
