/*
 * Stores a sprite's image and blend function from XML in an options table, and sets up a sprite
 * from such a table. The common node options are applied first, then the image, and the blend
 * function, colour and flips after it, so these later settings have the last word.
 */
#include "editor-support/atelier/readers/SpriteReader.h"

#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> SpriteReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    return buildFileAndBlendOptions(objectData, builder, true,
                                    [](auto&&... args) { return CreateSpriteOptionsTable(args...); });
}

void SpriteReader::applyOptions(fw::Sprite* sprite, const SpriteOptionsTable* options)
{
    const NodeOptionsTable* nodeOptions = options->node_options();
    NodeReader::applyCommonOptions(sprite, nodeOptions);

    if (const ResourceRefTable* image = options->file_name_data()) {
        const std::string path = image->path() ? image->path()->str() : std::string();
        // Type 0 names an image file, which must be non-empty, accepted as a reference and
        // present; type 1 names a frame in the sprite frame cache. If the check or the lookup
        // fails, or the type is another number, the sprite keeps the image it has.
        if (image->resource_type() == 0) {
            if (!path.empty() && fw::acceptReferencedName("ATLoader", path) &&
                fw::FileUtils::getInstance()->isFileExist(path)) {
                sprite->setTexture(path);
            }
        } else if (image->resource_type() == 1) {
            // The sheet is not loaded here: the layout registers its sheets first.
            if (fw::SpriteFrame* frame = fw::SpriteFrameCache::getInstance()->getSpriteFrameByName(path)) {
                sprite->setSpriteFrame(frame);
            }
        }
    }
    if (const BlendFuncStruct* blend = options->blend_func()) {
        sprite->setBlendFunc(fw::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});
    }
    if (const ColorStruct* color = nodeOptions ? nodeOptions->color() : nullptr) {
        // The colour's alpha is the sprite's opacity, over the options' own alpha.
        if (color->a() != 255) {
            sprite->setOpacity(color->a());
        }
        // White is skipped as no tint, while one lower channel, as in 255, 200, 255, is enough to
        // set the colour.
        if (color->r() != 255 || color->g() != 255 || color->b() != 255) {
            sprite->setColor(fw::Color3B(color->r(), color->g(), color->b()));
        }
    }
    // Flips are only switched on: a false value does not undo a flip the sprite already has.
    if (nodeOptions && nodeOptions->flip_x()) {
        sprite->setFlippedX(true);
    }
    if (nodeOptions && nodeOptions->flip_y()) {
        sprite->setFlippedY(true);
    }
}

} // namespace atelier
