/*
 * Reads a text field from JSON, from the older binary node tree, or from a FlatBuffers table that
 * buildOptionsFromXml has written. The forms treat omissions differently: JSON fills most gaps
 * with fallback values, the binary walk touches only members it meets, and the table already
 * carries the fallbacks chosen when the XML was converted. Font sizes from all three are limited
 * by one helper as they reach the widget. In the table form the order matters at the end, where
 * size settings must follow the common widget options.
 */
#include "editor-support/atelier/readers/TextFieldReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "2d/text/Label.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/localization/ILocalizationManager.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextReader.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/widgets/TextField.h"

namespace atelier {

namespace {

// Files may hold any size; glyph images grow with the square of it.
int fontSize(int size)
{
    const int largest = static_cast<int>(TextReader::kMaxFontSize);
    return size < 0 ? 0 : size > largest ? largest : size;
}

} // namespace

void TextFieldReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* field = readJsonPropertiesAs<fw::ui::TextField>(widget, options);
    if (!field) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    // Unlike the text below, a missing placeholder keeps the one the widget has.
    if (json->isPresent(options, "placeHolder")) {
        field->setPlaceHolder(json->textMember(options, "placeHolder", "input words here"));
    }
    field->setString(json->textMember(options, "text", "Text Tield"));
    field->setFontSize(fontSize(json->intMember(options, "fontSize", 20)));
    field->setFontName(GUIReader::getInstance()->fontFileOrFamily(json->textMember(options, "fontName", "")));
    // Both sides are required; a width without a height changes nothing.
    if (json->isPresent(options, "touchSizeWidth") && json->isPresent(options, "touchSizeHeight")) {
        field->setTouchSize(fw::Size(json->floatMember(options, "touchSizeWidth", 0.0f),
                                     json->floatMember(options, "touchSizeHeight", 0.0f)));
    }
    const bool maxLengthEnabled = json->boolMember(options, "maxLengthEnable", false);
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The limit is passed on only when it is switched on, so a "maxLength" beside a false flag is
    // ignored. The password character below follows the same rule.
    if (maxLengthEnabled) {
        field->setMaxLength(json->intMember(options, "maxLength", 10));
    }
    const bool passwordEnabled = json->boolMember(options, "passwordEnable", false);
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) {
        field->setPasswordStyleText(json->textMember(options, "passwordStyleText", "*"));
    }
    readColorPropertiesFromJson(widget, options);
}

void TextFieldReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                      stExpAtelierNode* node)
{
    auto* field = beginBinaryPropertiesAs<fw::ui::TextField>(widget, loader, node, false);
    if (!field) {
        return;
    }
    // Each member is applied as it is met, so the order in the file is the order of the calls, and
    // a missing member leaves the widget's value. Length and password character are set here
    // whatever their flags say, unlike in the JSON form.
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode*, const char* key, const char* value) {
        if (is(key, "placeHolder")) {
            field->setPlaceHolder(value);
        } else if (is(key, "text")) {
            field->setString(value);
        } else if (is(key, "fontSize")) {
            field->setFontSize(fontSize(textToInt(value)));
        } else if (is(key, "fontName")) {
            field->setFontName(value);
        } else if (is(key, "touchSizeWidth")) {
            // Width and height are separate members, so each keeps the other side as it is.
            // Starting from 0 by 0, a width of 100 gives 100 by 0, and a following height of 40
            // gives 100 by 40.
            field->setTouchSize(fw::Size(textToFloat(value), field->getTouchSize().height));
        } else if (is(key, "touchSizeHeight")) {
            field->setTouchSize(fw::Size(field->getTouchSize().width, textToFloat(value)));
        } else if (is(key, "maxLengthEnable")) {
            field->setMaxLengthEnabled(textToBool(value));
        } else if (is(key, "maxLength")) {
            field->setMaxLength(textToInt(value));
        } else if (is(key, "passwordEnable")) {
            field->setPasswordEnabled(textToBool(value));
        } else if (is(key, "passwordStyleText")) {
            field->setPasswordStyleText(value);
        }
    });
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextFieldReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            std::string placeHolder = "Text Field", text, fontName, passwordStyle = "*";
            bool localized = false, maxLengthEnabled = false, passwordEnabled = false, customSize = false;
            // This fontSize hides the helper of the same name inside the lambda. The size is
            // stored as read, and applyOptions limits it when the table is loaded.
            int fontSize = 20, maxLength = 10;
            readXmlOptions(objectData, {{"PlaceHolderText", &placeHolder},
                                        {"LabelText", &text},
                                        {"IsLocalized", &localized},
                                        {"FontSize", &fontSize},
                                        {"FontName", &fontName},
                                        {"MaxLengthEnable", &maxLengthEnabled},
                                        {"MaxLengthText", &maxLength},
                                        {"PasswordEnable", &passwordEnabled},
                                        {"PasswordStyleText", &passwordStyle},
                                        {"IsCustomSize", &customSize}});
            // Written before the table is begun, because FlatBuffers does not allow one table to
            // be built inside another.
            const auto font = xmlFileRef(objectData, "FontResource", builder);
            // The area fields are always written as 0.
            const auto table = CreateTextFieldOptionsTableDirect(
                *builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), font, fontName.c_str(), fontSize,
                text.c_str(), placeHolder.c_str(), passwordEnabled, passwordStyle.c_str(), maxLengthEnabled, maxLength,
                0, 0, customSize, localized);
            return asOptionsTable(table);
        });
}

