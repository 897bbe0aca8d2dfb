// The SDK's value shapes. Dictionaries, arrays and property-list values are
// one variant, cv::Value (the system's own property-list value). A text that
// may be missing is a cv::Text: a missing text prints as "(null)" inside
// formatted texts, as the platform prints a nil object.
#pragma once

#include <optional>
#include <string>

#include "plat/Value.h"

namespace cv {

using Value = plat::Value;
using Text = std::optional<std::string>;

// "(null)" for a missing text, else the text.
inline std::string describe(const Text& text)
{
    return text ? *text : std::string("(null)");
}

// The text a value stands for where a text is expected: a string as it is, a
// number as it prints; nothing for a missing value or any other kind.
inline Text textOf(const Value* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->isString()) {
        return value->string();
    }
    if (value->isNumber()) {
        return value->description();
    }
    return std::nullopt;
}

// Whether a text is there and not empty.
inline bool hasText(const Text& text)
{
    return text && !text->empty();
}

// A value as it prints, empty for a missing or null value.
inline std::string descriptionOf(const Value* value)
{
    if (value == nullptr || value->isNull()) {
        return std::string();
    }
    return value->description();
}

// Whether the dictionary's value under the key is there and true.
inline bool isTrueAt(const Value& dictionary, const char* key)
{
    const Value* value = dictionary.find(key);
    return value != nullptr && value->boolValue();
}

} // namespace cv
