/*
 * Carries a tab header from the editor's XML into a FlatBuffers table, and from such a table into
 * a live fw::ui::TabHeader. Writing goes through buildOptionsFromXml, which puts the header's own
 * fields around the common widget options obtained through WidgetReader. Loading goes through
 * createNodeFromBinaryOptions, which makes the widget, applies the header's fields and then hands
 * the nested common options to WidgetReader. Both sides must agree on the table type, since the
 * loader casts the untyped table back to it.
 */
#include "editor-support/atelier/readers/TabHeaderReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/WidgetReader.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/widgets/TabControl.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> TabHeaderReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        WidgetReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            int fontSize = 12;
            std::string title;
            readXmlOptions(objectData, {{"FontSize", &fontSize}, {"TitleText", &title}});
            ColorStruct color(255, 255, 255, 255);
            // A repeated TextColor refines the one before it: a channel without an attribute keeps
            // the value reached so far, starting from white. An element with only R="10" followed
            // by one with only G="20" gives red 10, green 20, blue 255. Alpha is written as 255
            // whatever the XML holds.
            for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("TextColor"); e;
                 e = e->NextSiblingElement("TextColor")) {
                const char* r = e->Attribute("R");
                const char* g = e->Attribute("G");
                const char* b = e->Attribute("B");
                color = ColorStruct(255, r ? xmlvalue::byte(r) : color.r(), g ? xmlvalue::byte(g) : color.g(),
                                    b ? xmlvalue::byte(b) : color.b());
            }
            // The position in this list decides where a reference goes: refs[0] is the font, and
            // refs[4] and refs[5] become the cross pictures. Moving a name means changing the add_
            // calls and the i != 0 test, which singles out the font.
            const char* const names[] = {"FontResource",        "NormalBackFileData", "PressedBackFileData",
                                         "DisableBackFileData", "NodeNormalFileData", "NodeDisableFileData"};
            const tinyxml2::XMLElement* files[6];
            xmlChildren(objectData, names, files);
            flatbuffers::Offset<ResourceRefTable> refs[6];
            for (int i = 0; i < 6; ++i) {
                refs[i] = xmlResource(files[i], builder, i != 0);
            }
            // FlatBuffers cannot build a string or table inside an open table, so the title and
            // the references are finished before the table builder starts. The colour is a struct
            // stored inline and can be added from its address.
            const auto text = builder->CreateString(title);
            TabHeaderOptionsTableBuilder table(*builder);
            table.add_node_options(flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o));
            table.add_font_res(refs[0]);
            table.add_font_size(fontSize);
            table.add_title_text(text);
            table.add_text_color(&color);
            table.add_normal_back_file(refs[1]);
            table.add_pressed_back_file(refs[2]);
            table.add_disable_back_file(refs[3]);
            table.add_cross_normal_file(refs[4]);
            table.add_cross_disable_file(refs[5]);
            return table.Finish().o;
        });
}

// Needs a non-null table. The font size is a plain number and is set without a presence test;
// text, colour and font are pointers, null when the table lacks them.
void TabHeaderReader::applyOptions(fw::ui::TabHeader* header, const TabHeaderOptionsTable* options)
{
    using fw::ui::TextureSource;
    header->setTitleFontSize(static_cast<float>(options->font_size()));
    if (options->title_text()) {
        header->setTitleText(options->title_text()->str());
    }
    if (const ColorStruct* c = options->text_color()) {
        header->setTitleColor(fw::Color4B(c->r(), c->g(), c->b(), c->a()));
    }
    if (const ResourceRefTable* font = options->font_res()) {
        const std::string path = fw::referencedFileName("ATLoader", font->path() ? font->path()->str() : std::string());
        if (!path.empty() && fw::FileUtils::getInstance()->isFileExist(path)) {
            header->setTitleFontName(path);
        }
    }
    loadBinaryTexture(options->normal_back_file(), false,
                      [header](const std::string& p, TextureSource s) { header->loadTextureBackGround(p, s); });
    loadBinaryTexture(options->pressed_back_file(), false,
                      [header](const std::string& p, TextureSource s) { header->loadTextureBackGroundSelected(p, s); });
    loadBinaryTexture(options->cross_normal_file(), false,
                      [header](const std::string& p, TextureSource s) { header->loadTextureFrontCross(p, s); });
    loadBinaryTexture(options->disable_back_file(), false,
                      [header](const std::string& p, TextureSource s) { header->loadTextureBackGroundDisabled(p, s); });
    loadBinaryTexture(options->cross_disable_file(), false,
                      [header](const std::string& p, TextureSource s) { header->loadTextureFrontCrossDisabled(p, s); });
}

fw::Node* TabHeaderReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    fw::ui::TabHeader* header = fw::ui::TabHeader::create();
    if (!header) {
        return nullptr;
    }
    applyBinaryOptions(header, table);
    const auto* options = reinterpret_cast<const TabHeaderOptionsTable*>(table);
    WidgetReader* widgetReader = WidgetReader::getInstance();
    // The common options are nested in the header's table, so a null table has none to give. They
    // follow the header's own fields, so a property set by both ends with the common value.
    if (options && widgetReader) {
        widgetReader->applyBinaryOptions(header, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
    }
    return header;
}

} // namespace atelier
