// The reader of a plain node of a layout: the common node options alone.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class SingleNodeReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<SingleNodeReader> {
    friend class ReaderSingleton<SingleNodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    SingleNodeReader() = default;
};

} // namespace atelier
