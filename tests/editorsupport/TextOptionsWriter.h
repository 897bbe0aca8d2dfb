// Writes a text widget's options table, as the editor's writer stores it, for
// the tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor-support/atelier/readers/NodeReader.h"

namespace fw::test {

// A text options table as the editor's writer stores it.
struct TextOptions {
    atelier::NodeOptionValues node;
    std::string text = "Hello";
    std::string fontName;
    std::string fontPath;
    int fontSize = 24;
    int areaWidth = 0;
    int areaHeight = 0;
    bool customSize = false;
    bool outline = false;
    bool outlineSizeWritten = true;
    int outlineSize = 3;
    bool localized = false;
    bool withText = true;

    std::vector<uint8_t> write() const
    {
        flatbuffers::FlatBufferBuilder b;
        auto nodeOptions = atelier::NodeReader::writeNodeOptions(&b, node, {});
        auto font = atelier::CreateResourceRefTableDirect(b, fontPath.c_str(), "", 0);
        auto name = b.CreateString(fontName);
        auto string = withText ? b.CreateString(text) : flatbuffers::Offset<flatbuffers::String>();
        atelier::ColorStruct black(255, 0, 0, 0);
        atelier::TextOptionsTableBuilder t(b);
        t.add_widget_options(nodeOptions);
        t.add_font_resource(font);
        t.add_font_name(name);
        t.add_font_size(fontSize);
        t.add_text(string);
        t.add_area_width(areaWidth);
        t.add_area_height(areaHeight);
        t.add_is_custom_size(customSize);
        t.add_outline_enabled(outline);
        t.add_outline_color(&black);
        if (outlineSizeWritten) {
            t.add_outline_size(outlineSize);
        }
        t.add_shadow_color(&black);
        t.add_is_localized(localized);
        // The generated Finish refuses a table without its required members;
        // a file from outside may still lack them.
        b.Finish(withText ? t.Finish() : flatbuffers::Offset<atelier::TextOptionsTable>(t.fbb_.EndTable(t.start_)));
        return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    }
};

} // namespace fw::test
