/*
 * Builds the table of one tab from its XML element, with header options from TabHeaderReader and
 * the container's tree from LayoutXmlConverter. One pass over the direct children finds the parts,
 * and the container is converted only afterwards because the tab's Children element may stand
 * behind it. The remaining operations are empty answers to the reader protocol.
 */
#include "editor-support/atelier/readers/TabItemReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TabHeaderReader.h"

namespace atelier {

flatbuffers::Offset<TabItemTable> TabItemReader::buildTabItemFromXml(const tinyxml2::XMLElement* tabItem,
                                                                     flatbuffers::FlatBufferBuilder* builder)
{
    TabHeaderReader* headerReader = TabHeaderReader::getInstance();
    if (!tabItem || !builder || !headerReader) {
        return 0;
    }
    flatbuffers::Offset<flatbuffers::Table> header;
    const tinyxml2::XMLElement* container = nullptr;
    const tinyxml2::XMLElement* children = nullptr;
    // Of repeated elements the last one counts. A header is written to the builder at once, so a
    // tab refused for want of a container leaves that table in the buffer with nothing pointing to
    // it.
    for (const tinyxml2::XMLElement* e = tabItem->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "Header") == 0) {
            header = headerReader->buildOptionsFromXml(e, builder);
        } else if (std::strcmp(e->Name(), "Container") == 0) {
            container = e;
        } else if (std::strcmp(e->Name(), "Children") == 0) {
            children = e;
        }
    }
    if (header.IsNull() || !container) {
        return 0;
    }
    // The tab's own children go into its container; the document is read,
    // never rearranged.
    const auto tree = LayoutXmlConverter::buildNodeTreeFromXml(container, "PanelObjectData", builder, children);
    // The cast changes only the offset's type, not its number.
    return CreateTabItemTable(*builder, flatbuffers::Offset<TabHeaderOptionsTable>(header.o), tree);
}

flatbuffers::Offset<flatbuffers::Table> TabItemReader::buildOptionsFromXml(const tinyxml2::XMLElement*,
                                                                           flatbuffers::FlatBufferBuilder*)
{
    return 0;
}

void TabItemReader::applyBinaryOptions(fw::Node*, const flatbuffers::Table*)
{
}

fw::Node* TabItemReader::createNodeFromBinaryOptions(const flatbuffers::Table*)
{
    return nullptr;
}

bool TabItemReader::verifyBinaryOptions(flatbuffers::Verifier&, const flatbuffers::Table*) const
{
    return false;
}

} // namespace atelier
