// The TMX tile-map document read into plain records: the map's sizes,
// orientation and properties, its tilesets, its layers with their decoded
// tile ids, its object groups and the per-tile properties. Both tile-map
// nodes are built from a TMXMapInfo; nothing else reads the format.
#pragma once

#include <cstdint>
#include <string>

#include "2d/tilemaps/TMXCells.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/fwVector.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "platform/SAXParser.h"

namespace fw {

// Map attribute "orientation".
enum TMXOrientation : int {
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
    TMXOrientationStaggered = 3,
};

// Map attributes "staggeraxis" and "staggerindex".
enum TMXStaggerAxis : int { TMXStaggerAxisX = 0, TMXStaggerAxisY = 1 };
enum TMXStaggerIndex : int { TMXStaggerIndexOdd = 0, TMXStaggerIndexEven = 1 };

// How the current layer's "data" is encoded.
enum TMXLayerAttrib : int {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
    TMXLayerAttribCSV = 1 << 4,
};

// Which element a following "property" or "tile" belongs to.
enum TMXProperty : int {
    TMXPropertyNone = 0,
    TMXPropertyMap = 1,
    TMXPropertyLayer = 2,
    TMXPropertyObjectGroup = 3,
    TMXPropertyObject = 4,
    TMXPropertyTile = 5,
};

// One layer: its name, size in tiles and the tile ids, row by row from the
// top. While the tile array exists it holds exactly _tileCount ids.
class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(ValueMap properties) { _properties = std::move(properties); }

    // Takes over a malloc'ed array of `count` ids (null for none), freeing
    // the one held when this info owns it.
    void adoptTiles(uint32_t* tiles, int64_t count);

    ValueMap _properties;
    std::string _name;
    Size _layerSize;
    uint32_t* _tiles = nullptr;
    int64_t _tileCount = 0;
    bool _visible = true;
    uint8_t _opacity = 255;
    // Cleared by the map that hands the array to a layer node.
    bool _ownTiles = true;
    Vec2 _offset;
    // Set by the reader for a layer that would take the map past its cell
    // limit: it is read without tiles.
    bool _pastCellLimit = false;

private:
    TMXLayerInfo(const TMXLayerInfo&) = delete;
    TMXLayerInfo& operator=(const TMXLayerInfo&) = delete;
};

// One tileset: an image cut into tiles of one size.
class TMXTilesetInfo : public Ref {
public:
    // The tile's rectangle in the image, in pixels, rows counted from the top.
    Rect getRectForGID(uint32_t gid) const;

    std::string _name;
    int _firstGid = 0;
    Size _tileSize;
    int _spacing = 0;
    int _margin = 0;
    Vec2 _tileOffset;
    // The image's resolved path, and its "source" attribute as written.
    std::string _sourceImage;
    // Filled in from the loaded texture by the layer that draws the tileset.
    Size _imageSize;
    std::string _originSourceImage;
};

class TMXMapInfo : public Ref, public SAXDelegator {
public:
    // Null when the file cannot be read or is not well formed.
    static TMXMapInfo* create(const std::string& tmxFile);
    // Relative names in the text resolve against resourcePath.
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXMapInfo();
    ~TMXMapInfo() override;

    // The setting (in Configuration) that limits the cells of a map's layers
    // together: a layer that would pass it is read without tiles, with a log
    // line. 2097152 (two layers of 1024 × 1024) when unset.
    static constexpr const char* kMaxCellsKey = "fw.tmx.max_cells";
    static int64_t getMaxCellsSetting();

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    // False for a missing or empty file, or a document that is not well formed.
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    int getOrientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    int getStaggerAxis() const { return _staggerAxis; }
    void setStaggerAxis(int axis) { _staggerAxis = axis; }
    int getStaggerIndex() const { return _staggerIndex; }
    void setStaggerIndex(int index) { _staggerIndex = index; }
    int getHexSideLength() const { return _hexSideLength; }
    void setHexSideLength(int length) { _hexSideLength = length; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& size) { _mapSize = size; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& size) { _tileSize = size; }

