/*
 * Turns the stored description of a text label into settings on a live fw::ui::Text, from three
 * sources: a JSON object, the key and value pairs of a binary node, and a flatbuffers table. XML
 * does not reach a widget directly: buildOptionsFromXml() writes it as a TextOptionsTable, and
 * applyOptions() sets a widget from such a table. Font sizes and alignments are stored as read and
 * bounded when applied, by the same helpers on all three paths. Properties common to widgets go
 * through shared base functions, and their place before or after the text's own steps matters.
 */
#include "editor-support/atelier/readers/TextReader.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/localization/ILocalizationManager.h"
#include "editor-support/atelier/readers/GUIReader.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/widgets/Text.h"

namespace atelier {

namespace {

// Registers the reader at static initialization under the name WidgetPropertiesReader looks up:
// class "Label" normalizes to "Text", which gives "TextReader". Renaming one side alone breaks
// that lookup.
fw::ObjectFactory::TInfo s_textReaderType("TextReader", &TextReader::createInstance);

// Files may hold any size; a negative, NaN or enormous one would ask the
// font renderer for glyph images no device can hold.
float fontSize(float size)
{
    // Written as a negated comparison because a comparison with NaN is false: NaN lands here
    // together with zero and negative sizes, where `size <= 0.0f` would let it through. So -3
    // gives 0, 20 stays 20 and 5000 becomes 1024.
    if (!(size > 0.0f)) {
        return 0.0f;
    }
    return size > TextReader::kMaxFontSize ? TextReader::kMaxFontSize : size;
}

// Alignments outside the three the editor writes read as the first.
fw::TextHAlignment hAlignment(int value)
{
    // The range is tested before the cast, so a number from a file never becomes an enum value
    // outside 0 to 2: 2 is kept, while 3 and -1 both give LEFT.
    return value >= 0 && value <= 2 ? static_cast<fw::TextHAlignment>(value) : fw::TextHAlignment::LEFT;
}

fw::TextVAlignment vAlignment(int value)
{
    return value >= 0 && value <= 2 ? static_cast<fw::TextVAlignment>(value) : fw::TextVAlignment::TOP;
}

fw::Color4B color4(const ColorStruct& c)
{
    return fw::Color4B(c.r(), c.g(), c.b(), c.a());
}

} // namespace

// Absent keys are handled in two ways here. The string, font and touch scaling fall back to fixed
// defaults, while the area and the alignments keep whatever the widget already has.
void TextReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* text = readJsonPropertiesAs<fw::ui::Text>(widget, options);
    // Null means there is no text to work on, so the text settings and the colour step at the end
    // are both skipped.
    if (!text) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    text->setTouchScaleChangeEnabled(json->boolMember(options, "touchScaleEnable", false));
    text->setString(json->textMember(options, "text", "Text Label"));
    text->setFontSize(fontSize(static_cast<float>(json->intMember(options, "fontSize", 20))));
    text->setFontName(GUIReader::getInstance()->fontFileOrFamily(json->textMember(options, "fontName", "")));
    // The area is one setting made of two keys, so a file giving just one of them changes nothing.
    // The binary reader below differs: it takes either side alone.
    if (json->isPresent(options, "areaWidth") && json->isPresent(options, "areaHeight")) {
        text->setTextAreaSize(
            fw::Size(json->floatMember(options, "areaWidth", 0.0f), json->floatMember(options, "areaHeight", 0.0f)));
    }
    if (json->isPresent(options, "hAlignment")) {
        text->setTextHorizontalAlignment(hAlignment(json->intMember(options, "hAlignment", 0)));
    }
    if (json->isPresent(options, "vAlignment")) {
        text->setTextVerticalAlignment(vAlignment(json->intMember(options, "vAlignment", 0)));
    }
    readColorPropertiesFromJson(widget, options);
}

void TextReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader, stExpAtelierNode* node)
{
    auto* text = beginBinaryPropertiesAs<fw::ui::Text>(widget, loader, node, false);
    if (!text) {
        return;
    }
    // The callback handles one member at a time, in whatever order they come, so no branch may
    // rely on another having run. Keys it does not know fall through without effect.
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode*, const char* key, const char* value) {
        if (is(key, "touchScaleEnable")) {
            text->setTouchScaleChangeEnabled(textToBool(value));
        } else if (is(key, "text")) {
            text->setString(value);
        } else if (is(key, "fontSize")) {
            text->setFontSize(fontSize(static_cast<float>(textToInt(value))));
        } else if (is(key, "fontName")) {
            text->setFontName(GUIReader::getInstance()->fontFileOrFamily(value));
        } else if (is(key, "areaWidth")) {
            // Width and height arrive as separate members, so each branch reads back the current
            // area and replaces its own side. From an area of 0 by 0, "areaWidth" 200 gives 200 by
            // 0, and "areaHeight" 50 then gives 200 by 50, in either order.
            text->setTextAreaSize(fw::Size(textToFloat(value), text->getTextAreaSize().height));
        } else if (is(key, "areaHeight")) {
            text->setTextAreaSize(fw::Size(text->getTextAreaSize().width, textToFloat(value)));
        } else if (is(key, "hAlignment")) {
            text->setTextHorizontalAlignment(hAlignment(textToInt(value)));
        } else if (is(key, "vAlignment")) {
            text->setTextVerticalAlignment(vAlignment(textToInt(value)));
        }
    });
    // Closes what beginBinaryPropertiesAs() opened, so it has to stay after the last member; the
    // early return above leaves before reaching it.
    endBinaryProperties(widget);
}

