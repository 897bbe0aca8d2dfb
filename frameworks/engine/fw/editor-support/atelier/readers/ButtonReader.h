// The reader of a button: its three state textures, nine-slicing, title text,
// colour, font and effects, and its display state, in each form the editor
// writes, on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/Button.h"

namespace atelier {

class ButtonReader : public TableReader<ButtonReader, WidgetReader, fw::ui::Button, ButtonOptionsTable>,
                     public ReaderSingleton<ButtonReader> {
    friend class ReaderSingleton<ButtonReader>;

public:
    using ReaderSingleton<ButtonReader>::getInstance;
    using ReaderSingleton<ButtonReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::Button* node, const ButtonOptionsTable* options);

    // The largest title font size applied: glyph images grow with its square.
    static constexpr float kMaxFontSize = 1024.0f;

private:
    ButtonReader() = default;
};

} // namespace atelier
