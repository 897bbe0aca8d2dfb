/*
 * Builds 3D model nodes from layout data. The XML side stores the 3D node options, the model file
 * and three settings in one table; the creating side makes a sprite, loads the model if its file
 * is there, and then applies the rest. The sprite's own settings are applied first and the shared
 * 3D node options last, through Node3DReader, without which nothing is applied.
 */
#include "editor-support/atelier/readers/Sprite3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "2d/actions/ActionWrappers.h"
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Sprite3D.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> Sprite3DReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        Node3DReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> node3DOptions) {
            bool runAction = false;
            bool flipped = false;
            int32_t lightFlag = 0;
            // The attributes are walked by hand because LightFlag holds a name that Node3DReader
            // turns into a number, while the other two are plain booleans.
            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                if (is(a->Name(), "LightFlag")) {
                    lightFlag = Node3DReader::lightFlagFromName(a->Value(), lightFlag);
                } else {
                    readXmlOption(a->Name(), a->Value(), {{"RunAction3D", &runAction}, {"IsFlipped", &flipped}});
                }
            }
            // The file data must be complete before the table builder below is opened, since
            // FlatBuffers does not allow an object to be written while a table is under
            // construction.
            auto fileData = Node3DReader::buildFileDataFromXml(objectData, builder);
            Sprite3DOptionsTableBuilder table(*builder);
            table.add_node3d_options(flatbuffers::Offset<Node3DOptionsTable>(node3DOptions.o));
            table.add_file_data(fileData);
            table.add_run_action(runAction);
            table.add_is_flipped(flipped);
            table.add_light_flag(lightFlag);
            return table.Finish().o;
        });
}

void Sprite3DReader::applyOptions(fw::Node* node, const Sprite3DOptionsTable* options)
{
    Node3DReader* node3DReader = Node3DReader::getInstance();
    if (!node3DReader) {
        return;
    }
    const Node3DOptionsTable* node3DOptions = options->node3d_options();
    // A node of another type skips this whole block and receives only the 3D node options.
    if (auto* sprite = dynamic_cast<fw::Sprite3D*>(node)) {
        const std::string path = referencedFilePath(options->file_data());
        // The animation is read from the model file itself, so the same path serves both, and a
        // path that is not a file starts no action.
        if (options->run_action() && Node3DReader::isFile(path)) {
            // A model without an animation plays nothing.
            if (fw::Animation3D* animation = fw::Animation3D::create(path, "")) {
                if (fw::Animate3D* animate = fw::Animate3D::create(animation)) {
                    if (fw::RepeatForever* forever = fw::RepeatForever::create(animate)) {
                        sprite->runAction(forever);
                    }
                }
            }
        }
        const NodeOptionsTable* nodeOptions = node3DOptions ? node3DOptions->node_options() : nullptr;
        if (const ColorStruct* color = nodeOptions ? nodeOptions->color() : nullptr) {
            // Full values are taken as nothing to change: a colour of 255, 255, 255 with alpha 128
            // sets the opacity to 128 and leaves the sprite's colour alone.
            if (color->a() != 255) {
                sprite->setOpacity(color->a());
            }
            if (color->r() != 255 || color->g() != 255 || color->b() != 255) {
                sprite->setColor(fw::Color3B(color->r(), color->g(), color->b()));
            }
        }
        if (options->is_flipped()) {
            // GL_FRONT: a flipped model shows its back faces.
            constexpr GLenum kCullFront = 1028;
            sprite->setCullFaceEnabled(true);
            sprite->setCullFace(kCullFront);
        }
        // A model no light may reach is lit by the lights of flag 1.
        const int32_t lightFlag = options->light_flag();
        // The flag serves as a bit mask, so 5 stands for the lights of flags 1 and 4. An XML
        // element without a LightFlag stores 0, which becomes mask 1 here; negative values do too.
        sprite->setLightMask(lightFlag <= 0 ? 1u : static_cast<uint32_t>(lightFlag));
    }
    node3DReader->applyNode3DOptions(node, node3DOptions);
}

fw::Node* Sprite3DReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const Sprite3DOptionsTable*>(table);
    fw::Sprite3D* sprite = fw::Sprite3D::create();
    if (!sprite) {
        return nullptr;
    }
    if (options) {
        // A model file that is missing or cannot be read leaves the node
        // without a model.
        const std::string path = referencedFilePath(options->file_data());
        if (Node3DReader::isFile(path)) {
            sprite->initWithFile(path);
        }
    }
    // The options come after the model, so that colour, culling and light mask are set on a sprite
    // that already has its model.
    applyBinaryOptions(sprite, table);
    return sprite;
}

} // namespace atelier
