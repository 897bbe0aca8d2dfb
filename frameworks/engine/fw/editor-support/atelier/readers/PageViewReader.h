// The reader of a page view: a layout's properties in its own options table;
// the older forms read as a layout's.
#pragma once

#include "editor-support/atelier/readers/LayoutReader.h"

namespace atelier {

class PageViewReader : public LayoutReader {
public:
    // The one reader, made on first use; null when the allocation fails.
    static PageViewReader* getInstance();
    // Registered as "PageViewReader" by the layout loader when it is made, so a
    // reader the application registered first under that name keeps it.
    static fw::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    PageViewReader() = default;
};

} // namespace atelier
