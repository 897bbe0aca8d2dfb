// How the editor's XML spells values: a flag is true only as "True"; numbers
// are read by their leading decimal part, 0 when there is none.
#pragma once

#include <cstdint>

namespace atelier::xmlvalue {

bool flag(const char* text);
int64_t integer64(const char* text);
// The leading integer, kept in 32 bits.
int32_t integer(const char* text);
// The leading integer's low 8 bits.
uint8_t byte(const char* text);
float number(const char* text);

} // namespace atelier::xmlvalue
