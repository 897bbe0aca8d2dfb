// The reader of a 3D model (`fw::Sprite3D`): its model file, whether it plays
// the model's animation, front-face culling for a flipped model and the
// lights that reach it, over the 3D placement of the 3D node reader.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class Sprite3DReader : public TableReader<Sprite3DReader, RefNodeReader, fw::Node, Sprite3DOptionsTable>,
                       public ReaderSingleton<Sprite3DReader> {
    friend class ReaderSingleton<Sprite3DReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Node* node, const Sprite3DOptionsTable* options);
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
