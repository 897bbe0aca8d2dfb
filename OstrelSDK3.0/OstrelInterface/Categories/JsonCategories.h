// JSON text from a dictionary or array, and back.
#pragma once

#include <optional>
#include <string>

#include "Core/CVValue.h"

namespace cv {

class JsonCategories {
public:
    // Compact UTF-8 JSON of a dictionary or an array; nothing for any other
    // value, or one holding what JSON cannot carry (bytes, numbers that are
    // not finite).
    static Text JsonString(const Value& object);
    // The dictionary or array the text holds; nothing when it is not JSON,
    // or holds a lone number, text or literal.
    static std::optional<Value> JsonValue(const std::string& text);
};

} // namespace cv
