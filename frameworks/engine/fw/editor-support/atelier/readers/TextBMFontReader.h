// The reader of a bitmap-font text widget: a string drawn with a ".fnt"
// font, in each form the editor writes, on top of the common widget
// properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/TextBMFont.h"

namespace atelier {

class TextBMFontReader : public TableReader<TextBMFontReader, WidgetReader, fw::ui::TextBMFont, TextBMFontOptionsTable>,
                         public ReaderSingleton<TextBMFontReader> {
    friend class ReaderSingleton<TextBMFontReader>;

public:
    using ReaderSingleton<TextBMFontReader>::getInstance;
    using ReaderSingleton<TextBMFontReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // A font file that is missing or unusable leaves the font as it is.
    void applyOptions(fw::ui::TextBMFont* node, const TextBMFontOptionsTable* options);

private:
    TextBMFontReader() = default;
};

} // namespace atelier
