// The reader of one tab's header: its title (text, size, colour, font) and
// its five pictures. Reached through the tab control's readers only.
#pragma once

#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "ui/widgets/TabControl.h"

namespace atelier {

class TabHeaderReader : public TableReader<TabHeaderReader, RefNodeReader, fw::ui::TabHeader, TabHeaderOptionsTable>,
                        public ReaderSingleton<TabHeaderReader> {
    friend class ReaderSingleton<TabHeaderReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The title, then the font when its file exists, then each picture that
    // can be found; members a table lacks are left as they are.
    void applyOptions(fw::ui::TabHeader* header, const TabHeaderOptionsTable* options);
    // A new header with the options applied, then the common widget options.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
