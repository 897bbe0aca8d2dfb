// The reader of a tile map. A map whose visible layers name no tile of its
// tilesets is replaced by a node that shows a label naming the bad layer.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class GameMapReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<GameMapReader> {
    friend class ReaderSingleton<GameMapReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    GameMapReader() = default;
};

} // namespace atelier
