#include "editor-support/atelier/readers/GameMapReader.h"

#include <cstdint>
#include <new>
#include <string>

#include "2d/text/Label.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

// The gid without its flip bits and its hexagonal turn.
constexpr uint32_t kGidMask = fw::TMXTileGIDMask;

// Whether a visible layer shows at least one tile of some tileset: a gid that
// is not 0 and, without its flip bits, at or above that tileset's first gid.
// Being at or above some tileset's first gid is being at or above the lowest
// one, so one pass over the tiles decides. A layer whose size does not fit
// its tile data shows no tiles.
bool layerShowsATile(const fw::TMXLayerInfo* layer, const fw::Vector<fw::TMXTilesetInfo*>& tilesets)
{
    if (tilesets.empty()) {
        return false;
    }
    int64_t lowestFirstGid = tilesets.at(0)->_firstGid;
    for (const fw::TMXTilesetInfo* tileset : tilesets) {
        if (tileset->_firstGid < lowestFirstGid) {
            lowestFirstGid = tileset->_firstGid;
        }
    }
    const double width = layer->_layerSize.width;
    const double height = layer->_layerSize.height;
    if (!layer->_tiles || !(width > 0.0) || !(height > 0.0) ||
        width * height > static_cast<double>(layer->_tileCount)) {
        return false;
    }
    const int64_t count = static_cast<int64_t>(width) * static_cast<int64_t>(height);
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t gid = layer->_tiles[i];
        if (gid != 0 && static_cast<int64_t>(gid & kGidMask) >= lowestFirstGid) {
            return true;
        }
    }
    return false;
}

} // namespace

flatbuffers::Offset<flatbuffers::Table> GameMapReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        NodeReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> nodeOptions) {
            auto file = writeFileData(builder, readXmlFileData(objectData, false));
            return CreateGameMapOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o), file)
                .Union()
                .o;
        });
}

void GameMapReader::applyOptions(fw::Node* node, const GameMapOptionsTable* options)
{
    NodeReader::applyCommonOptions(node, options->node_options());
}

fw::Node* GameMapReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const GameMapOptionsTable*>(table);
    const ResourceRefTable* file = options ? options->file_name_data() : nullptr;
    const std::string path = referencedFilePath(file);
    if (!file || file->resource_type() != 0 || !fw::FileUtils::getInstance()->isFileExist(path)) {
        fw::Node* node = fw::Node::create();
        if (node) {
            applyBinaryOptions(node, table);
        }
        return node;
    }

    bool valid = false;
    std::string badLayer;
    if (fw::TMXMapInfo* info = fw::TMXMapInfo::create(path)) {
        for (const fw::TMXLayerInfo* layer : info->getLayers()) {
            valid = !layer->_visible || layerShowsATile(layer, info->getTilesets());
            if (!valid) {
                badLayer = layer->_name;
                break;
            }
        }
    }
    if (valid) {
        fw::TMXTiledMap* map = fw::TMXTiledMap::create(path);
        if (map) {
            // The file's size wins over the editor's.
            const fw::Size size = map->getContentSize();
            applyBinaryOptions(map, table);
            map->setContentSize(size);
        }
        return map;
    }
    fw::Node* node = fw::Node::create();
    if (!node) {
        return nullptr;
    }
    applyBinaryOptions(node, table);
    if (fw::Label* label = fw::Label::create()) {
        label->setString("Some error of gid are in TMX Layer '" + badLayer + "'");
        node->setScale(1.0f);
        node->addChild(label);
    }
    return node;
}

} // namespace atelier
