// The reader of a scroll view: everything of a layout plus the inner size,
// scroll direction, bouncing and the scroll bar. The list view reader builds on it.
#pragma once

#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "ui/scrollviews/ScrollView.h"

namespace atelier {

class ScrollViewReader : public TableReader<ScrollViewReader, LayoutReader, fw::ui::ScrollView, ScrollViewOptionsTable>,
                         public ReaderSingleton<ScrollViewReader> {
    friend class ReaderSingleton<ScrollViewReader>;

public:
    using ReaderSingleton<ScrollViewReader>::getInstance;
    using ReaderSingleton<ScrollViewReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::ScrollView* node, const ScrollViewOptionsTable* options);

protected:
    ScrollViewReader() = default;
};

} // namespace atelier
