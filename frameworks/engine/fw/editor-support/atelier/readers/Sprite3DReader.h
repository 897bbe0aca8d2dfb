// The reader of a 3D model (`fw::Sprite3D`): its model file, whether it plays
// the model's animation, front-face culling for a flipped model and the
// lights that reach it, over the 3D placement of the 3D node reader.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class Sprite3DReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<Sprite3DReader> {
    friend class ReaderSingleton<Sprite3DReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
};

} // namespace atelier
