// The reader of a text field widget: placeholder, text, font, maximum
// length, password mode and touch size, in each form the editor writes, on
// top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/TextField.h"

namespace atelier {

class TextFieldReader : public TableReader<TextFieldReader, WidgetReader, fw::ui::TextField, TextFieldOptionsTable>,
                        public ReaderSingleton<TextFieldReader> {
    friend class ReaderSingleton<TextFieldReader>;

public:
    using ReaderSingleton<TextFieldReader>::getInstance;
    using ReaderSingleton<TextFieldReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Ends with content adaptation off and the stored node size, whatever
    // the custom-size flag says.
    void applyOptions(fw::ui::TextField* node, const TextFieldOptionsTable* options);

private:
    TextFieldReader() = default;
};

} // namespace atelier
