// The reader of a tile map. A map whose visible layers name no tile of its
// tilesets is replaced by a node that shows a label naming the bad layer.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class GameMapReader : public TableReader<GameMapReader, RefNodeReader, fw::Node, GameMapOptionsTable>,
                      public ReaderSingleton<GameMapReader> {
    friend class ReaderSingleton<GameMapReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Node* node, const GameMapOptionsTable* options);
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;

private:
    GameMapReader() = default;
};

} // namespace atelier
