// The reader of a light: a plain node carrying the 3D placement, with a
// white light of the written type as its child. The light's own values are
// set when it is created; applying options places the carrying node only.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class Light3DReader : public TableReader<Light3DReader, RefNodeReader, fw::Node, Light3DOptionsTable>,
                      public ReaderSingleton<Light3DReader> {
    friend class ReaderSingleton<Light3DReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Node* node, const Light3DOptionsTable* options);
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
