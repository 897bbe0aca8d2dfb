// The readers of timeline bones and of their skeleton's root: one options
// table for both (the debug rack's length and the skins' blend function);
// a skeleton's bones and skins are its children in the layout's tree.
#pragma once

#include "editor-support/atelier/ActionTimeline/BoneNode.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class BoneNodeReader : public TableReader<BoneNodeReader, RefNodeReader, timeline::BoneNode, BoneOptionsTable>,
                       public ReaderSingleton<BoneNodeReader> {
    friend class ReaderSingleton<BoneNodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The rack length (0 when absent) and, when stored, the blend function;
    // nothing for a node that is not a bone.
    void applyOptions(timeline::BoneNode* bone, const BoneOptionsTable* options);
    // A new bone with the options applied, then the common node options.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;

protected:
    // The bone or skeleton, with the table's own options and then the common ones.
    fw::Node* applyAll(fw::Node* bone, const flatbuffers::Table* options);
};

} // namespace atelier
