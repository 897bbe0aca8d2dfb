// The reader of a tab control: where its headers sit and how large they are,
// the selected tab's zoom and index, and its tabs, each a header and a
// container panel with its children.
#pragma once

#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "ui/widgets/TabControl.h"

namespace atelier {

class TabControlReader
    : public TableReader<TabControlReader, RefNodeReader, fw::ui::TabControl, TabControlOptionsTable>,
      public ReaderSingleton<TabControlReader> {
    friend class ReaderSingleton<TabControlReader>;

public:
    // Tabs are the "TabItemObjectData" elements of the first "Children"
    // element, up to the first element of another type; elements without a
    // type are skipped.
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The header settings, then every tab whose header and container panel
    // can be built (the others are left out), then the selection.
    void applyOptions(fw::ui::TabControl* control, const TabControlOptionsTable* options);
    // A new control with its tabs, then the common widget options.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    // The table, and every tab container's tree as the loader checks a tree.
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
};

} // namespace atelier
