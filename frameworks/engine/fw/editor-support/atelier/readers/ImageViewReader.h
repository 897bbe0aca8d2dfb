// The reader of an image view: its texture and nine-slicing, in each form the
// editor writes, on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"

namespace atelier {

class ImageViewReader : public WidgetReader, public ReaderSingleton<ImageViewReader> {
    friend class ReaderSingleton<ImageViewReader>;

public:
    using ReaderSingleton<ImageViewReader>::getInstance;
    using ReaderSingleton<ImageViewReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    ImageViewReader() = default;
};

} // namespace atelier
