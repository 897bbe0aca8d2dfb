// The reader of a slider: bar, ball and progress textures, percent and display
// state (and the bar length in the older forms), on top of the widget ones.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"

namespace atelier {

class SliderReader : public WidgetReader, public ReaderSingleton<SliderReader> {
    friend class ReaderSingleton<SliderReader>;

public:
    using ReaderSingleton<SliderReader>::getInstance;
    using ReaderSingleton<SliderReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    SliderReader() = default;
};

} // namespace atelier
