// The reader of a check box: its five textures, selected state and display
// state, in each form the editor writes, on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/CheckBox.h"

namespace atelier {

class CheckBoxReader : public TableReader<CheckBoxReader, WidgetReader, fw::ui::CheckBox, CheckBoxOptionsTable>,
                       public ReaderSingleton<CheckBoxReader> {
    friend class ReaderSingleton<CheckBoxReader>;

public:
    using ReaderSingleton<CheckBoxReader>::getInstance;
    using ReaderSingleton<CheckBoxReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::CheckBox* node, const CheckBoxOptionsTable* options);

private:
    CheckBoxReader() = default;
};

} // namespace atelier
