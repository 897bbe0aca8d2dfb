// The reader of a text widget: its string, font, size, area, alignment,
// touch scaling and effects, in each form the editor writes, on top of the
// common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"

namespace atelier {

class TextReader : public WidgetReader, public ReaderSingleton<TextReader> {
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
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The largest font size applied: glyph images grow with the square of it.
    static constexpr float kMaxFontSize = 1024.0f;

private:
    TextReader() = default;
};

} // namespace atelier
