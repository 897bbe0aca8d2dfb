// The reader of a plain node placed in 3D: position, rotation and scale in
// three axes and a camera mask over the common node options. The model,
// particle, light and camera readers place their nodes through it.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class Node3DReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<Node3DReader> {
    friend class ReaderSingleton<Node3DReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Takes a Node3DOptionsTable; the 3D placement first, then the common options.
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The common options of a 3D object: its name, tags, visibility, alpha,
    // colour, custom property and frame event, and the X and Y of its 3D
    // position and scale; everything else as a plain node has it.
    flatbuffers::Offset<NodeOptionsTable> buildCommonNodeOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder);
    // The same for a typed table; null changes nothing.
    void applyNode3DOptions(fw::Node* node, const Node3DOptionsTable* options);
    // The 3D placement a subclass table carries, applied through the shared
    // reader; the subclass readers that add nothing after it use this.
    template <class Table>
    static void applyNode3DOptionsOf(fw::Node* node, const Table* options)
    {
        if (Node3DReader* node3DReader = getInstance()) {
            node3DReader->applyNode3DOptions(node, options->node3d_options());
        }
    }

    // A light flag of the editor's XML: "LIGHT0" to "LIGHT12" give 1 << n;
    // any other text gives `current`.
    static int32_t lightFlagFromName(const char* text, int32_t current);
    // Whether the path names a file that can be read as a model, script or
    // picture: the file lookup also reports folders as existing.
    static bool isFile(const std::string& path);
    // A model or script file element ("Path", "Type"): "Normal" stores type
    // 1 and "Default" 0, any other type keeps `type`; the plist stays empty.
    static flatbuffers::Offset<ResourceRefTable> buildFileDataFromXml(const tinyxml2::XMLElement* objectData,
                                                                      flatbuffers::FlatBufferBuilder* builder);
};

} // namespace atelier
