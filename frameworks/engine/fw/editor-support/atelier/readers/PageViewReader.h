// The reader of a page view: a layout's properties in its own options table;
// the older forms read as a layout's.
#pragma once

#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class PageViewReader : public LayoutReader, public ReaderSingleton<PageViewReader> {
    friend class ReaderSingleton<PageViewReader>;

public:
    using ReaderSingleton<PageViewReader>::getInstance;
    using ReaderSingleton<PageViewReader>::createInstance;

    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
    PageViewReader() = default;
};

} // namespace atelier