    const Vector<TMXLayerInfo*>& getLayers() const { return _layers; }
    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
    const Vector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }

    int getParentElement() const { return _parentElement; }
    void setParentElement(int element) { _parentElement = element; }
    int getParentGID() const { return _parentGID; }
    void setParentGID(int gid) { _parentGID = gid; }
    int getLayerAttribs() const { return _layerAttribs; }
    void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
    bool isStoringCharacters() const { return _storingCharacters; }
    void setStoringCharacters(bool storing) { _storingCharacters = storing; }

    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
    ValueMapIntKey& getTileProperties() { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& properties) { _tileProperties = properties; }

    const std::string& getTMXFileName() const { return _TMXFileName; }
    void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
    const std::string& getCurrentString() const { return _currentString; }
    void setCurrentString(const std::string& text) { _currentString = text; }
    const std::string& getExternalTilesetFileName() const { return _externalTilesetFilename; }

    // The reader's callbacks.
    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* ch, size_t len) override;

protected:
    void prepareParse(const std::string& tmxFile, const std::string& resourcePath);

    // The folder relative names resolve against: the map file's folder
    // (with its '/'), else the resource path followed by '/'.
    std::string resolveRelative(const std::string& source, bool slashWithoutResources) const;

    void startMap(const ValueMap& attributes);
    void startTileset(const ValueMap& attributes);
    void startTile(const ValueMap& attributes);
    void startLayer(const ValueMap& attributes);
    void startObjectGroup(const ValueMap& attributes);
    void startImage(const ValueMap& attributes);
    void startData(const ValueMap& attributes);
    void startObject(const ValueMap& attributes);
    void startProperty(const ValueMap& attributes);
    void startPoints(const ValueMap& attributes, const char* key);
    void endData();

    // What the reader cannot show is refused with one log line naming the
    // file and the feature, rather than drawn wrong.
    void startImageLayer(const ValueMap& attributes);
    void startChunk();
    // An "image" belongs to a tileset only when it is directly inside one.
    void startImageInContext(const ValueMap& attributes);
    // The current layer is left without tiles; its data is not read.
    void refuseLayerData(const std::string& feature);
    // The tileset keeps its first GID, so the ids after it stay its own,
    // but has no picture, so nothing draws from it.
    void refuseTileset(TMXTilesetInfo* tileset, const std::string& feature);
    // The file being read, for log lines.
    std::string sourceName() const;

    // The last record of each kind, or null before the first.
    TMXLayerInfo* lastLayer() const { return _layers.empty() ? nullptr : _layers.back(); }
    TMXTilesetInfo* lastTileset() const { return _tilesets.empty() ? nullptr : _tilesets.back(); }
    TMXObjectGroup* lastObjectGroup() const { return _objectGroups.empty() ? nullptr : _objectGroups.back(); }

    // The cells of the layers read so far, against the limit.
    int64_t _cellsTaken = 0;
    int _orientation = TMXOrientationOrtho;
    int _staggerAxis = TMXStaggerAxisY;
    int _staggerIndex = TMXStaggerIndexEven;
    int _hexSideLength = 0;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    int _parentElement = TMXPropertyNone;
    int _parentGID = 0;
    int _layerAttribs = TMXLayerAttribNone;
    bool _storingCharacters = false;
    ValueMap _properties;
    int64_t _xmlTileIndex = 0;
    std::string _TMXFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int _currentFirstGID = -1;
    bool _recordFirstGID = true;
    std::string _externalTilesetFilename;
    // Set while an external tileset file is being read: a reference found
    // inside it is not followed (a file naming itself would never end).
    bool _readingExternalTileset = false;
    // The file being read: the map's, or an external tileset's.
    std::string _readingFile;
    // The "tileset" elements open, and whether a tileset's "tile" is.
    int _openTilesets = 0;
    bool _inTilesetTile = false;
    // The current "data" element was refused: its text and tiles are dropped.
    bool _dataRefused = false;
    // The last tileset refused, so that it is named once.
    const TMXTilesetInfo* _refusedTileset = nullptr;

private:
    TMXMapInfo(const TMXMapInfo&) = delete;
    TMXMapInfo& operator=(const TMXMapInfo&) = delete;
};

} // namespace fw
