// The reader of a slider: bar, ball and progress textures, percent and display
// state (and the bar length in the older forms), on top of the widget ones.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/Slider.h"

namespace atelier {

class SliderReader : public TableReader<SliderReader, WidgetReader, fw::ui::Slider, SliderOptionsTable>,
                     public ReaderSingleton<SliderReader> {
    friend class ReaderSingleton<SliderReader>;

public:
    using ReaderSingleton<SliderReader>::getInstance;
    using ReaderSingleton<SliderReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::Slider* node, const SliderOptionsTable* options);

private:
    SliderReader() = default;
};

} // namespace atelier
