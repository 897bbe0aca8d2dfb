// The reader of a sprite: its image (a file or a cached sheet frame), blend
// function, colour, opacity and flips over the common node options.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class SpriteReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<SpriteReader> {
    friend class ReaderSingleton<SpriteReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    SpriteReader() = default;
};

} // namespace atelier