// Needs a non-null table. The font is set up to twice: first by name, then by file if that file
// exists, so the file wins.
void TextFieldReader::applyOptions(fw::ui::TextField* field, const TextFieldOptionsTable* options)
{
    field->setPlaceHolder(textOf(options->place_holder()));
    std::string text = textOf(options->text());
    if (options->is_localized()) {
        // A field shows one line: a translation is cut at its first line feed.
        text = currentLocalizationManager()->localizedText(text);
        // A translation of "Name" followed by a line feed and "Hint" leaves "Name". Text that is
        // not localized skips this cut.
        const size_t lineEnd = text.find('\n');
        if (lineEnd != std::string::npos) {
            text.erase(lineEnd);
        }
    }
    field->setString(text);
    field->setFontSize(fontSize(options->font_size()));
    field->setFontName(textOf(options->font_name()));
    field->setMaxLengthEnabled(options->max_length_enabled());
    // With the flag off the stored length is left unused and the widget keeps its own.
    if (options->max_length_enabled()) {
        field->setMaxLength(options->max_length());
    }
    field->setPasswordEnabled(options->password_enabled());
    if (options->password_enabled()) {
        field->setPasswordStyleText(textOf(options->password_style_text()));
    }
    const std::string fontPath = fw::referencedFileName(
        "ATLoader", options->font_resource() ? textOf(options->font_resource()->path()) : std::string());
    // The empty test comes first, so a table without a font resource leaves the name set above in
    // force.
    if (!fontPath.empty() && fw::FileUtils::getInstance()->isFileExist(fontPath)) {
        field->setFontName(fontPath);
    }
    // Kept in a variable because it serves twice: for the common reader here and for the stored
    // size at the end.
    const NodeOptionsTable* widgetOptions = options->widget_options();
    WidgetReader::applyBinaryOptions(field, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // These settings follow the common options so that nothing applied there can undo them, and
    // adaptation is switched off before the explicit size is set.
    field->setUnifySizeEnabled(false);
    field->ignoreContentAdaptWithSize(false);
    // The cast gives null when the renderer is not a Label, and the line-break setting is then
    // skipped.
    if (auto* label = dynamic_cast<fw::Label*>(field->getVirtualRenderer())) {
        label->setLineBreakWithoutSpace(true);
    }
    // Without common options, or without a size in them, the field ends up 0 by 0 and does not
    // keep the size it had.
    const PointStruct size = widgetOptions && widgetOptions->size() ? *widgetOptions->size() : PointStruct(0.0f, 0.0f);
    field->setContentSize(fw::Size(size.x(), size.y()));
}

} // namespace atelier
