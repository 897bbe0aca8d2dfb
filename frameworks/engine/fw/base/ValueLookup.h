// Checked reads of property-list data (sprite sheets, animation lists and
// other files that arrive from outside): a key that is missing or holds the
// wrong kind of value reads as absent instead of the file's shape being
// trusted.
#pragma once

#include <string>

#include "base/Value.h"

namespace fw::valuelookup {

inline const Value* findValue(const ValueMap& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

inline const ValueMap* findMap(const ValueMap& map, const std::string& key)
{
    const Value* value = findValue(map, key);
    return value && value->getType() == Value::Type::MAP ? &value->asValueMap() : nullptr;
}

inline const ValueVector* findVector(const ValueMap& map, const std::string& key)
{
    const Value* value = findValue(map, key);
    return value && value->getType() == Value::Type::VECTOR ? &value->asValueVector() : nullptr;
}

// Numbers, strings and booleans; containers and missing values are not.
inline bool isScalar(const Value* value)
{
    if (!value) {
        return false;
    }
    switch (value->getType()) {
    case Value::Type::MAP:
    case Value::Type::VECTOR:
    case Value::Type::INT_KEY_MAP:
    case Value::Type::NONE:
        return false;
    default:
        return true;
    }
}

// Scalars convert as Value does; containers and missing keys read as zero.
inline float floatAt(const ValueMap& map, const std::string& key)
{
    const Value* value = findValue(map, key);
    return isScalar(value) ? value->asFloat() : 0.0f;
}

inline int intAt(const ValueMap& map, const std::string& key)
{
    const Value* value = findValue(map, key);
    return isScalar(value) ? value->asInt() : 0;
}

inline bool boolAt(const ValueMap& map, const std::string& key)
{
    const Value* value = findValue(map, key);
    return isScalar(value) ? value->asBool() : false;
}

inline std::string stringAt(const ValueMap& map, const std::string& key)
{
    const Value* value = findValue(map, key);
    return isScalar(value) ? value->asString() : std::string();
}

} // namespace fw::valuelookup
