// The reader of a text widget: its string, font, size, area, alignment,
// touch scaling and effects, in each form the editor writes, on top of the
// common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/Text.h"

namespace atelier {

class TextReader : public TableReader<TextReader, WidgetReader, fw::ui::Text, TextOptionsTable>,
                   public ReaderSingleton<TextReader> {
    friend class ReaderSingleton<TextReader>;

public:
    using ReaderSingleton<TextReader>::getInstance;
    using ReaderSingleton<TextReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The node options' colour becomes the letters' colour; the node keeps
    // the colour it had.
    void applyOptions(fw::ui::Text* node, const TextOptionsTable* options);

    // The largest font size applied: glyph images grow with the square of it.
    static constexpr float kMaxFontSize = 1024.0f;

private:
    TextReader() = default;
};

} // namespace atelier
