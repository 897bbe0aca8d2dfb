// Writes the editor's XML objects as the binary layout's node trees: each
// object's reader (found by class name) writes its options table, and its
// "Children" follow recursively. Readers whose options hold a whole subtree
// (a tab's container) write it through here.
#pragma once

#include <string>

#include "editor-support/atelier/loader/LayoutTables_generated.h"

namespace tinyxml2 {
class XMLElement;
}

namespace atelier {

class LayoutXmlConverter {
public:
    // The node tree of one object of the given editor type ("PanelObjectData"
    // is class "Panel", written by the layout reader). Its children are the
    // elements of its first "Children" element; when it has none, those of
    // `childrenFallback` (a tab's own "Children", which belong to its
    // container). An object whose class has no reader has no options.
    static flatbuffers::Offset<NodeTreeTable>
    buildNodeTreeFromXml(const tinyxml2::XMLElement* objectData, const std::string& objectType,
                         flatbuffers::FlatBufferBuilder* builder,
                         const tinyxml2::XMLElement* childrenFallback = nullptr);
    // The class name of an editor type: what precedes "ObjectData", or the
    // whole type without it.
    static std::string classNameOf(const std::string& objectType);
};

} // namespace atelier
