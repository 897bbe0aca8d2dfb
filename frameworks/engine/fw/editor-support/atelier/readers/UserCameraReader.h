// The reader of a perspective camera (`fw::Camera`) placed as a 3D node, with
// its camera flag and its own sky box; without a usable one it takes the sky
// box of the 3D scene read last.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class UserCameraReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<UserCameraReader> {
    friend class ReaderSingleton<UserCameraReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The flag and background only when the node is a camera; the placement always.
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    // Its aspect ratio is the window's (1 while the window has no height).
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
};

} // namespace atelier
