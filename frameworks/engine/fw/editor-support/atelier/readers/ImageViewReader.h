// The reader of an image view: its texture and nine-slicing, in each form the
// editor writes, on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/WidgetReader.h"

namespace atelier {

class ImageViewReader : public WidgetReader {
public:
    // The one reader, made on first use; null when the allocation fails.
    static ImageViewReader* getInstance();
    // Registered as "ImageViewReader" by the layout loader when it is made, so a
    // reader the application registered first under that name keeps it.
    static fw::Ref* createInstance();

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
