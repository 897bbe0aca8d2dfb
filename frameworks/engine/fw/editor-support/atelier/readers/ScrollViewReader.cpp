/*
 * Reads a scroll view from four sources: JSON, the older binary node tree, the editor's XML and
 * the options table. Each form handles the layout's properties through the layout reader's code
 * and adds the inner container size, direction and bounce; the XML and table forms also carry the
 * scroll bar settings. Directions are range-checked when they are applied to a view, not when the
 * XML is written to a table.
 */
#include "editor-support/atelier/readers/ScrollViewReader.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <new>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/ScrollDirection.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/scrollviews/ScrollView.h"

namespace atelier {

namespace {

using fw::ui::ScrollView;

} // namespace

void ScrollViewReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* view = dynamic_cast<ScrollView*>(widget);
    if (!view) {
        return;
    }
    LayoutReader::readPropertiesFromJson(widget, options);
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    view->setInnerContainerSize(
        fw::Size(json->floatMember(options, "innerWidth", 200.0f), json->floatMember(options, "innerHeight", 200.0f)));
    // A missing direction counts as 1. Values outside 0 to 3 become NONE, so 7 scrolls neither
    // way.
    view->setDirection(scrollDirection(fw::saturatingCast<int>(json->floatMember(options, "direction", 1.0f))));
    view->setBounceEnabled(json->boolMember(options, "bounceEnable", false));
    readColorPropertiesFromJson(widget, options);
}

void ScrollViewReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                       stExpAtelierNode* node)
{
    auto* view = binaryTarget<ScrollView>(widget, loader, node);
    if (!view) {
        return;
    }
    LayoutReader::readPropertiesFromAtelierBinary(widget, loader, node);
    // Width and height come as separate members in whatever order the file has them, so they are
    // collected here and set together after the loop. A side the file lacks keeps the value of a
    // default-made Size, not the 200 of the JSON form.
    fw::Size inner;
    stExpAtelierNode* members = node->getChildArray(loader);
    for (int i = 0; i < node->getChildNum(); ++i) {
        const char* key = members[i].getName(loader);
        const char* value = members[i].getValue(loader);
        if (is(key, "innerWidth")) {
            inner.width = textToFloat(value);
        } else if (is(key, "innerHeight")) {
            inner.height = textToFloat(value);
        } else if (is(key, "direction")) {
            view->setDirection(scrollDirection(textToInt(value)));
        } else if (is(key, "bounceEnable")) {
            view->setBounceEnabled(textToBool(value));
        }
    }
    view->setInnerContainerSize(inner);
}

flatbuffers::Offset<flatbuffers::Table> ScrollViewReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    using namespace xmlvalue;
    const XmlLayoutFields f = readXmlLayoutFields(objectData, builder);
    // Stays 0 when the attribute is absent or its word is not in the list.
    int direction = 0;
    bool bounce = false, barEnabled = true, barAutoHide = true;
    float barAutoHideTime = 0.2f;
    // Words count from 1, so "Vertical_Horizontal" stores 3. The option holds only the choice's
    // address, so the choice must be a named local that outlives the read.
    const XmlChoice directionWords{&direction, {"Vertical", "Horizontal", "Vertical_Horizontal"}, 1};
    readXmlOptions(objectData, {{"ScrollDirectionType", &directionWords},
                                {"IsBounceEnabled", &bounce},
                                {"BarEnabled", &barEnabled},
                                {"BarAutoHide", &barAutoHide},
                                {"BarAutoHideTime", &barAutoHideTime}});
    const SizeStruct inner = xmlInnerSize(objectData);
    const auto table = CreateScrollViewOptionsTable(
        *builder, f.widgetOptions, f.image, f.clip, &f.solid, &f.start, &f.end, f.colorType, f.opacity, &f.vector,
        &f.insets, &f.scale9Size, f.scale9, &inner, direction, bounce, barEnabled, barAutoHide, barAutoHideTime);
    return asOptionsTable(table);
}

void ScrollViewReader::applyOptions(fw::ui::ScrollView* view, const ScrollViewOptionsTable* options)
{
    // The scroll view's table starts with the layout's fields in the same order, and FlatBuffers
    // finds a field by its slot, so the layout helpers can read this table and never look at the
    // slots after their own.
    const auto* layoutFields = reinterpret_cast<const LayoutOptionsTable*>(options);
    applyLayoutBackground(view, layoutFields);
    // Always written; a table of other origin without it keeps the view's.
    if (const SizeStruct* inner = options->inner_size()) {
        view->setInnerContainerSize(fw::Size(inner->width(), inner->height()));
    }
    view->setDirection(scrollDirection(options->direction()));
    view->setBounceEnabled(options->bounce_enabled());
    view->setScrollBarEnabled(options->scroll_bar_enabled());
    // The auto-hide values are used only with the bar enabled; otherwise those in the table are
    // ignored.
    if (options->scroll_bar_enabled()) {
        view->setScrollBarAutoHideEnabled(options->scroll_bar_auto_hide_enabled());
        view->setScrollBarAutoHideTime(options->scroll_bar_auto_hide_time());
    }
    applyLayoutSize(view, layoutFields);
}

} // namespace atelier
