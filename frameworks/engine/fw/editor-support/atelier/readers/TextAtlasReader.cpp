/*
 * Reads an atlas text widget from JSON, from the older binary node tree, or from a FlatBuffers
 * table that buildOptionsFromXml has written. Each way ends in one setProperty call that takes
 * text, image, cell size and first character together, so these values are gathered before the
 * widget is touched. The call is made only for a character map of resource type 0. Common widget
 * properties are left to the base reader, and colours in the JSON form are read last.
 */
#include "editor-support/atelier/readers/TextAtlasReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "base/NumberCast.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/widgets/TextBMFont.h"

namespace atelier {

void TextAtlasReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* atlas = readJsonPropertiesAs<fw::ui::TextAtlas>(widget, options);
    if (!atlas) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const rapidjson::Value& map = json->objectMember(options, "charMapFileData");
    // Another resource type skips the text, the cell size and the start character along with the
    // image; the colours below are still read.
    if (json->intMember(map, "resourceType", 0) == 0) {
        // A map without a path still gets its text and cells, but no image.
        const char* path = json->textMember(map, "path", nullptr);
        const std::string image =
            path ? fw::referencedPath("GUIReader", path, GUIReader::getInstance()->getFilePath()) : std::string();
        // Missing members fall back to the text "12345678" and cells of 24 by 32. The XML form has
        // other fallbacks, so the same omission can look different in the two forms.
        atlas->setProperty(json->textMember(options, "stringValue", "12345678"), image,
                           json->intMember(options, "itemWidth", 24), json->intMember(options, "itemHeight", 32),
                           json->textMember(options, "startCharMap", ""));
    }
    readColorPropertiesFromJson(widget, options);
}

void TextAtlasReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                      stExpAtelierNode* node)
{
    auto* atlas = beginBinaryPropertiesAs<fw::ui::TextAtlas>(widget, loader, node, false);
    if (!atlas) {
        return;
    }
    // Members are handled one at a time, so they are collected here and applied after the walk;
    // their order in the file then does not matter.
    std::string string;
    std::string image;
    std::string start;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // Without a "charMapFileData" entry nothing names the map, and nothing is set.
    int resourceType = -1;
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (is(key, "stringValue")) {
            string = value;
        } else if (is(key, "charMapFileData")) {
            stExpAtelierNode* fields = member->getChildArray(loader);
            // The type is the third child, so there must be more than 2 children before index 2 is
            // read. An entry with two children, or with no child array, counts as type 0.
            resourceType = member->getChildNum() > 2 && fields ? textToInt(fields[2].getValue(loader)) : 0;
            image = resourcePathFromAtelierBinary(loader, member, resourceType);
        } else if (is(key, "itemWidth")) {
            cellWidth = textToFloat(value);
        } else if (is(key, "itemHeight")) {
            cellHeight = textToFloat(value);
        } else if (is(key, "startCharMap")) {
            start = value;
        }
    });
    // Still -1 when no map entry was seen, so text and cell sizes that were read are dropped as
    // well. The sizes arrive as floating-point text and are narrowed to whole numbers here.
    if (resourceType == 0) {
        atlas->setProperty(string, image, fw::saturatingCast<int>(cellWidth), fw::saturatingCast<int>(cellHeight),
                           start);
    }
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextAtlasReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            // Starting values for members the XML omits: the ten digits as text, and a cell size
            // of 0 by 0.
            std::string string = "0123456789", start;
            int cellWidth = 0, cellHeight = 0;
            readXmlOptions(objectData, {{"LabelText", &string},
                                        {"CharWidth", &cellWidth},
                                        {"CharHeight", &cellHeight},
                                        {"StartChar", &start}});
            const auto image = xmlFileRef(objectData, "LabelAtlasFileImage_CNB", builder);
            const auto table =
                CreateTextAtlasOptionsTableDirect(*builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o),
                                                  image, string.c_str(), start.c_str(), cellWidth, cellHeight);
            return asOptionsTable(table);
        });
}

void TextAtlasReader::applyOptions(fw::ui::TextAtlas* atlas, const TextAtlasOptionsTable* options)
{
    const ResourceRefTable* image = options->char_map_file();
    const std::string path = fw::referencedFileName("ATLoader", image ? textOf(image->path()) : std::string());
    // Without an image entry the type is 0 and the name is built from an empty path, so the file
    // test alone decides. When it fails, the stored text and cell sizes are not applied either.
    const int type = image ? image->resource_type() : 0;
    if (type == 0 && fw::FileUtils::getInstance()->isFileExist(path)) {
        atlas->setProperty(textOf(options->string_value()), path, options->item_width(), options->item_height(),
                           textOf(options->start_char_map()));
    }
    WidgetReader::applyBinaryOptions(atlas, reinterpret_cast<const flatbuffers::Table*>(options->widget_options()));
    // Comes after the common options so that this setting has the last word over anything they
    // set.
    atlas->ignoreContentAdaptWithSize(true);
}

} // namespace atelier
