#include "2d/tilemaps/TMXObjectGroup.h"

namespace fw {

Value TMXObjectGroup::getProperty(const std::string& propertyName) const
{
    auto it = _properties.find(propertyName);
    return it != _properties.end() ? it->second : Value();
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const
{
    for (const Value& object : _objects) {
        if (object.getType() != Value::Type::MAP) {
            continue;
        }
        const ValueMap& map = object.asValueMap();
        auto name = map.find("name");
        if (name != map.end() && name->second.asString() == objectName) {
            return map;
        }
    }
    return ValueMap();
}

} // namespace fw
