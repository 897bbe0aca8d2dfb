// The reader of a layout widget: background colour or gradient, background
// image (possibly nine-sliced), clipping and layout type, in each form the
// editor writes, on top of the common widget properties.
#pragma once

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "ui/Layout.h"

namespace fw::ui {
class Layout;
}

namespace atelier {

class LayoutReader : public TableReader<LayoutReader, WidgetReader, fw::ui::Layout, LayoutOptionsTable>,
                     public ReaderSingleton<LayoutReader> {
    friend class ReaderSingleton<LayoutReader>;

public:
    using ReaderSingleton<LayoutReader>::getInstance;
    using ReaderSingleton<LayoutReader>::createInstance;

    void readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options) override;
    void readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                         stExpAtelierNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptions(fw::ui::Layout* node, const LayoutOptionsTable* options);

protected:
    LayoutReader() = default;

    // The values of the fields a layout's table shares with the scroll,
    // list and page view tables (fields 0 to 11), read from editor XML; the
    // widget options and the background image are already in the builder.
    struct XmlLayoutFields {
        flatbuffers::Offset<NodeOptionsTable> widgetOptions;
        flatbuffers::Offset<ResourceRefTable> image;
        bool clip = false;
        bool scale9 = false;
        int colorType = 0;
        uint8_t opacity = 255;
        ColorStruct solid{255, 0, 0, 0};
        ColorStruct start{255, 0, 0, 0};
        ColorStruct end{255, 0, 0, 0};
        ColorVectorStruct vector{0.0f, -0.5f};
        CapInsetsStruct insets{0, 0, 0, 0};
        SizeStruct scale9Size{0, 0};
    };
    XmlLayoutFields readXmlLayoutFields(const tinyxml2::XMLElement* objectData,
                                        flatbuffers::FlatBufferBuilder* builder);
    // Those fields applied to a layout: clipping, colours, background image,
    // then the node colour and opacity. The tables share their first twelve
    // fields, so one view of them serves all four.
    void applyLayoutBackground(fw::ui::Layout* layout, const LayoutOptionsTable* options);
    // The common widget options, then the nine-slice or the node size.
    void applyLayoutSize(fw::ui::Layout* layout, const LayoutOptionsTable* options);
};

} // namespace atelier
