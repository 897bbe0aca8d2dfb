// What the layout loader and the layout writer ask of the reader of one node
// kind: its options table written from the editor's XML, checked, applied to a
// node and turned into a new node.
#pragma once

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace fw {
class Node;
}

namespace atelier {

class NodeReaderProtocol {
public:
    virtual ~NodeReaderProtocol() = default;

    // Writes the kind's options table for one XML object; 0 when nothing was written.
    virtual flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder) = 0;
    // Sets the node's properties from the kind's options table; null options change nothing.
    virtual void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) = 0;
    // The kind's node, autoreleased, with the options applied; null for kinds that are not nodes.
    virtual fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) = 0;
    // Whether the options table, as this kind's table, lies wholly inside the
    // verifier's buffer: layouts come with content updates, so a table is
    // checked before any of its offsets is followed.
    virtual bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const = 0;
};

} // namespace atelier
