// The reader of an image view: its texture and nine-slicing, in each form the
// editor writes, on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/widgets/ImageView.h"

namespace atelier {

class ImageViewReader : public TableReader<ImageViewReader, WidgetReader, fw::ui::ImageView, ImageViewOptionsTable>,
                        public ReaderSingleton<ImageViewReader> {
    friend class ReaderSingleton<ImageViewReader>;

public:
    using ReaderSingleton<ImageViewReader>::getInstance;
    using ReaderSingleton<ImageViewReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::ImageView* node, const ImageViewOptionsTable* options);

private:
    ImageViewReader() = default;
};

} // namespace atelier
