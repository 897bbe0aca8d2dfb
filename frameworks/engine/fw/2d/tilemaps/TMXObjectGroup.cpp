/*
 * Answers look-ups in a tile map's object group by copying out the matching property or object.
 */
#include "2d/tilemaps/TMXObjectGroup.h"

#include "2d/tilemaps/TMXTileSetup.h"

namespace fw {

Value TMXObjectGroup::getProperty(const std::string& propertyName) const
{
    return tmx::valueOrNull(_properties, propertyName);
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const
{
    for (const Value& object : _objects) {
        if (object.getType() != Value::Type::MAP) {
            continue;
        }
        const ValueMap& map = object.asValueMap();
        // The end check must come before the read, because an object without a name yields the end
        // iterator.
        auto name = map.find("name");
        if (name != map.end() && name->second.asString() == objectName) {
            return map;
        }
    }
    return ValueMap();
}

} // namespace fw
