// Turns one tab of the editor's XML into its header options and its
// container's node tree. It reads no node of its own: its reader operations
// write nothing and make nothing.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class TabItemReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<TabItemReader> {
    friend class ReaderSingleton<TabItemReader>;

public:
    // The tab's "Header" and its "Container" panel, whose children are the
    // container's own "Children" or, without them, the tab's. A tab without
    // a header or a container gives 0 (it would make no working tab).
    flatbuffers::Offset<TabItemTable> buildTabItemFromXml(const tinyxml2::XMLElement* tabItem,
                                                          flatbuffers::FlatBufferBuilder* builder);

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
};

} // namespace atelier
