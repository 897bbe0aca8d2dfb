/*
 * Converts a tab control's XML into an options table, and builds the control with its tabs from
 * that table. Each tab is split between two helpers: TabHeaderReader makes the header, and
 * ATLoader builds the container's node tree. Header settings are applied before the tabs are
 * inserted, the selection follows once the tabs exist, and the common widget options come last.
 * Verification covers the table first and then walks into the container trees.
 */
#include "editor-support/atelier/readers/TabControlReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <vector>

#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TabHeaderReader.h"
#include "editor-support/atelier/readers/TabItemReader.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/Layout.h"
#include "ui/widgets/TabControl.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> TabControlReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    // Asked for before anything is written, so without an item reader the builder stays untouched
    // and the caller gets a null offset.
    TabItemReader* itemReader = TabItemReader::getInstance();
    if (!itemReader) {
        return 0;
    }
    return buildOverBaseXmlOptions(
        WidgetReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            int place = 0, width = 50, height = 20, selected = 0;
            float zoom = 0.0f;
            bool ignoreTextureSize = true;
            // The order of the words matters, because applyOptions casts the stored number to the
            // control's dock: TOP is 0, LEFT 1, BOTTOM 2 and RIGHT 3.
            const XmlChoice placeWords{&place, {"TOP", "LEFT", "BOTTOM", "RIGHT"}};
            readXmlOptions(objectData, {{"HeaderPlace", &placeWords},
                                        {"HeaderWidth", &width},
                                        {"HeaderHeight", &height},
                                        {"SelectedTabZoom", &zoom},
                                        {"SelectedTabIndex", &selected},
                                        {"IgnoreHeaderTextureSize", &ignoreTextureSize}});
            // The tabs are written to the builder while the list is walked, before the control's
            // table is started, because FlatBuffers tables cannot be built inside one another.
            std::vector<flatbuffers::Offset<TabItemTable>> items;
            if (const tinyxml2::XMLElement* list = objectData->FirstChildElement("Children")) {
                for (const tinyxml2::XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
                    const char* type = e->Attribute("ctype");
                    if (!type) {
                        continue;
                    }
                    // The editor lists the tabs first; whatever follows is not a tab.
                    if (!is(type, "TabItemObjectData")) {
                        break;
                    }
                    const auto item = itemReader->buildTabItemFromXml(e, builder);
                    if (!item.IsNull()) {
                        items.push_back(item);
                    }
                }
            }
            // The list is passed by address and so is not null: an element without tabs is stored
            // with an empty tab vector.
            return CreateTabControlOptionsTableDirect(*builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o),
                                                      place, width, height, zoom, selected, ignoreTextureSize, &items)
                .o;
        });
}

void TabControlReader::applyOptions(fw::ui::TabControl* control, const TabControlOptionsTable* options)
{
    using fw::ui::TabControl;
    control->ignoreHeadersTextureSize(options->ignore_header_texture_size());
    // A place the control does not know keeps the one it has.
    const int place = options->header_place();
    if (place >= 0 && place <= 3) {
        control->setHeaderDockPlace(static_cast<TabControl::Dock>(place));
    }
    control->setHeaderWidth(static_cast<float>(options->header_width()));
    control->setHeaderHeight(static_cast<float>(options->header_height()));
    control->setHeaderSelectedZoom(options->selected_tab_zoom());
    TabHeaderReader* headerReader = TabHeaderReader::getInstance();
    fw::ATLoader* loader = fw::ATLoader::getInstance();
    // Without tabs, a header reader or a loader, no tab is added, but the header settings above
    // and the selection below still apply.
    if (options->tab_items() && headerReader && loader) {
        for (const TabItemTable* item : *options->tab_items()) {
            if (!item || !item->header() || !item->container()) {
                continue;
            }
            auto* header = dynamic_cast<fw::ui::TabHeader*>(
                headerReader->createNodeFromBinaryOptions(reinterpret_cast<const flatbuffers::Table*>(item->header())));
            // The casts give null for a node of the wrong type as well as for one that could not
            // be built, so the check below covers both cases.
            auto* container = dynamic_cast<fw::ui::Layout*>(loader->buildNodeFromTree(item->container()));
            // A tab needs both: one without is left out, the others keep their order.
            if (header && container) {
                // Inserting at the current count appends. If the second of three tabs is left out,
                // the third lands at index 1, with no gap.
                control->insertTab(control->getTabCount(), header, container);
            }
        }
    }
    // The selection waits until the tabs are in, since its index refers to the tabs of the
    // control.
    control->setSelectTab(options->selected_tab_index());
}

fw::Node* TabControlReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    fw::ui::TabControl* control = fw::ui::TabControl::create();
    if (!control) {
        return nullptr;
    }
    applyBinaryOptions(control, table);
    const auto* options = reinterpret_cast<const TabControlOptionsTable*>(table);
    WidgetReader* widgetReader = WidgetReader::getInstance();
    // The tab control's table holds its widget options as a nested table, which is handed to the
    // widget reader separately after the tabs are built.
    if (options && widgetReader) {
        widgetReader->applyBinaryOptions(control, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
    }
    return control;
}

bool TabControlReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* table) const
{
    const auto* options = reinterpret_cast<const TabControlOptionsTable*>(table);
    // This must come first: the tab items below are reached through offsets inside the table,
    // which may be followed only after they are checked.
    if (!options || !options->Verify(verifier)) {
        return false;
    }
    for (const TabItemTable* item : *options->tab_items()) {
        // A tab without a container passes, as applyOptions skips it. One container tree that
        // fails rejects the whole control.
        if (item->container() && !fw::ATLoader::verifyNodeTree(verifier, item->container())) {
            return false;
        }
    }
    return true;
}

} // namespace atelier
