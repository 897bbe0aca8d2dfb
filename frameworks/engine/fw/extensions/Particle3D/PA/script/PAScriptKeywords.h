// The vocabulary of particle and material scripts: every section word,
// property keyword and fixed value a translator recognises, compared with a
// node's text by exact, case-sensitive equality. Unused entries are "".
#pragma once

#include <array>
#include <cstddef>

namespace fw {

constexpr size_t kPAScriptKeywordsSize = 1000;
constexpr size_t kPAScriptKeywordsUsed = 423;

extern const std::array<const char*, kPAScriptKeywordsSize> PAScriptKeywords;

} // namespace fw
