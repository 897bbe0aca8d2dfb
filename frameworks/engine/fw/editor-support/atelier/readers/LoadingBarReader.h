// The reader of a loading bar: its texture, fill direction and percent (and
// nine-slicing in the older forms), on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/LoadingBar.h"

namespace atelier {

class LoadingBarReader : public TableReader<LoadingBarReader, WidgetReader, fw::ui::LoadingBar, LoadingBarOptionsTable>,
                         public ReaderSingleton<LoadingBarReader> {
    friend class ReaderSingleton<LoadingBarReader>;

public:
    using ReaderSingleton<LoadingBarReader>::getInstance;
    using ReaderSingleton<LoadingBarReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::LoadingBar* node, const LoadingBarOptionsTable* options);

private:
    LoadingBarReader() = default;
};

} // namespace atelier
