/*
 * Reads a list view as a scroll view with three more properties: direction, gravity and the margin
 * between items. The JSON and binary paths run ScrollViewReader first and then set these from
 * numbers, so the list's own values win. The table path works with names instead:
 * buildOptionsFromXml stores the alignment words as text, and applyOptions turns them into a
 * direction and a gravity. It reuses the layout reader's background and size steps, with the
 * list's own settings between them.
 */
#include "editor-support/atelier/readers/ListViewReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/ScrollDirection.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/scrollviews/ListView.h"

namespace atelier {

namespace {

using fw::ui::ListView;

// A gravity the list does not know leaves the list's own.
void setGravity(ListView* list, int value)
{
    if (value >= 0 && value <= 5) {
        list->setGravity(static_cast<ListView::Gravity>(value));
    }
}

struct GravityName {
    const char* name;
    ListView::Gravity gravity;
};

// The gravity of the alignment name the editor stored, "" being the first;
// a name not listed leaves the list's own.
void setGravityNamed(ListView* list, const std::string& name, std::initializer_list<GravityName> names)
{
    for (const GravityName& entry : names) {
        if (is(name.c_str(), entry.name)) {
            list->setGravity(entry.gravity);
            return;
        }
    }
}

} // namespace

void ListViewReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    // The type is checked before the scroll view step, so a widget that is no list is left
    // untouched.
    auto* list = dynamic_cast<ListView*>(widget);
    if (!list) {
        return;
    }
    ScrollViewReader::readPropertiesFromJson(widget, options);
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    // The direction is read as a float and cast to a whole number. A missing direction counts as
    // 2, a missing gravity as 3.
    list->setDirection(scrollDirection(fw::saturatingCast<int>(json->floatMember(options, "direction", 2.0f))));
    setGravity(list, json->intMember(options, "gravity", 3));
    list->setItemsMargin(json->floatMember(options, "itemMargin", 0.0f));
}

void ListViewReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                     stExpAtelierNode* node)
{
    auto* list = binaryTarget<ListView>(widget, loader, node);
    if (!list) {
        return;
    }
    ScrollViewReader::readPropertiesFromAtelierBinary(widget, loader, node);
    // A second pass over the members the scroll view step was just given, picking out only the
    // list's own. There are no fallbacks: a missing member leaves the list's value, whereas the
    // JSON path would set a default.
    stExpAtelierNode* members = node->getChildArray(loader);
    for (int i = 0; i < node->getChildNum(); ++i) {
        const char* key = members[i].getName(loader);
        const char* value = members[i].getValue(loader);
        if (is(key, "direction")) {
            list->setDirection(scrollDirection(textToInt(value)));
        } else if (is(key, "gravity")) {
            setGravity(list, textToInt(value));
        } else if (is(key, "itemMargin")) {
            list->setItemsMargin(textToFloat(value));
        }
    }
}

flatbuffers::Offset<flatbuffers::Table> ListViewReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    using namespace xmlvalue;
    // Leaves the widget options and image reference finished in the builder, ready for the list's
    // table to refer to.
    const XmlLayoutFields f = readXmlLayoutFields(objectData, builder);
    // The words are stored unchecked; one that is not known shows its effect only in applyOptions.
    std::string directionType, horizontalType, verticalType;
    bool bounce = false;
    int itemMargin = 0;
    readXmlOptions(objectData, {{"DirectionType", &directionType},
                                {"HorizontalType", &horizontalType},
                                {"VerticalType", &verticalType},
                                {"IsBounceEnabled", &bounce},
                                {"ItemMargin", &itemMargin}});
    const SizeStruct inner = xmlInnerSize(objectData);
    const auto table = CreateListViewOptionsTableDirect(
        *builder, f.widgetOptions, f.image, f.clip, &f.solid, &f.start, &f.end, f.colorType, f.opacity, &f.vector,
        &f.insets, &f.scale9Size, f.scale9, &inner, 0, bounce, itemMargin, directionType.c_str(),
        horizontalType.c_str(), verticalType.c_str());
    return asOptionsTable(table);
}

void ListViewReader::applyOptions(fw::ui::ListView* list, const ListViewOptionsTable* options)
{
    // The cast holds only while both tables keep the same first twelve fields in the same order:
    // FlatBuffers finds a field by its slot, so a field inserted among them would make the layout
    // steps read wrong values.
    const auto* layoutFields = reinterpret_cast<const LayoutOptionsTable*>(options);
    applyLayoutBackground(list, layoutFields);
    if (const SizeStruct* inner = options->inner_size()) {
        list->setInnerContainerSize(fw::Size(inner->width(), inner->height()));
    }
    list->setBounceEnabled(options->bounce_enabled());
    // The stored direction number is not read: the names decide.
    const std::string directionType = textOf(options->direction_type());
    if (is(directionType.c_str(), "")) {
        list->setDirection(ListView::Direction::HORIZONTAL);
        // The gravity aligns items across the scrolling direction, so a horizontal list reads the
        // vertical alignment and a vertical list the horizontal one.
        setGravityNamed(list, textOf(options->vertical_type()),
                        {{"", ListView::Gravity::TOP},
                         {"Align_Bottom", ListView::Gravity::BOTTOM},
                         {"Align_VerticalCenter", ListView::Gravity::CENTER_VERTICAL}});
    } else if (is(directionType.c_str(), "Vertical")) {
        // Any other direction name matches neither branch, and the list keeps both its direction
        // and its gravity.
        list->setDirection(ListView::Direction::VERTICAL);
        setGravityNamed(list, textOf(options->horizontal_type()),
                        {{"", ListView::Gravity::LEFT},
                         {"Align_Right", ListView::Gravity::RIGHT},
                         {"Align_HorizontalCenter", ListView::Gravity::CENTER_HORIZONTAL}});
    }
    list->setItemsMargin(static_cast<float>(options->item_margin()));
    // Comes last because it applies the common widget options and then the final size of the list.
    applyLayoutSize(list, layoutFields);
}

} // namespace atelier
