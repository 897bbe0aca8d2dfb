/*
 * Narrows the JSON reader and writer to texts whose outermost value is a dictionary or an array,
 * with an empty answer for the rest.
 */
#include "Categories/JsonCategories.h"

#include "Core/CVJson.h"

namespace cv {

Text JsonCategories::JsonString(const Value& object)
{
    if (!object.isDict() && !object.isArray()) {
        return std::nullopt;
    }
    return writeJson(object);
}

std::optional<Value> JsonCategories::JsonValue(const std::string& text)
{
    std::optional<Value> value = parseJson(text);
    if (!value || (!value->isDict() && !value->isArray())) {
        return std::nullopt;
    }
    return value;
}

} // namespace cv
