// The reader of a 3D particle effect (`fw::PAParticleSystem3D`): its particle
// script over the 3D placement of the 3D node reader; the effect runs as soon
// as it is created.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class Particle3DReader : public TableReader<Particle3DReader, RefNodeReader, fw::Node, Particle3DOptionsTable>,
                         public ReaderSingleton<Particle3DReader> {
    friend class ReaderSingleton<Particle3DReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Node* node, const Particle3DOptionsTable* options);
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
