// The reader of a list view: a scroll view plus the list's direction, gravity,
// item margin and bouncing.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/ScrollViewReader.h"
#include "ui/scrollviews/ListView.h"

namespace atelier {

// Declares the three ways a list view gets its settings: from JSON, from the binary node tree, and
// from a flatbuffer table that buildOptionsFromXml prepares and applyOptions puts on the widget.
// The widget and table types are handed to TableReader as template arguments. The class adds no
// fields, and its private constructor, opened to ReaderSingleton by the friend line, leaves
// creation to that base.
class ListViewReader : public TableReader<ListViewReader, ScrollViewReader, fw::ui::ListView, ListViewOptionsTable>,
                       public ReaderSingleton<ListViewReader> {
    friend class ReaderSingleton<ListViewReader>;

public:
    using ReaderSingleton<ListViewReader>::getInstance;
    using ReaderSingleton<ListViewReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Not an override, unlike the readers above: it takes the concrete ListView and table types.
    void applyOptions(fw::ui::ListView* node, const ListViewOptionsTable* options);

private:
    ListViewReader() = default;
};

} // namespace atelier
