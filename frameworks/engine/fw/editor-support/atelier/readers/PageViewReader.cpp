/*
 * Carries a page view's properties from the editor's XML into its own options table, and from such
 * a table onto a live view. Both ways lean on the layout reader's helpers, so the table must keep
 * the layout table's fields in the same slots.
 */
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
    // FlatBuffers cannot nest tables, so the widget options are already in the builder before this
    // table starts.
    const auto table =
        CreatePageViewOptionsTable(*builder, f.widgetOptions, f.image, f.clip, &f.solid, &f.start, &f.end, f.colorType,
                                   f.opacity, &f.vector, &f.insets, &f.scale9Size, f.scale9);
    return asOptionsTable(table);
}

void PageViewReader::applyOptions(fw::ui::PageView* view, const PageViewOptionsTable* options)
{
    // A page view's table holds exactly a layout's fields.
    const auto* layoutFields = reinterpret_cast<const LayoutOptionsTable*>(options);
    applyLayoutBackground(view, layoutFields);
    applyLayoutSize(view, layoutFields);
}

} // namespace atelier
