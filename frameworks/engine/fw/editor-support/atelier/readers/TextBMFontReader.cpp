/*
 * Reads a bitmap-font label from JSON, from the older binary node tree, or from a FlatBuffers
 * table that buildOptionsFromXml has written. Font and text are independent here: a font that
 * cannot be used leaves the widget's font in place while the text is still set. Only the table
 * form tests the font file before using it, and only that form can translate the text. Common
 * properties go through the base reader.
 */
#include "editor-support/atelier/readers/TextBMFontReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "2d/text/FontAtlasCache.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/localization/ILocalizationManager.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/widgets/TextBMFont.h"

namespace atelier {

namespace {

// Whether the file makes a glyph atlas; the reference the cache hands out
// for the question is given back at once.
bool makesAtlas(const std::string& fontFile)
{
    fw::FontAtlas* atlas = fw::FontAtlasCache::atlasForFNT(fontFile, fw::Vec2::ZERO);
    if (!atlas) {
        return false;
    }
    fw::FontAtlasCache::giveBackAtlas(atlas);
    return true;
}

} // namespace

void TextBMFontReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* label = readJsonPropertiesAs<fw::ui::TextBMFont>(widget, options);
    if (!label) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const rapidjson::Value& font = json->objectMember(options, "fileNameData");
    // A font entry without a path keeps the font the widget has.
    const char* path = json->textMember(font, "path", nullptr);
    // An empty name stands for both reasons to keep the present font: no path, or a resource type
    // other than 0.
    const std::string fntFile = path && json->intMember(font, "resourceType", 0) == 0
                                    ? fw::referencedPath("GUIReader", path, GUIReader::getInstance()->getFilePath())
                                    : std::string();
    if (!fntFile.empty()) {
        label->setFntFile(fntFile);
    }
    // Set even when the member is missing, so a label without "text" shows "Text Label" rather
    // than keeping its string.
    label->setString(json->textMember(options, "text", "Text Label"));
    readColorPropertiesFromJson(widget, options);
}

void TextBMFontReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                       stExpAtelierNode* node)
{
    auto* label = beginBinaryPropertiesAs<fw::ui::TextBMFont>(widget, loader, node, false);
    if (!label) {
        return;
    }
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (is(key, "fileNameData")) {
            stExpAtelierNode* fields = member->getChildArray(loader);
            // Index 2 holds the type and is read only when there are more than 2 children; a
            // shorter entry counts as type 0. Any other type leaves the font alone.
            const int type = member->getChildNum() > 2 && fields ? textToInt(fields[2].getValue(loader)) : 0;
            if (type == 0) {
                label->setFntFile(resourcePathFromAtelierBinary(loader, member, type));
            }
        } else if (is(key, "text")) {
            // Runs only when the member is in the file, so unlike the JSON form a missing text
            // leaves the label's string unchanged.
            label->setString(value);
        }
    });
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextBMFontReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            std::string text = "Fnt Text Label";
            bool localized = false;
            // The text is stored untranslated beside its flag; the lookup happens in applyOptions,
            // so the buffer is not tied to one language.
            readXmlOptions(objectData, {{"LabelText", &text}, {"IsLocalized", &localized}});
            const auto font = xmlFileRef(objectData, "LabelBMFontFile_CNB", builder);
            const auto table = CreateTextBMFontOptionsTableDirect(
                *builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), font, text.c_str(), localized);
            return asOptionsTable(table);
        });
}

void TextBMFontReader::applyOptions(fw::ui::TextBMFont* label, const TextBMFontOptionsTable* options)
{
    const ResourceRefTable* font = options->file_name_data();
    const std::string path = fw::referencedFileName("ATLoader", font ? textOf(font->path()) : std::string());
    const int type = font ? font->resource_type() : 0;
    // The tests run from left to right, so the atlas cache is asked only about a file that exists.
    // A file that exists but yields no atlas is refused by the last test, before the label sees
    // it.
    if (type == 0 && fw::FileUtils::getInstance()->isFileExist(path) && makesAtlas(path)) {
        label->setFntFile(path);
    }
    const std::string text = textOf(options->text());
    // For a localized label the stored text is the key handed to the localization manager;
    // otherwise it is shown as it stands.
    label->setString(options->is_localized() ? currentLocalizationManager()->localizedText(text) : text);
    WidgetReader::applyBinaryOptions(label, reinterpret_cast<const flatbuffers::Table*>(options->widget_options()));
    // Set last so that the common options applied just above cannot override it.
    label->ignoreContentAdaptWithSize(true);
}

} // namespace atelier
