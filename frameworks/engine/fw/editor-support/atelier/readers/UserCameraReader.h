// The reader of a perspective camera (`fw::Camera`) placed as a 3D node, with
// its camera flag and its own sky box; without a usable one it takes the sky
// box of the 3D scene read last.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class UserCameraReader : public TableReader<UserCameraReader, RefNodeReader, fw::Node, UserCameraOptionsTable>,
                         public ReaderSingleton<UserCameraReader> {
    friend class ReaderSingleton<UserCameraReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The flag and background only when the node is a camera; the placement always.
    void applyOptions(fw::Node* node, const UserCameraOptionsTable* options);
    // Its aspect ratio is the window's (1 while the window has no height).
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
