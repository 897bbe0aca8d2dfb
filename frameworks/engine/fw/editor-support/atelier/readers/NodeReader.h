// The reader of a plain node, and of the properties every node kind shares:
// every other node reader calls it for its options' field 0.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

// The values of a node's layout-component table, before it is written.
struct LayoutComponentOptionValues {
    bool positionXPercentEnabled = false;
    bool positionYPercentEnabled = false;
    float positionXPercent = 0.0f;
    float positionYPercent = 0.0f;
    bool percentWidthEnabled = false;
    bool percentHeightEnabled = false;
    float percentWidth = 0.0f;
    float percentHeight = 0.0f;
    bool stretchWidthEnabled = false;
    bool stretchHeightEnabled = false;
    std::string horizontalEdge;
    std::string verticalEdge;
    float leftMargin = 0.0f;
    float rightMargin = 0.0f;
    float topMargin = 0.0f;
    float bottomMargin = 0.0f;
};

// The values of a node's common options table, before it is written; the
// defaults are those of an XML object that names nothing.
struct NodeOptionValues {
    std::string name;
    int32_t actionTag = 0;
    PointStruct rotationSkew{0.0f, 0.0f};
    int32_t zOrder = 0;
    bool visible = true;
    uint8_t alpha = 255;
    int32_t tag = 0;
    PointStruct position{0.0f, 0.0f};
    PointStruct scale{1.0f, 1.0f};
    PointStruct anchorPoint{0.0f, 0.0f};
    ColorStruct color{255, 255, 255, 255};
    PointStruct size{0.0f, 0.0f};
    bool flipX = false;
    bool flipY = false;
    bool ignoreSize = false;
    bool touchEnabled = false;
    std::string frameEvent;
    std::string customProperty;
    // Written only when `withCallback` is set (widgets).
    bool withCallback = false;
    std::string callBackType;
    std::string callBackName;
};

// The structs of a node options table; the writers always store them, and
// one a table lacks reads as the XML default.
struct NodeOptionStructs {
    explicit NodeOptionStructs(const NodeOptionsTable& options);

    PointStruct position;
    PointStruct scale;
    PointStruct skew;
    PointStruct anchor;
    PointStruct size;
    ColorStruct color;
};

class NodeReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<NodeReader> {
    friend class ReaderSingleton<NodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The XML object's common options, as the editor writes them.
    static void readXml(const tinyxml2::XMLElement* objectData, NodeOptionValues* node,
                        LayoutComponentOptionValues* layout);
    // The layout-component table (its edge strings first), then the node's
    // strings and table; the node table's offset.
    static flatbuffers::Offset<NodeOptionsTable> writeNodeOptions(flatbuffers::FlatBufferBuilder* builder,
                                                                  const NodeOptionValues& node,
                                                                  const LayoutComponentOptionValues& layout);
    static flatbuffers::Offset<LayoutComponentOptionsTable>
    writeLayoutComponentOptions(flatbuffers::FlatBufferBuilder* builder, const LayoutComponentOptionValues& layout);
    // Nothing without the table; otherwise the node's layout component, made
    // when it has none, takes every setting.
    // A fresh extension-data component with the options' custom property and
    // action tag, in place of any the node had.
    static void applyExtensionData(fw::Node* node, const NodeOptionsTable* options);
    static void applyLayoutComponentOptions(fw::Node* node, const LayoutComponentOptionsTable* options);
    // The common node options, applied by this reader's instance (nothing
    // while it cannot be made).
    static void applyCommonOptions(fw::Node* node, const NodeOptionsTable* options);
    // A node options table read as this reader reads it.
    static bool verifyNodeOptions(flatbuffers::Verifier& verifier, const NodeOptionsTable* options);
};

} // namespace atelier
