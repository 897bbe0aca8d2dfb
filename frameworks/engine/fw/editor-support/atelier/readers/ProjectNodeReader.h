// The reader of a node that shows another layout file. The layout loader
// builds such nodes itself; this reader writes and applies their options.
#pragma once

#include <string>

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ProjectNodeReader : public TableReader<ProjectNodeReader, RefNodeReader, fw::Node, ProjectNodeOptionsTable>,
                          public ReaderSingleton<ProjectNodeReader> {
    friend class ReaderSingleton<ProjectNodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The node options of field 0.
    void applyOptions(fw::Node* node, const ProjectNodeOptionsTable* options);
    // Null: the loader builds the nested layout.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;

    // The editor's file name with its extension replaced by ".atb".
    static std::string binaryLayoutName(const std::string& path);
};

} // namespace atelier
