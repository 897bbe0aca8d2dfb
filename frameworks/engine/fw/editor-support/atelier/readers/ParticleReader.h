// The reader of a 2D particle system made from a particle file; a file that
// is missing gives a plain node with the node options in its place.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"

namespace atelier {

class ParticleReader : public fw::Ref, public NodeReaderProtocol {
public:
    // The one reader, made on first use and never released; null when the
    // allocation fails.
    static ParticleReader* getInstance();
    // Registered as "ParticleReader" by the layout loader.
    static fw::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    ParticleReader() = default;
};

} // namespace atelier
