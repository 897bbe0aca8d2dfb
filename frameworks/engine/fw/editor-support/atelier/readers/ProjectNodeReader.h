// The reader of a node that shows another layout file. The layout loader
// builds such nodes itself; this reader writes and applies their options.
#pragma once

#include <string>

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ProjectNodeReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<ProjectNodeReader> {
    friend class ReaderSingleton<ProjectNodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The node options of field 0.
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    // Null: the loader builds the nested layout.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The editor's file name with its extension replaced by ".atb".
    static std::string binaryLayoutName(const std::string& path);
};

} // namespace atelier
