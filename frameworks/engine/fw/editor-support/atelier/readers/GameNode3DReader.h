// The reader of a 3D scene's root: its name, custom property and the scene's
// sky box, which every camera of the scene without a usable sky box of its
// own takes as its background. Not a 3D node: it has no common options.
#pragma once

#include <array>

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace fw {
class CameraBackgroundSkyBoxBrush;
}

namespace atelier {

class GameNode3DReader : public TableReader<GameNode3DReader, RefNodeReader, fw::Node, GameNode3DOptionsTable>,
                         public ReaderSingleton<GameNode3DReader> {
    friend class ReaderSingleton<GameNode3DReader>;

public:
    // Faces in the order left, right, up, down, forward, back.
    using SkyBoxFaces = std::array<const ResourceRefTable*, 6>;
    using SkyBoxFaceOffsets = std::array<flatbuffers::Offset<ResourceRefTable>, 6>;

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Names the node, replaces the scene's sky box (none unless this scene
    // has a whole one) and the node's extension data.
    void applyOptions(fw::Node* node, const GameNode3DOptionsTable* options);

    // The sky box of the scene whose options were applied last; null when it
    // had none. Held until the next scene's options are applied, so cameras
    // loaded in later frames still find it.
    static fw::CameraBackgroundSkyBoxBrush* getSceneSkyBoxBrush();

    // The six face elements ("LeftImage" ... "BackImage") of an object, each
    // written as a resource reference; a missing one is an empty file name.
    static SkyBoxFaceOffsets buildSkyBoxFacesFromXml(const tinyxml2::XMLElement* objectData,
                                                     flatbuffers::FlatBufferBuilder* builder);
    // Adds the six faces, left to back, to an options table that has them.
    template <class TableBuilder>
    static void addSkyBoxFaces(TableBuilder& table, const SkyBoxFaceOffsets& faces)
    {
        table.add_left_file_data(faces[0]);
        table.add_right_file_data(faces[1]);
        table.add_up_file_data(faces[2]);
        table.add_down_file_data(faces[3]);
        table.add_forward_file_data(faces[4]);
        table.add_back_file_data(faces[5]);
    }
    // A new autoreleased sky box of the six face files, checked in order and
    // by file name only; null when one is missing or they make no cube.
    static fw::CameraBackgroundSkyBoxBrush* createSkyBoxBrush(const SkyBoxFaces& faces);
};

} // namespace atelier
