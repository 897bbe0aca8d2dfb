// A named group of a tile map's objects (shapes and points for game logic),
// with its own properties. Each object is a value map of the keys the map
// reader stores: name, type, width, height, gid, id, x, y and, for shapes,
// their points.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Vec2.h"

namespace fw {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& name) { _groupName = name; }
    // In pixels.
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }

    // A copy of the property, or a NONE value.
    Value getProperty(const std::string& propertyName) const;
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    // A copy of the first object whose "name" is objectName; an empty map
    // when none is (objects without a name are skipped).
    ValueMap getObject(const std::string& objectName) const;
    const ValueVector& getObjects() const { return _objects; }
    ValueVector& getObjects() { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

protected:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

} // namespace fw
