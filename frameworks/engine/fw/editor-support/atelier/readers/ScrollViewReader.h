// The reader of a scroll view: everything of a layout plus the inner size,
// scroll direction, bouncing and the scroll bar. The list view reader builds on it.
#pragma once

#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ScrollViewReader : public LayoutReader, public ReaderSingleton<ScrollViewReader> {
    friend class ReaderSingleton<ScrollViewReader>;

public:
    using ReaderSingleton<ScrollViewReader>::getInstance;
    using ReaderSingleton<ScrollViewReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ScrollViewReader() = default;
};

} // namespace atelier
