// JSON text to values and back. Objects become dictionaries, arrays arrays,
// whole numbers that fit 64 bits integers (other numbers doubles), true and
// false booleans, and null the null value.
#pragma once

#include <optional>
#include <string>

#include "Core/CVValue.h"

namespace cv {

// Nothing, with the reason in *error, when the text is not one JSON value in
// UTF-8 (or nests deeper than 256 levels).
std::optional<Value> parseJson(const std::string& text, std::string* error = nullptr);

// Nothing, with the reason, for values JSON has no form for: bytes, and
// numbers that are not finite.
std::optional<std::string> writeJson(const Value& value, std::string* error = nullptr);

} // namespace cv
