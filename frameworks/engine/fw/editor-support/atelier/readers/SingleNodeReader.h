// The reader of a plain node of a layout: the common node options alone.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class SingleNodeReader : public TableReader<SingleNodeReader, RefNodeReader, fw::Node, SingleNodeOptionsTable>,
                         public ReaderSingleton<SingleNodeReader> {
    friend class ReaderSingleton<SingleNodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::Node* node, const SingleNodeOptionsTable* options);

private:
    SingleNodeReader() = default;
};

} // namespace atelier
