// The reader of a page view: a layout's properties in its own options table;
// the older forms read as a layout's.
#pragma once

#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "ui/scrollviews/PageView.h"

namespace atelier {

class PageViewReader : public TableReader<PageViewReader, LayoutReader, fw::ui::PageView, PageViewOptionsTable>,
                       public ReaderSingleton<PageViewReader> {
    friend class ReaderSingleton<PageViewReader>;

public:
    using ReaderSingleton<PageViewReader>::getInstance;
    using ReaderSingleton<PageViewReader>::createInstance;

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::PageView* node, const PageViewOptionsTable* options);

private:
    PageViewReader() = default;
};

} // namespace atelier
