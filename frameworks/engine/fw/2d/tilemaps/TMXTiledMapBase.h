// What the two TMX map nodes share: the node that shows a TMX map, with one
// Layer child per visible layer (tag and local Z its index among the visible
// layers), the object groups, the map's and the tiles' properties, and
// look-ups by name. Map is the public class (what create hands out), Layer
// the layer node it builds.
//
// The members that build or look up layers are defined in TMXMapBuilder.h
// and instantiated once, in the public class's source, where Layer is
// complete; users of the map need only this header.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/tilemaps/TMXMapInfo.h"

namespace fw::tmx {

template <class Map, class Layer>
class TiledMap : public Node {
public:
    // Null when the file cannot be read or parsed.
    static Map* create(const std::string& tmxFile);
    // A text that cannot be parsed gives a map without layers.
    static Map* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The first layer child of that name, or null.
    Layer* getLayer(const std::string& layerName) const;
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

protected:
    TiledMap() = default;
    ~TiledMap() override = default;

    void buildFromMapInfo(TMXMapInfo* mapInfo);
    // "<className | Tag = t, Layers = n", for getDescription.
    std::string describe(const char* className) const;

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = TMXOrientationOrtho;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    // The file name, or the XML text for maps made from text.
    std::string _tmxFile;
    // The visible layers met while building, those without a node included.
    int _layerCount = 0;

private:
    TiledMap(const TiledMap&) = delete;
    TiledMap& operator=(const TiledMap&) = delete;
};

} // namespace fw::tmx
