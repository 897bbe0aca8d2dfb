// The reader of a 3D particle effect (`fw::PAParticleSystem3D`): its particle
// script over the 3D placement of the 3D node reader; the effect runs as soon
// as it is created.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class Particle3DReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<Particle3DReader> {
    friend class ReaderSingleton<Particle3DReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
};

} // namespace atelier
