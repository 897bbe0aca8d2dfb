// The reader of one tab's header: its title (text, size, colour, font) and
// its five pictures. Reached through the tab control's readers only.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class TabHeaderReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<TabHeaderReader> {
    friend class ReaderSingleton<TabHeaderReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The title, then the font when its file exists, then each picture that
    // can be found; members a table lacks are left as they are.
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    // A new header with the options applied, then the common widget options.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
};

} // namespace atelier
