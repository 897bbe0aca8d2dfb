// The node that shows a TMX map: one TMXLayer child per visible layer (tag
// and local Z its index among the visible layers), the object groups, the
// map's and the tiles' properties, and look-ups by name.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/tilemaps/TMXMapInfo.h"

namespace fw {

class TMXLayer;

class TMXTiledMap : public Node {
public:
    // Null when the file cannot be read or parsed.
    static TMXTiledMap* create(const std::string& tmxFile);
    // A text that cannot be parsed gives a map without layers.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXTiledMap();

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The first layer child of that name, or null.
    TMXLayer* getLayer(const std::string& layerName) const;
    // The first object group of that name, or null.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    Value getProperty(const std::string& propertyName) const;
    // The properties of a tile id, flags included in the look-up; NONE when
    // it has none.
    Value getPropertiesForGID(int gid) const;

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& size) { _mapSize = size; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& size) { _tileSize = size; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    // The visible layers met while building, those without a node included.
    int getLayerNum() const { return _layerCount; }
    // The file name, or the XML text for maps made from text.
    const std::string& getResourceFile() const { return _tmxFile; }

    std::string getDescription() const override;

protected:
    ~TMXTiledMap() override;

    void buildFromMapInfo(TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = TMXOrientationOrtho;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    std::string _tmxFile;
    int _layerCount = 0;

private:
    TMXTiledMap(const TMXTiledMap&) = delete;
    TMXTiledMap& operator=(const TMXTiledMap&) = delete;
};

} // namespace fw
