/*
 * Turns TMX map text into records of layers, tilesets, object groups and properties while the SAX
 * parser streams through it. Each start tag is looked up in a table and handled at once. There is
 * no tree, so _parentElement remembers which record a following property belongs to, and child
 * elements attach to the record added last. Layer data given as text is gathered between the start
 * and end of its "data" element and decoded at the end, while data given as elements fills the
 * array cell by cell. A tileset kept in its own file is parsed by a nested parser reporting to the
 * same object, so the state shared by both parses is saved and put back around it. Each init
 * function must call prepareParse before it parses.
 */
#include "2d/tilemaps/TMXMapInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sstream>

#include "2d/tilemaps/TMXTileSetup.h"
#include "base/Configuration.h"
#include "base/ZipUtils.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "platform/TextCodec.h"

namespace fw {

namespace {

// The result refers into the map or to the shared null value, so it must not outlive the
// attributes it was looked up in.
const Value& attribute(const ValueMap& attributes, const char* name)
{
    auto it = attributes.find(name);
    return it != attributes.end() ? it->second : Value::Null;
}

// One word an attribute may hold and the value it stands for.
struct AttributeWord {
    const char* word;
    int value;
};

// Sets `out` to the value of the attribute's word; an absent or unknown
// word leaves it as it was.
template <size_t N>
void readAttributeWord(const ValueMap& attributes, const char* name, const AttributeWord (&words)[N], int* out)
{
    const std::string text = attribute(attributes, name).asString();
    for (const AttributeWord& w : words) {
        if (text == w.word) {
            *out = w.value;
            return;
        }
    }
}

// strtol clamped to the int range; text without digits reads 0.
int textToInt(const std::string& text)
{
    // Where long is as narrow as int, strtol has already clamped and neither test below can hold;
    // where it is wider, they do the clamping.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (v < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

int addClamped(int a, int b)
{
    // The sum is formed in double, which holds the sum of two ints exactly: 2147483647 + 1 becomes
    // 2147483648.0 instead of overflowing int.
    return tmx::toInt(static_cast<double>(a) + static_cast<double>(b));
}

// A zero-filled array of exactly `cells` ids, into which decoded data is
// copied: longer data is cut, shorter data leaves the remaining cells empty.
// Two layers of a million cells are already more than a device draws at a
// frame rate; each cell costs its tile id and, when drawn, a quad.
constexpr int64_t kDefaultMaxCells = int64_t(1) << 21;

// The cells of the layer's tile array: none for a layer past the limit.
int64_t layerCells(const TMXLayerInfo* layer)
{
    // Both startData and endData size their arrays by this, so a layer past the limit ends up with
    // a null array and a count of 0 in every encoding.
    return layer->_pastCellLimit ? 0 : tmx::cellCount(layer->_layerSize);
}

uint32_t* cellArray(int64_t cells)
{
    // Null means either no cells or no memory, which is why endData tests for null together with
    // cells > 0. The array must come from the malloc family, because adoptTiles and the record's
    // destructor release it with std::free.
    return cells > 0 ? static_cast<uint32_t*>(std::calloc(static_cast<size_t>(cells), sizeof(uint32_t))) : nullptr;
}

std::string folderOf(const std::string& path)
{
    // The slash is kept so that a name can be appended directly: "maps/level.tmx" gives "maps/",
    // and a bare "level.tmx" gives an empty text.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name that climbs with ".." is checked as its folded path; the reader
// then opens that very path.
std::string resolvedName(const std::string& joined, const std::string& source)
{
    return isPlainRelative(source) ? joined : normalisedPath(joined);
}

bool allSpace(const std::string& text)
{
    // An empty text counts as all space. The cast matters because isspace is undefined for
    // negative char values.
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- records

TMXLayerInfo::~TMXLayerInfo()
{
    // With _ownTiles cleared, the array outlives this record and whoever holds it must free it.
    if (_ownTiles) {
        std::free(_tiles);
    }
}

void TMXLayerInfo::adoptTiles(uint32_t* tiles, int64_t count)
{
    // Adopting the array already held must not free it. A different one replaces it, as when a
    // layer has a second "data" element.
    if (_ownTiles && _tiles != tiles) {
        std::free(_tiles);
    }
    _tiles = tiles;
    // A null array forces the count to 0 whatever was passed, so loops bounded by _tileCount do
    // not touch it.
    _tileCount = tiles ? count : 0;
    _ownTiles = true;
}

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const
{
    // Unsigned throughout: a GID below the first one wraps to a tile far
    // outside the image rather than to a negative column.
    const uint32_t g = (gid & TMXTileGIDMask) - static_cast<uint32_t>(_firstGid);
    // The last column has no spacing after it, so one spacing is added before dividing. With
    // margin 1, spacing 1 and 32-wide tiles, an image 264 wide gives (264 - 1 + 1) / 33 = 8
    // columns.
    const double across = (static_cast<double>(_imageSize.width) - _margin + _spacing) /
                          (static_cast<double>(_tileSize.width) + _spacing);
    const int perRow = tmx::toInt(across);
    uint32_t column = g;
    uint32_t row = 0;
    // An image narrower than one tile gives no columns; the test avoids a modulo by zero and
    // leaves the tile in row 0. With 8 columns and first GID 1, GID 11 is tile 10, so column 2,
    // row 1; at margin 1, spacing 1 and 32 by 32 tiles its origin is (67, 34).
    if (perRow > 0) {
        column = g % static_cast<uint32_t>(perRow);
        row = g / static_cast<uint32_t>(perRow);
    }
    Rect rect;
    rect.size = _tileSize;
    rect.origin.x = static_cast<float>((static_cast<double>(_tileSize.width) + _spacing) * column + _margin);
    rect.origin.y = static_cast<float>((static_cast<double>(_tileSize.height) + _spacing) * row + _margin);
    return rect;
}

// ---------------------------------------------------------------- map info

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile)
{
    return createInitialized<TMXMapInfo>(&TMXMapInfo::initWithTMXFile, tmxFile);
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    return createInitialized<TMXMapInfo>(&TMXMapInfo::initWithXML, tmxString, resourcePath);
}

TMXMapInfo::TMXMapInfo() = default;

TMXMapInfo::~TMXMapInfo() = default;

// Resets what the element handlers carry from one tag to the next. An empty argument leaves the
// matching member as it was, so a map read from text on a new object has no file name and resolves
// its references through _resources.
void TMXMapInfo::prepareParse(const std::string& tmxFile, const std::string& resourcePath)
{
    if (!tmxFile.empty()) {
        // The full path is stored because resolveRelative takes the map's folder from it.
        _TMXFileName = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    }
    if (!resourcePath.empty()) {
        _resources = resourcePath;
    }
    _objectGroups.reserve(4);
    _cellsTaken = 0;
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = TMXLayerAttribNone;
    _parentElement = TMXPropertyNone;
    _currentFirstGID = -1;
    _recordFirstGID = true;
    _xmlTileIndex = 0;
    _openTilesets = 0;
    _inTilesetTile = false;
    _dataRefused = false;
    _refusedTileset = nullptr;
}

int64_t TMXMapInfo::getMaxCellsSetting()
{
    const double limit =
        Configuration::getInstance()->getValue(kMaxCellsKey, Value(static_cast<double>(kDefaultMaxCells))).asDouble();
    // A value below 1, or NaN, falls back to the default of 2097152 cells, so 0 does not switch
    // the limit off. The cap at 1e15 keeps the conversion to int64_t defined.
    return limit >= 1.0 ? static_cast<int64_t>(std::min(limit, 1e15)) : kDefaultMaxCells;
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile)
{
    // Must come first: it fills in the _TMXFileName that the next line parses.
    prepareParse(tmxFile, "");
    return parseXMLFile(_TMXFileName);
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    prepareParse("", resourcePath);
    return parseXMLString(tmxString);
}

// Runs for the map itself and again, from inside startTileset, for a tileset file while the map's
// own parse is still under way. The saved values live on the stack so that each level puts back
// its own.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename)
{
    // A file that breaks off leaves none of its elements open in the file
    // that named it.
    const std::string outerFile = _readingFile;
    const int outerTilesets = _openTilesets;
    const bool outerTile = _inTilesetTile;
    // Log messages name this file, so a problem inside a tileset file is reported under that file
    // and not under the map.
    _readingFile = xmlFilename;
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(this);
    const bool parsed = parser.parse(FileUtils::getInstance()->fullPathForFilename(xmlFilename));
    _readingFile = outerFile;
    _openTilesets = outerTilesets;
    _inTilesetTile = outerTile;
    return parsed;
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString)
{
    if (xmlString.empty()) {
        return false;
    }
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(this);
    return parser.parse(xmlString.data(), xmlString.size());
}

// The folder of _TMXFileName wins over _resources: "maps/level.tmx" with "tiles.png" gives
// "maps/tiles.png". Without a folder, resources "res" give "res/tiles.png". With neither, the
// source comes back alone, or after a "/" when slashWithoutResources is set. An empty source
// yields the base folder itself, which is how callers obtain it for acceptReferencedName.
std::string TMXMapInfo::resolveRelative(const std::string& source, bool slashWithoutResources) const
{
    if (_TMXFileName.find('/') != std::string::npos) {
        return folderOf(_TMXFileName) + source;
    }
    if (_resources.empty() && !slashWithoutResources) {
        return source;
    }
    return _resources + "/" + source;
}

// ---------------------------------------------------------------- elements

void TMXMapInfo::startElement(void* /*ctx*/, const char* name, const char** atts)
{
    ValueMap attributes;
    // The parser passes names and values in turn, ended by a null; a null list means no
    // attributes.
    for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2) {
        attributes.emplace(atts[i], Value(atts[i + 1]));
    }

    // Each element the reader knows and what its start does; others are
    // skipped.
    using Start = void (*)(TMXMapInfo&, const ValueMap&);
    // The lambdas capture nothing, so they convert to plain function pointers and the table is
    // built once at compile time. A new element needs only a row here, plus a case in endElement
    // if it leaves state open.
    static constexpr struct {
        const char* name;
        Start start;
    } kStarts[] = {
        {"map", [](TMXMapInfo& m, const ValueMap& a) { m.startMap(a); }},
        {"tileset",
         [](TMXMapInfo& m, const ValueMap& a) {
             // Counted even when startTileset gives up early, because endElement counts every
             // closing tag down.
             ++m._openTilesets;
             m.startTileset(a);
         }},
        {"tile", [](TMXMapInfo& m, const ValueMap& a) { m.startTile(a); }},
        {"layer", [](TMXMapInfo& m, const ValueMap& a) { m.startLayer(a); }},
        {"objectgroup", [](TMXMapInfo& m, const ValueMap& a) { m.startObjectGroup(a); }},
        {"tileoffset",
         [](TMXMapInfo& m, const ValueMap& a) {
             if (TMXTilesetInfo* tileset = m.lastTileset()) {
                 tileset->_tileOffset = Vec2(static_cast<float>(attribute(a, "x").asDouble()),
                                             static_cast<float>(attribute(a, "y").asDouble()));
             }
         }},
        {"image", [](TMXMapInfo& m, const ValueMap& a) { m.startImageInContext(a); }},
        {"imagelayer", [](TMXMapInfo& m, const ValueMap& a) { m.startImageLayer(a); }},
        {"chunk", [](TMXMapInfo& m, const ValueMap&) { m.startChunk(); }},
        {"data", [](TMXMapInfo& m, const ValueMap& a) { m.startData(a); }},
        {"object", [](TMXMapInfo& m, const ValueMap& a) { m.startObject(a); }},
        {"property", [](TMXMapInfo& m, const ValueMap& a) { m.startProperty(a); }},
        {"polygon", [](TMXMapInfo& m, const ValueMap& a) { m.startPoints(a, "points"); }},
        {"polyline", [](TMXMapInfo& m, const ValueMap& a) { m.startPoints(a, "polylinePoints"); }},
    };
    // Names are compared exactly. Only the unknown element itself is skipped: its children still
    // arrive here as starts of their own.
    for (const auto& entry : kStarts) {
        if (std::strcmp(name, entry.name) == 0) {
            entry.start(*this, attributes);
            return;
        }
    }
}

void TMXMapInfo::startMap(const ValueMap& attributes)
{
    static constexpr AttributeWord kOrientations[] = {{"orthogonal", TMXOrientationOrtho},
                                                      {"isometric", TMXOrientationIso},
                                                      {"hexagonal", TMXOrientationHex},
                                                      {"staggered", TMXOrientationStaggered}};
    static constexpr AttributeWord kStaggerAxes[] = {{"x", TMXStaggerAxisX}, {"y", TMXStaggerAxisY}};
    static constexpr AttributeWord kStaggerIndices[] = {{"odd", TMXStaggerIndexOdd}, {"even", TMXStaggerIndexEven}};
    readAttributeWord(attributes, "orientation", kOrientations, &_orientation);
    readAttributeWord(attributes, "staggeraxis", kStaggerAxes, &_staggerAxis);
    readAttributeWord(attributes, "staggerindex", kStaggerIndices, &_staggerIndex);
    _hexSideLength = tmx::toInt(attribute(attributes, "hexsidelength").asFloat());
    // Map and tile size must be known before groups and objects are read, since their positions
    // are computed from them.
    _mapSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
    _tileSize = Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
    _parentElement = TMXPropertyMap;
}

// Handles two forms: a reference to a tileset file, which is parsed on the spot, and a tileset
// written out in place, which becomes a record. A referenced file comes back here through its own
// "tileset" element and takes the second path.
void TMXMapInfo::startTileset(const ValueMap& attributes)
{
    const std::string source = attribute(attributes, "source").asString();
    if (!source.empty()) {
        if (_readingExternalTileset) {
            log("TMXMapInfo: a tileset file refers to another tileset file (%s); not followed", source.c_str());
            return;
        }
        // A tileset file outside the game's folders is read as a missing one.
        if (!acceptReferencedName("TMXMapInfo", source, resolveRelative("", true))) {
            return;
        }
        _externalTilesetFilename = source;
        const std::string path =
            FileUtils::getInstance()->fullPathForFilename(resolvedName(resolveRelative(source, true), source));
        const int firstGid = attribute(attributes, "firstgid").asInt();
        // The first GID stands in the map and not in the tileset file, so it is handed over
        // through _currentFirstGID. With firstgid 257 in the map, the record made from the file
        // gets 257. A negative value becomes 0.
        _currentFirstGID = firstGid < 0 ? 0 : firstGid;
        _recordFirstGID = false;
        _readingExternalTileset = true;
        // The map editor names a tileset's image from the tileset file's
        // folder, which need not be the map's.
        const std::string mapFile = _TMXFileName;
        // When no path was found the map's name stays in place, so resolveRelative keeps a usable
        // base.
        if (!path.empty()) {
            _TMXFileName = path;
        }
        parseXMLFile(path);
        // Must be put back before the map's parse goes on, or later images and tileset files would
        // be looked up from the tileset's folder.
        _TMXFileName = mapFile;
        _readingExternalTileset = false;
        return;
    }

    auto* tileset = new (std::nothrow) TMXTilesetInfo();
    if (!tileset) {
        return;
    }
    tileset->_name = attribute(attributes, "name").asString();
    if (_recordFirstGID) {
        const int firstGid = attribute(attributes, "firstgid").asInt();
        tileset->_firstGid = firstGid < 0 ? 0 : firstGid;
    } else {
        tileset->_firstGid = _currentFirstGID < 0 ? 0 : _currentFirstGID;
        // The handed-over GID serves a single tileset.
        _currentFirstGID = 0;
    }
    tileset->_spacing = attribute(attributes, "spacing").asInt();
    tileset->_margin = attribute(attributes, "margin").asInt();
    tileset->_tileSize =
        Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
    _tilesets.pushBack(tileset);
    // The list keeps its own reference, so this gives up only the one from new. lastTileset finds
    // the record for the child elements that follow.
    tileset->release();
}

// The same element name means two things: one cell of a layer's data, or the description of one
// tile in a tileset. _parentElement tells them apart.
void TMXMapInfo::startTile(const ValueMap& attributes)
{
    if (_parentElement == TMXPropertyLayer) {
        // Layer data written as one element per cell.
        TMXLayerInfo* layer = lastLayer();
        // Cells beyond the layer's count are dropped, and so are all cells of a layer without an
        // array, such as one past the cell limit or one whose data was refused.
        if (layer && layer->_tiles && _xmlTileIndex < layer->_tileCount) {
            layer->_tiles[_xmlTileIndex++] = attribute(attributes, "gid").asUnsignedInt();
        }
        return;
    }
    // Per-tile properties inside a tileset.
    TMXTilesetInfo* tileset = lastTileset();
    if (!tileset) {
        return;
    }
    // Ids inside a tileset count from its first GID: id 3 in a tileset starting at 257 is GID 260,
    // the key under which startProperty stores the tile's properties.
    _parentGID = addClamped(tileset->_firstGid, attribute(attributes, "id").asInt());
    // A tile described twice starts again with an empty map, losing the properties read the first
    // time.
    _tileProperties[_parentGID] = Value(ValueMap());
    _parentElement = TMXPropertyTile;
    _inTilesetTile = true;
    // One of these attributes is enough to refuse the whole tileset, since getRectForGID assumes a
    // regular grid.
    for (const char* key : {"x", "y", "width", "height"}) {
        if (!attribute(attributes, key).isNull()) {
            refuseTileset(tileset, "tiles cut from sub-rectangles");
            break;
        }
    }
}

void TMXMapInfo::startLayer(const ValueMap& attributes)
{
    auto* layer = new (std::nothrow) TMXLayerInfo();
    if (!layer) {
        return;
    }
    layer->_name = attribute(attributes, "name").asString();
    layer->_layerSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
    // Widened before multiplying: 100000 by 100000 cells is 10000000000, far past int.
    const int64_t cells = int64_t(tmx::columns(layer->_layerSize)) * tmx::rows(layer->_layerSize);
    const int64_t limit = getMaxCellsSetting();
    // The limit covers all layers of the map together. At the default of 2097152, two layers of
    // 1024 by 1024 fit exactly and a third does not. A refused layer is not counted, so a smaller
    // one after it may still fit. Subtracting on the right avoids overflowing the sum.
    if (cells > limit - _cellsTaken) {
        layer->_pastCellLimit = true;
        log("TMXMapInfo: layer \"%s\" of %lld cells takes the map past its limit of %lld cells (setting \"%s\"); "
            "read without tiles",
            layer->_name.c_str(), static_cast<long long>(cells), static_cast<long long>(limit), kMaxCellsKey);
    } else {
        _cellsTaken += cells;
    }
    const Value& visible = attribute(attributes, "visible");
    // A layer without the attribute is visible, and one without an opacity is fully opaque.
    layer->_visible = visible.isNull() ? true : visible.asBool();
    const Value& opacity = attribute(attributes, "opacity");
    layer->_opacity =
        opacity.isNull() ? 255 : static_cast<uint8_t>(static_cast<unsigned>(tmx::toInt(255.0 * opacity.asFloat())));
    layer->_offset = Vec2(attribute(attributes, "x").asFloat(), attribute(attributes, "y").asFloat());
    _layers.pushBack(layer);
    layer->release();
    _parentElement = TMXPropertyLayer;
}

void TMXMapInfo::startObjectGroup(const ValueMap& attributes)
{
    auto* group = new (std::nothrow) TMXObjectGroup();
    if (!group) {
        return;
    }
    group->setGroupName(attribute(attributes, "name").asString());
    // The group's offset is written in tiles: x = 2 with tiles 32 wide becomes 64.
    group->setPositionOffset(Vec2(attribute(attributes, "x").asFloat() * _tileSize.width,
                                  attribute(attributes, "y").asFloat() * _tileSize.height));
    _objectGroups.pushBack(group);
    group->release();
    _parentElement = TMXPropertyObjectGroup;
}

void TMXMapInfo::startImage(const ValueMap& attributes)
{
    TMXTilesetInfo* tileset = lastTileset();
    if (!tileset) {
        return;
    }
    const std::string source = attribute(attributes, "source").asString();
    // The name is kept as written even when it is not accepted; in that case only _sourceImage is
    // left empty.
    tileset->_originSourceImage = source;
    // An image outside the game's folders is read as a missing one.
    tileset->_sourceImage = acceptReferencedName("TMXMapInfo", source, resolveRelative("", false))
                                ? resolvedName(resolveRelative(source, false), source)
                                : "";
}

// Decides how endData will treat this element. An encoding other than those below leaves the flags
// at 0, so no text is gathered, no branch of endData runs and the layer's ids stay as they were.
void TMXMapInfo::startData(const ValueMap& attributes)
{
    const std::string encoding = attribute(attributes, "encoding").asString();
    const std::string compression = attribute(attributes, "compression").asString();
    TMXLayerInfo* layer = lastLayer();

    // Each "data" element says its own encoding: a map may mix them.
    _layerAttribs = 0;
    _currentString.clear();
    _dataRefused = false;
    if (encoding.empty()) {
        _layerAttribs = TMXLayerAttribNone;
        _xmlTileIndex = 0;
        if (layer) {
            // Here the array is needed at once, because the "tile" elements that follow write into
            // it. The text encodings get theirs in endData.
            const int64_t cells = layerCells(layer);
            layer->adoptTiles(cellArray(cells), cells);
        }
    } else if (encoding == "base64") {
        _layerAttribs = TMXLayerAttribBase64;
        // Set before the compression is examined, because refuseLayerData switches it off again.
        _storingCharacters = true;
        if (compression == "gzip") {
            _layerAttribs |= TMXLayerAttribGzip;
        } else if (compression == "zlib") {
            _layerAttribs |= TMXLayerAttribZlib;
        } else if (!compression.empty()) {
            // Read as plain ids, such data would draw garbage.
            refuseLayerData("compression \"" + compression + "\"");
        }
    } else if (encoding == "csv") {
        _layerAttribs = TMXLayerAttribCSV;
        _storingCharacters = true;
    }
}

void TMXMapInfo::startObject(const ValueMap& attributes)
{
    _parentElement = TMXPropertyObject;
    TMXObjectGroup* group = lastObjectGroup();
    if (!group) {
        return;
    }
    ValueMap object;
    // Copied as written; width and height are replaced by their scaled numbers further down, while
    // the others stay as they are.
    for (const char* key : {"name", "type", "width", "height", "gid", "id"}) {
        object[key] = attribute(attributes, key);
    }
    const float scale = tmx::directorScale();
    const Vec2& offset = group->getPositionOffset();
    const int x = attribute(attributes, "x").asInt();
    const int y = attribute(attributes, "y").asInt();
    const int width = attribute(attributes, "width").asInt();
    const int height = attribute(attributes, "height").asInt();
    // Editors measure y down from the map's top; the engine up from its bottom.
    const double mapHeight = static_cast<double>(_mapSize.height) * _tileSize.height;
    object["x"] = Value(static_cast<float>((x + static_cast<double>(offset.x)) / scale));
    // Taking off the height as well gives the object's lower edge. In a map 320 high, an object at
    // y 64 with height 32, no offset and scale 1 gets 320 - 64 - 32 = 224; at scale 2 it gets 112.
    object["y"] = Value(static_cast<float>((mapHeight - y - offset.y - height) / scale));
    object["width"] = Value(static_cast<float>(width / scale));
    object["height"] = Value(static_cast<float>(height / scale));
    // Properties and points that follow are attached to the last object of the group, so it must
    // be in the list before they arrive.
    group->getObjects().push_back(Value(std::move(object)));
}

void TMXMapInfo::startProperty(const ValueMap& attributes)
{
    const std::string name = attribute(attributes, "name").asString();
    const Value& value = attribute(attributes, "value");
    switch (_parentElement) {
    case TMXPropertyMap:
        // emplace keeps the first value when a name comes twice; layers and object groups behave
        // the same. Objects and tiles below take the last one.
        _properties.emplace(name, value);
        break;
    case TMXPropertyLayer:
        if (TMXLayerInfo* layer = lastLayer()) {
            layer->getProperties().emplace(name, value);
        }
        break;
    case TMXPropertyObjectGroup:
        if (TMXObjectGroup* group = lastObjectGroup()) {
            group->getProperties().emplace(name, value);
        }
        break;
    case TMXPropertyObject:
        if (TMXObjectGroup* group = lastObjectGroup()) {
            ValueVector& objects = group->getObjects();
            if (!objects.empty() && objects.back().getType() == Value::Type::MAP) {
                // Properties share one map with the object's own fields, so a property called
                // "name" or "x" replaces the value stored by startObject.
                objects.back().asValueMap()[name] = value;
            }
        }
        break;
    case TMXPropertyTile: {
        // Creates the entry when it is absent; the type check then makes sure it is a map before a
        // name is added.
        Value& tile = _tileProperties[_parentGID];
        if (tile.getType() != Value::Type::MAP) {
            tile = Value(ValueMap());
        }
        tile.asValueMap()[name] = value;
        break;
    }
    // With no record open, as inside an image layer, the property is dropped.
    default:
        break;
    }
}

// Both shapes read the same "points" attribute and differ only in the key they are stored under.
// Unlike the object's own position, the points keep y as written and are not divided by the
// director's scale.
void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key)
{
    TMXObjectGroup* group = lastObjectGroup();
    if (!group || group->getObjects().empty() || group->getObjects().back().getType() != Value::Type::MAP) {
        return;
    }
    const std::string points = attribute(attributes, "points").asString();
    if (points.empty()) {
        return;
    }
    const int offsetX = tmx::toInt(group->getPositionOffset().x);
    const int offsetY = tmx::toInt(group->getPositionOffset().y);
    ValueVector list;
    std::istringstream pairs(points);
    for (std::string pair; std::getline(pairs, pair, ' ');) {
        // Several spaces in a row produce empty pieces, which are not points.
        if (pair.empty()) {
            continue;
        }
        std::istringstream pieces(pair);
        ValueMap point;
        std::string piece;
        if (std::getline(pieces, piece, ',')) {
            // Fractions are cut off, since strtol stops at the dot: with no offset, "10.5,-4"
            // gives x 10 and y -4. A pair without a comma gets an x only.
            point["x"] = Value(addClamped(textToInt(piece), offsetX));
        }
        if (std::getline(pieces, piece, ',')) {
            point["y"] = Value(addClamped(textToInt(piece), offsetY));
        }
        list.push_back(Value(std::move(point)));
    }
    group->getObjects().back().asValueMap()[key] = Value(std::move(list));
}

void TMXMapInfo::endElement(void* /*ctx*/, const char* name)
{
    if (std::strcmp(name, "data") == 0) {
        endData();
    } else if (std::strcmp(name, "map") == 0 || std::strcmp(name, "layer") == 0 ||
               std::strcmp(name, "objectgroup") == 0 || std::strcmp(name, "object") == 0) {
        // No stack of parents is kept: closing a layer goes back to no parent, not to the map, so
        // a property coming straight after it is dropped.
        _parentElement = TMXPropertyNone;
    } else if (std::strcmp(name, "tileset") == 0) {
        // Also ends the hand-over of a first GID, so the next tileset reads its own attribute
        // again, even if the referenced file could not be parsed.
        _recordFirstGID = true;
        _openTilesets = std::max(0, _openTilesets - 1);
    } else if (std::strcmp(name, "tile") == 0) {
        // _parentElement is left alone, because the cells of a layer end here too and the next one
        // still needs the layer as its parent.
        _inTilesetTile = false;
    }
}

void TMXMapInfo::startImageLayer(const ValueMap& attributes)
{
    // Its properties belong to no record read before it.
    _parentElement = TMXPropertyNone;
    log("TMXMapInfo: %s: image layer \"%s\" is left out: tile maps show tile layers only", sourceName().c_str(),
        attribute(attributes, "name").asString().c_str());
}

void TMXMapInfo::startChunk()
{
    // An infinite map keeps each layer in pieces placed anywhere; read as
    // one run of ids they would land in the wrong cells.
    if (_parentElement == TMXPropertyLayer) {
        // The enclosing "data" element has already begun. Refusing it stops the gathering of text
        // and makes endData skip the decoding; further chunks add no further log line.
        refuseLayerData("chunks (an infinite map)");
    }
}

void TMXMapInfo::startImageInContext(const ValueMap& attributes)
{
    TMXTilesetInfo* tileset = lastTileset();
    if (_openTilesets <= 0 || !tileset) {
        // An image layer's picture, or a stray one.
        return;
    }
    if (_inTilesetTile) {
        refuseTileset(tileset, "an image per tile (an image collection)");
        return;
    }
    // A refused tileset stays without an image in either order: one read earlier was cleared by
    // refuseTileset, one coming later is skipped here.
    if (tileset != _refusedTileset) {
        startImage(attributes);
    }
}

void TMXMapInfo::refuseLayerData(const std::string& feature)
{
    // Done before the early return, so text is dropped even when the refusal was already reported.
    _storingCharacters = false;
    _currentString.clear();
    TMXLayerInfo* layer = lastLayer();
    if (_dataRefused || !layer) {
        return;
    }
    _dataRefused = true;
    // Without ids, chooseTilesetForLayer finds no tileset and addLayers makes no node for the
    // layer, though a visible one still takes up an index.
    layer->adoptTiles(nullptr, 0);
    log("TMXMapInfo: %s: layer \"%s\" uses %s, which this reader does not read; the layer is left out",
        sourceName().c_str(), layer->_name.c_str(), feature.c_str());
}

void TMXMapInfo::refuseTileset(TMXTilesetInfo* tileset, const std::string& feature)
{
    // One pointer is enough to report each tileset once, because both callers pass the tileset
    // added last.
    if (tileset == _refusedTileset) {
        return;
    }
    _refusedTileset = tileset;
    // The record itself stays in the list, so its first GID still takes part when a tileset is
    // chosen for a layer.
    tileset->_sourceImage.clear();
    log("TMXMapInfo: %s: tileset \"%s\" uses %s, which tile maps do not draw; its tiles are left out",
        sourceName().c_str(), tileset->_name.c_str(), feature.c_str());
}

std::string TMXMapInfo::sourceName() const
{
    if (!_readingFile.empty()) {
        return _readingFile;
    }
    return _TMXFileName.empty() ? std::string("the map text") : _TMXFileName;
}

void TMXMapInfo::endData()
{
    // The ids were already dropped by refuseLayerData; only the flags are reset for the next
    // element.
    if (_dataRefused) {
        _dataRefused = false;
        _storingCharacters = false;
        _currentString.clear();
        return;
    }
    TMXLayerInfo* layer = lastLayer();
    if (_layerAttribs & TMXLayerAttribBase64) {
        _storingCharacters = false;
        std::string text;
        // Takes the text without copying and leaves the member empty for the next "data" element,
        // also on the early returns below.
        text.swap(_currentString);
        if (!layer) {
            return;
        }
        std::string decoded;
        // Data that cannot be decoded leaves the layer's ids as they were.
        if (!codec::base64Decode(text, &decoded) || decoded.empty()) {
            return;
        }
        const int64_t cells = layerCells(layer);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(decoded.data());
        ssize_t length = static_cast<ssize_t>(decoded.size());
        unsigned char* inflated = nullptr;
        // Leaves before anything is inflated, so a layer past the limit costs no memory beyond its
        // decoded text.
        if (cells == 0) {
            layer->adoptTiles(nullptr, 0);
            return;
        }
        if (_layerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
            // Four bytes a cell is all a layer holds: longer data fills the
            // layer and the rest is never inflated.
            length = ZipUtils::inflateMemoryWithLimit(bytes, length, &inflated, static_cast<ssize_t>(cells * 4), true);
            // Gives the compressed data back early. From here until bytes is pointed at the
            // inflated buffer it dangles, so nothing may read it in between.
            std::string().swap(decoded);
            if (!inflated) {
                return;
            }
            bytes = inflated;
        }
        uint32_t* tiles = cellArray(cells);
        if (!tiles && cells > 0) {
            std::free(inflated);
            return;
        }
        // Short data leaves the remaining cells at 0, and a trailing part of an id is ignored: 10
        // bytes give 2 ids.
        const int64_t words = std::min<int64_t>(cells, length / 4);
        for (int64_t i = 0; i < words; ++i) {
            const unsigned char* p = bytes + i * 4;
            // Ids are stored lowest byte first and put together byte by byte, so neither the
            // host's byte order nor alignment matters: 1, 2, 0, 0 gives 1 + 512 = 513. Each byte
            // is widened to unsigned before shifting, because a set top bit would overflow int.
            tiles[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        // Still null for uncompressed data, which free accepts.
        std::free(inflated);
        layer->adoptTiles(tiles, cells);
    } else if (_layerAttribs & TMXLayerAttribCSV) {
        _storingCharacters = false;
        std::string text;
        text.swap(_currentString);
        if (!layer) {
            return;
        }
        const int64_t cells = layerCells(layer);
        uint32_t* tiles = cellArray(cells);
        if (!tiles && cells > 0) {
            return;
        }
        int64_t n = 0;
        std::istringstream lines(text);
        // Both loops test the count before reading on, so surplus values are not written past the
        // array.
        for (std::string line; n < cells && std::getline(lines, line, '\n');) {
            std::istringstream pieces(line);
            for (std::string piece; n < cells && std::getline(pieces, piece, ',');) {
                // Indentation between lines is not a cell.
                if (allSpace(piece)) {
                    continue;
                }
                // strtoul and not textToInt, because flags in the high bits push an id past the
                // int range: 2147483649 is tile 1 with the top bit set and would be clamped.
                tiles[n++] = static_cast<uint32_t>(std::strtoul(piece.c_str(), nullptr, 10));
            }
        }
        layer->adoptTiles(tiles, cells);
    } else if (_layerAttribs & TMXLayerAttribNone) {
        _xmlTileIndex = 0;
    }
}

void TMXMapInfo::textHandler(void* /*ctx*/, const char* ch, size_t len)
{
    // The parser may deliver one run of text in several calls, so pieces are appended. Text
    // outside gathered layer data is ignored.
    if (_storingCharacters) {
        _currentString.append(ch, len);
    }
}

} // namespace fw
