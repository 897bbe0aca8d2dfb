// The reader of a 2D particle system made from a particle file; a file that
// is missing gives a plain node with the node options in its place.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ParticleReader : public TableReader<ParticleReader, RefNodeReader, fw::Node, ParticleOptionsTable>,
                       public ReaderSingleton<ParticleReader> {
    friend class ReaderSingleton<ParticleReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Node* node, const ParticleOptionsTable* options);
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;

private:
    ParticleReader() = default;
};

} // namespace atelier