// The base widget options are written first and their offset is handed to the lambda, which stores
// it in the text's own table. Flatbuffers needs this order, since a table can refer only to
// objects already finished.
flatbuffers::Offset<flatbuffers::Table> TextReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            // These values stand for attributes the element lacks. The label text and the size of
            // 20 match the defaults of the JSON reader, so an unset label looks alike from both
            // formats.
            bool touchScale = false, localized = false, customSize = false;
            std::string labelText = "Text Label", fontName;
            int size = 20, areaWidth = 0, areaHeight = 0, hAlign = 0, vAlign = 0;
            XmlTextEffects effects;
            // Both lists hold three words, matching the numbers 0 to 2 that hAlignment() and
            // vAlignment() let through when the table is applied.
            const XmlChoice hAlignWords{&hAlign, {"HT_Left", "HT_Center", "HT_Right"}};
            const XmlChoice vAlignWords{&vAlign, {"VT_Top", "VT_Center", "VT_Bottom"}};

            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                const char* name = a->Name();
                const char* value = a->Value();
                // The effects get the first look at an attribute; what they do not claim goes on
                // to the option list. A new option whose name the effects already claim would
                // never arrive there.
                if (!effects.readAttribute(name, value)) {
                    readXmlOption(name, value,
                                  {{"HorizontalAlignmentType", &hAlignWords},
                                   {"VerticalAlignmentType", &vAlignWords},
                                   {"TouchScaleChangeAble", &touchScale},
                                   {"LabelText", &labelText},
                                   {"IsLocalized", &localized},
                                   {"FontSize", &size},
                                   {"FontName", &fontName},
                                   {"AreaWidth", &areaWidth},
                                   {"AreaHeight", &areaHeight},
                                   {"IsCustomSize", &customSize}});
                }
            }
            for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                effects.readColorChild(child, false);
            }
            // Must run before the table call below, as it may write to the same builder and its
            // offset becomes a field of that table.
            const auto fontResource = xmlFileRef(objectData, "FontResource", builder);
            const auto table = CreateTextOptionsTableDirect(
                *builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), fontResource, fontName.c_str(), size,
                labelText.c_str(), areaWidth, areaHeight, hAlign, vAlign, touchScale, customSize, effects.outline,
                &effects.outlineColor, effects.outlineSize, effects.shadow, &effects.shadowColor, effects.shadowX,
                effects.shadowY, effects.blur, localized);
            return asOptionsTable(table);
        });
}

void TextReader::applyOptions(fw::ui::Text* text, const TextOptionsTable* options)
{
    text->setTouchScaleChangeEnabled(options->touch_scale_enable());
    text->setFontSize(fontSize(static_cast<float>(options->font_size())));

    const float areaWidth = static_cast<float>(options->area_width());
    const float areaHeight = static_cast<float>(options->area_height());
    const float epsilon = std::numeric_limits<float>::epsilon();
    // An area of 0 by 0 means none was given and leaves the widget's own. One side other than zero
    // is enough: 0 by 40 is applied as it stands.
    if (std::fabs(areaWidth) > epsilon || std::fabs(areaHeight) > epsilon) {
        text->setTextAreaSize(fw::Size(areaWidth, areaHeight));
    }

    // A font file takes precedence over the font name. A missing resource yields an empty path,
    // and an empty path or a file that does not exist falls back to the name.
    const std::string fontPath = fw::referencedFileName(
        "ATLoader", options->font_resource() ? textOf(options->font_resource()->path()) : std::string());
    if (!fontPath.empty() && fw::FileUtils::getInstance()->isFileExist(fontPath)) {
        text->setFontName(fontPath);
    } else {
        text->setFontName(textOf(options->font_name()));
    }
    text->setTextHorizontalAlignment(hAlignment(options->h_alignment()));
    text->setTextVerticalAlignment(vAlignment(options->v_alignment()));

    // The colour is a struct field, which flatbuffers returns as a null pointer when absent. The
    // flag alone is therefore not enough, and the same holds for the shadow below.
    if (options->outline_enabled() && options->outline_color()) {
        text->enableOutline(color4(*options->outline_color()), options->outline_size());
    }
    if (options->shadow_enabled() && options->shadow_color()) {
        text->enableShadow(color4(*options->shadow_color()),
                           fw::Size(options->shadow_offset_x(), options->shadow_offset_y()),
                           options->shadow_blur_radius());
    }

    const std::string string = textOf(options->text());
    // For a localized label the stored text is the key handed to the localization manager, not the
    // words to show.
    if (options->is_localized()) {
        text->setString(currentLocalizationManager()->localizedText(string));
    } else {
        text->setString(string);
    }

    const NodeOptionsTable* widgetOptions = options->widget_options();
    // Taken as a copy before the base options run, since they may set the node's colour. Putting
    // it back keeps the file's colour from being applied twice, once to the node and once to the
    // letters.
    const fw::Color3B saved = text->getColor();
    WidgetReader::applyBinaryOptions(text, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    text->setColor(saved);

    // Without node options or a colour in them, the letters become opaque white.
    const ColorStruct color =
        widgetOptions && widgetOptions->color() ? *widgetOptions->color() : ColorStruct(255, 255, 255, 255);
    text->setTextColor(color4(color));
    text->setUnifySizeEnabled(false);
    // The flag is inverted: a custom size of true passes false here, so the branch below runs and
    // a stored size of 120 by 40 becomes the content size. This has to follow the base options, or
    // they could override the choice.
    text->ignoreContentAdaptWithSize(!options->is_custom_size());
    if (!text->isIgnoreContentAdaptWithSize()) {
        // A custom size with no stored size gives 0 by 0.
        const PointStruct size =
            widgetOptions && widgetOptions->size() ? *widgetOptions->size() : PointStruct(0.0f, 0.0f);
        text->setContentSize(fw::Size(size.x(), size.y()));
    }
}

} // namespace atelier
