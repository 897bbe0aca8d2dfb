// The reader of an atlas text widget: a string drawn from a character-map
// image of fixed-size cells, in each form the editor writes, on top of the
// common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/TextBMFont.h"

namespace atelier {

class TextAtlasReader : public TableReader<TextAtlasReader, WidgetReader, fw::ui::TextAtlas, TextAtlasOptionsTable>,
                        public ReaderSingleton<TextAtlasReader> {
    friend class ReaderSingleton<TextAtlasReader>;

public:
    using ReaderSingleton<TextAtlasReader>::getInstance;
    using ReaderSingleton<TextAtlasReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // A character map that is missing leaves the widget's glyphs as they are.
    void applyOptions(fw::ui::TextAtlas* node, const TextAtlasOptionsTable* options);

private:
    TextAtlasReader() = default;
};

} // namespace atelier
