/*
 * Writes the options of a 3D scene's root from editor XML and applies them to a node as its name,
 * sky box and extension data. The six sky box faces travel by position, in the order left, right,
 * up, down, forward, back, from the XML names to the brush's create call. The finished brush is
 * not attached to the node but held in one slot for the whole program, so it reflects the scene
 * applied last and getSceneSkyBoxBrush must be called after applyOptions.
 */
#include "editor-support/atelier/readers/GameNode3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "2d/CameraBackgroundBrush.h"
#include "2d/Node.h"
#include "base/RefAssign.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"

namespace atelier {

namespace {

// Retained while held: a brush no camera has taken yet would otherwise go
// with the frame's autorelease pool.
fw::CameraBackgroundSkyBoxBrush* s_sceneSkyBoxBrush = nullptr;

void setSceneSkyBoxBrush(fw::CameraBackgroundSkyBoxBrush* brush)
{
    fw::assignRetained(s_sceneSkyBoxBrush, brush);
}

} // namespace

fw::CameraBackgroundSkyBoxBrush* GameNode3DReader::getSceneSkyBoxBrush()
{
    // A borrowed pointer: the next applyOptions drops the slot's reference, so a caller that keeps
    // the brush must retain it. Null when the last scene had no sky box or lacked one of its face
    // files.
    return s_sceneSkyBoxBrush;
}

GameNode3DReader::SkyBoxFaceOffsets GameNode3DReader::buildSkyBoxFacesFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    // The position is the only thing that tells the faces apart later, so this order must match
    // the list in applyOptions.
    static const char* const names[6] = {"LeftImage", "RightImage",   "UpImage",
                                         "DownImage", "ForwardImage", "BackImage"};
    const tinyxml2::XMLElement* found[6];
    xmlChildren(objectData, names, found);
    SkyBoxFaceOffsets faces;
    for (size_t i = 0; i < faces.size(); ++i) {
        faces[i] = xmlResource(found[i], builder);
    }
    return faces;
}

fw::CameraBackgroundSkyBoxBrush* GameNode3DReader::createSkyBoxBrush(const SkyBoxFaces& faces)
{
    std::string paths[6];
    for (size_t i = 0; i < faces.size(); ++i) {
        // A face without an entry becomes an empty name. One face that is not a file is enough to
        // give up the whole brush, so a sky box is never built from fewer than six files.
        paths[i] = fw::referencedFileName("ATLoader", faces[i] ? textOf(faces[i]->path()) : std::string());
        if (!Node3DReader::isFile(paths[i])) {
            return nullptr;
        }
    }
    return fw::CameraBackgroundSkyBoxBrush::create(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

flatbuffers::Offset<flatbuffers::Table> GameNode3DReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    std::string name;
    std::string customProperty;
    std::string frameEvent;
    bool useDefaultLight = false;
    bool skyBoxEnabled = false;
    bool skyBoxValid = true;
    int32_t skyBoxMask = 1;
    readXmlOptions(objectData, {{"Name", &name},
                                {"UseDefaultLight", &useDefaultLight},
                                {"SkyBoxEnabled", &skyBoxEnabled},
                                {"SkyBoxValid", &skyBoxValid},
                                {"skyBoxMask", &skyBoxMask},
                                {"UserData", &customProperty},
                                {"FrameEvent", &frameEvent}});
    // The faces and strings are written before the table builder starts, because FlatBuffers does
    // not allow other objects to be created while a table is open.
    const SkyBoxFaceOffsets faces = buildSkyBoxFacesFromXml(objectData, builder);
    auto nameOffset = builder->CreateString(name);
    auto frameEventOffset = builder->CreateString(frameEvent);
    auto customPropertyOffset = builder->CreateString(customProperty);
    GameNode3DOptionsTableBuilder table(*builder);
    table.add_name(nameOffset);
    table.add_skybox_mask(skyBoxMask);
    // Two editor flags become one: a sky box that is enabled but not valid is stored as disabled,
    // and applyOptions tests only this field.
    table.add_skybox_enabled(skyBoxValid && skyBoxEnabled);
    addSkyBoxFaces(table, faces);
    table.add_frame_event(frameEventOffset);
    table.add_custom_property(customPropertyOffset);
    table.add_use_default_light(useDefaultLight);
    return table.Finish().o;
}

void GameNode3DReader::applyOptions(fw::Node* node, const GameNode3DOptionsTable* options)
{
    node->setName(textOf(options->name()));
    // Cleared first, so a scene without a sky box does not keep the brush of the scene applied
    // before it.
    setSceneSkyBoxBrush(nullptr);
    if (options->skybox_enabled()) {
        setSceneSkyBoxBrush(
            createSkyBoxBrush({options->left_file_data(), options->right_file_data(), options->up_file_data(),
                               options->down_file_data(), options->forward_file_data(), options->back_file_data()}));
    }
    if (auto* extension = ComExtensionData::create()) {
        extension->setCustomProperty(textOf(options->custom_property()));
        // An extension component already on the node is removed first, so applying options again
        // replaces its data. If the new one could not be created, the old one stays.
        if (node->getComponent(ComExtensionData::COMPONENT_NAME)) {
            node->removeComponent(ComExtensionData::COMPONENT_NAME);
        }
        node->addComponent(extension);
    }
}

} // namespace atelier
