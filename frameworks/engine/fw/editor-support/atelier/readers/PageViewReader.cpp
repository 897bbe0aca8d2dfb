#include "editor-support/atelier/readers/PageViewReader.h"

#include <new>

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "ui/scrollviews/PageView.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> PageViewReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    const XmlLayoutFields f = readXmlLayoutFields(objectData, builder);
    const auto table =
        CreatePageViewOptionsTable(*builder, f.widgetOptions, f.image, f.clip, &f.solid, &f.start, &f.end, f.colorType,
                                   f.opacity, &f.vector, &f.insets, &f.scale9Size, f.scale9);
    return asOptionsTable(table);
}

bool PageViewReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyOptionsTable<PageViewOptionsTable>(verifier, options);
}

void PageViewReader::applyBinaryOptions(fw::Node* node, const flatbuffers::Table* table)
{
    auto* view = dynamic_cast<fw::ui::PageView*>(node);
    if (!view || !table) {
        return;
    }
    // A page view's table holds exactly a layout's fields.
    const auto* layoutFields = reinterpret_cast<const LayoutOptionsTable*>(table);
    applyLayoutBackground(view, layoutFields);
    applyLayoutSize(view, layoutFields);
}

fw::Node* PageViewReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    return createNodeWithOptions<fw::ui::PageView>(this, options);
}

} // namespace atelier
