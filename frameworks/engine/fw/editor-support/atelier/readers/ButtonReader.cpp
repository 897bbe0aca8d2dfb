/*
 * Brings a button's textures, title and nine-slice settings from four sources to the widget: JSON,
 * the older binary node tree, XML and FlatBuffers tables. XML is not applied to a widget here;
 * buildOptionsFromXml packs it into a table, which applyOptions later reads back. In the binary
 * tree the members arrive one at a time, so values that depend on one another are gathered first
 * and applied after the loop. The order of the calls matters in applyOptions, where the button's
 * own size and brightness must come after the common widget options.
 */
#include "editor-support/atelier/readers/ButtonReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "2d/SpriteFrameCache.h"
#include "2d/text/Label.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/localization/ILocalizationManager.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/widgets/Button.h"

namespace atelier {

namespace {

using fw::ui::Button;
using fw::ui::TextureSource;

// Files may hold any size; a negative, NaN or enormous one would ask the
// font renderer for glyph images no device can hold.
float fontSize(float size)
{
    // Written as a negated test because comparisons with NaN are false: NaN, 0 and -5 all give 0,
    // while 2000 is cut to 1024.
    if (!(size > 0.0f)) {
        return 0.0f;
    }
    return size > ButtonReader::kMaxFontSize ? ButtonReader::kMaxFontSize : size;
}

fw::Color4B color4(const ColorStruct& c)
{
    return fw::Color4B(c.r(), c.g(), c.b(), c.a());
}

// The normal (0), pressed (1) or disabled (2) texture.
void loadButtonTexture(Button* button, int which, const std::string& path, TextureSource source)
{
    if (which == 0) {
        button->loadTextureNormal(path, source);
    } else if (which == 1) {
        button->loadTexturePressed(path, source);
    } else {
        button->loadTextureDisabled(path, source);
    }
}

} // namespace

void ButtonReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* button = readJsonPropertiesAs<Button>(widget, options);
    if (!button) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const bool scale9 = json->boolMember(options, "scale9Enable", false);
    button->setScale9Enabled(scale9);
    const char* states[] = {"normalData", "pressedData", "disabledData"};
    for (int i = 0; i < 3; ++i) {
        // The loop index doubles as the state number of loadButtonTexture, so the order of the key
        // names has to stay normal, pressed, disabled.
        loadJsonTexture(*this, options, states[i], [button, i](const std::string& path, TextureSource s) {
            loadButtonTexture(button, i, path, s);
        });
    }
    if (scale9) {
        button->setCapInsets(capInsetsFromJson(options, 0.0f));
        // The size is applied when both sides are present; with a single side the button keeps the
        // size it has.
        if (json->isPresent(options, "scale9Width") && json->isPresent(options, "scale9Height")) {
            button->setContentSize(fw::Size(json->floatMember(options, "scale9Width", 0.0f),
                                            json->floatMember(options, "scale9Height", 0.0f)));
        }
    }
    // The null fallback tells an absent text from an empty one: without the member the title is
    // left alone, while an empty text clears it.
    if (const char* title = json->textMember(options, "text", nullptr)) {
        button->setTitleText(title);
    }
    button->setTitleColor(fw::Color3B(lowByte(json->intMember(options, "textColorR", 255)),
                                      lowByte(json->intMember(options, "textColorG", 255)),
                                      lowByte(json->intMember(options, "textColorB", 255))));
    button->setTitleFontSize(fontSize(static_cast<float>(json->intMember(options, "fontSize", 14))));
    button->setTitleFontName(json->textMember(options, "fontName", ""));
    readColorPropertiesFromJson(widget, options);
}

void ButtonReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                   stExpAtelierNode* node)
{
    auto* button = beginBinaryPropertiesAs<Button>(widget, loader, node, true);
    if (!button) {
        return;
    }
    // Insets, size and colour are spread over several members in whatever order the file holds
    // them, so they are collected here and applied once after the loop. The colour starts as
    // white, which also fills in for a component the file leaves out.
    fw::Rect capInsets;
    fw::Size scale9Size;
    int titleColor[3] = {255, 255, 255};
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (readBinaryCapInset(key, value, &capInsets)) {
            return;
        }
        if (is(key, "scale9Enable")) {
            button->setScale9Enabled(textToBool(value));
        } else if (is(key, "normalData") || is(key, "pressedData") || is(key, "disabledData")) {
            // The first letter is enough to tell the states apart, since the test above has
            // admitted just these three keys: "pressedData" starts with 'p' and gives 1.
            const int which = key[0] == 'n' ? 0 : key[0] == 'p' ? 1 : 2;
            loadAtelierBinaryTexture(*this, loader, member, [button, which](const std::string& path, TextureSource s) {
                loadButtonTexture(button, which, path, s);
            });
        } else if (is(key, "text")) {
            button->setTitleText(value);
        } else if (is(key, "scale9Width")) {
            scale9Size.width = textToFloat(value);
        } else if (is(key, "scale9Height")) {
            scale9Size.height = textToFloat(value);
        } else if (is(key, "textColorR")) {
            titleColor[0] = textToInt(value);
        } else if (is(key, "textColorG")) {
            titleColor[1] = textToInt(value);
        } else if (is(key, "textColorB")) {
            titleColor[2] = textToInt(value);
        } else if (is(key, "fontSize")) {
            button->setTitleFontSize(fontSize(textToFloat(value)));
        } else if (is(key, "fontName")) {
            button->setTitleFontName(value);
        }
    });
    endBinaryProperties(widget);
    // Asked of the button after the loop, because scale9Enable may come after the insets and sizes
    // it governs. When it is off, the collected values are dropped.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setContentSize(scale9Size);
    }
    button->setTitleColor(fw::Color3B(lowByte(titleColor[0]), lowByte(titleColor[1]), lowByte(titleColor[2])));
}

flatbuffers::Offset<flatbuffers::Table> ButtonReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            bool scale9 = false, displayState = true, localized = false;
            float scale9W = 0, scale9H = 0;
            XmlCapInsets insets;
            std::string text, fontName;
            int size = 14;
            ColorStruct textColor(255, 255, 255, 255);
            XmlTextEffects effects;

            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                if (is(a->Name(), "Scale9Enable")) {
                    // Once a true value has been seen, a later Scale9Enable cannot switch it off
                    // again.
                    scale9 = scale9 || flag(a->Value());
                    continue;
                }
                // The effects and the insets get the first look at a name; what neither of them
                // takes is matched against the button's own fields.
                if (effects.readAttribute(a->Name(), a->Value()) || insets.readAttribute(a->Name(), a->Value())) {
                    continue;
                }
                readXmlOption(a->Name(), a->Value(),
                              {{"ButtonText", &text},
                               {"IsLocalized", &localized},
                               {"FontSize", &size},
                               {"FontName", &fontName},
                               {"DisplayState", &displayState}});
            }

            // Slots 0 to 2 are the state images and slot 3 is the font. The names, these records
            // and the offsets below share that index, so they must be reordered together.
            XmlFileData resources[4];
            const char* resourceNames[] = {"NormalFileData", "PressedFileData", "DisabledFileData", "FontResource"};
            for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                const char* name = child->Name();
                if (is(name, "Size")) {
                    // Relies on the attribute loop having finished, as scale9 is known by then.
                    // Without nine-slicing the pair stays 0 by 0, and applyOptions uses the size
                    // in the common options instead.
                    if (scale9) {
                        readXmlOptions(child, {{"X", &scale9W}, {"Y", &scale9H}});
                    }
                } else if (is(name, "TextColor")) {
                    textColor = readXmlColor(child, textColor, false);
                } else if (!effects.readColorChild(child, true)) {
                    for (int i = 0; i < 4; ++i) {
                        if (!is(name, resourceNames[i])) {
                            continue;
                        }
                        // The three images' sheets are listed for the layout, the font's never.
                        readXmlFileElement(child, true, &resources[i], i < 3 ? builder : nullptr);
                    }
                }
            }
            // The four resource tables are written before the button table, which can refer to
            // finished objects but not contain ones still being built. A resource missing from the
            // XML still gets a table, with an empty path.
            flatbuffers::Offset<ResourceRefTable> refs[4];
            for (int i = 0; i < 4; ++i) {
                refs[i] = CreateResourceRefTableDirect(*builder, resources[i].path.c_str(), resources[i].plist.c_str(),
                                                       resources[i].type);
            }
            const CapInsetsStruct capInsets = insets.table();
            const SizeStruct scale9Size(scale9W, scale9H);
            // The Direct form writes the title and font name strings itself before it opens the
            // table. The colours, insets and size are structs passed by address and copied inline,
            // so these locals need to last just until the call returns.
            const auto table = CreateButtonOptionsTableDirect(
                *builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), refs[0], refs[1], refs[2], refs[3],
                text.c_str(), fontName.c_str(), size, &textColor, &capInsets, &scale9Size, scale9, displayState,
                effects.outline, &effects.outlineColor, effects.outlineSize, effects.shadow, &effects.shadowColor,
                effects.shadowX, effects.shadowY, effects.blur, localized);
            return asOptionsTable(table);
        });
}

void ButtonReader::applyOptions(fw::ui::Button* button, const ButtonOptionsTable* options)
{
    const bool scale9 = options->scale9_enabled();
    button->setScale9Enabled(scale9);
    loadBinaryTexture(options->normal_data(), true,
                      [button](const std::string& p, TextureSource s) { button->loadTextureNormal(p, s); });
    loadBinaryTexture(options->pressed_data(), false,
                      [button](const std::string& p, TextureSource s) { button->loadTexturePressed(p, s); });
    loadBinaryTexture(options->disabled_data(), false,
                      [button](const std::string& p, TextureSource s) { button->loadTextureDisabled(p, s); });

    std::string title = textOf(options->text());
    // For localized text the stored title is the lookup key. With the default manager a key that
    // has no translation is shown as it stands.
    if (options->is_localized()) {
        title = currentLocalizationManager()->localizedText(title);
    }
    button->setTitleText(title);
    const ColorStruct* titleColor = options->text_color();
    // The title colour takes three components, so the stored alpha is not used here.
    button->setTitleColor(titleColor ? fw::Color3B(titleColor->r(), titleColor->g(), titleColor->b())
                                     : fw::Color3B::WHITE);
    button->setTitleFontSize(fontSize(static_cast<float>(options->font_size())));
    button->setTitleFontName(textOf(options->font_name()));
    const std::string fontPath = fw::referencedFileName(
        "ATLoader", options->font_resource() ? textOf(options->font_resource()->path()) : std::string());
    // Comes after the plain font name so that an existing font file replaces it; when the file is
    // missing, the name set above stays in force.
    if (!fontPath.empty() && fw::FileUtils::getInstance()->isFileExist(fontPath)) {
        button->setTitleFontName(fontPath);
    }
    const bool displayState = options->displaystate();
    button->setBright(displayState);
    button->setEnabled(displayState);
    // The effects belong to the title's label, not the button, so they are skipped when there is
    // none. Each also needs its colour in the table: an enabled flag alone changes nothing.
    if (fw::Label* label = button->getTitleRenderer()) {
        if (options->outline_enabled() && options->outline_color()) {
            label->enableOutline(color4(*options->outline_color()), options->outline_size());
        }
        if (options->shadow_enabled() && options->shadow_color()) {
            label->enableShadow(color4(*options->shadow_color()),
                                fw::Size(options->shadow_offset_x(), options->shadow_offset_y()),
                                options->shadow_blur_radius());
        }
    }
    const NodeOptionsTable* widgetOptions = options->widget_options();
    // Generated tables inherit privately from flatbuffers::Table, so the pointer has to be
    // reinterpreted to pass as one. It may be null, which is why the size lookup further down
    // tests it again.
    WidgetReader::applyBinaryOptions(button, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    if (scale9) {
        // Unified sizing and adapting to the content are switched off before the insets and the
        // size are set, so that the stored nine-slice size is the one asked for. This follows the
        // common options, so it also replaces a size they have set.
        button->setUnifySizeEnabled(false);
        button->ignoreContentAdaptWithSize(false);
        const CapInsetsStruct* insets = options->cap_insets();
        button->setCapInsets(insets ? fw::Rect(insets->x(), insets->y(), insets->width(), insets->height())
                                    : fw::Rect());
        const SizeStruct* size = options->scale9_size();
        button->setContentSize(size ? fw::Size(size->width(), size->height()) : fw::Size());
    } else {
        // A plain button takes its size from the common options; a table without one gives a
        // default-made size.
        const PointStruct* size = widgetOptions ? widgetOptions->size() : nullptr;
        button->setContentSize(size ? fw::Size(size->x(), size->y()) : fw::Size());
    }
    // Repeated because the common options and the size have been applied since the first call, so
    // the display state has the last word on brightness.
    button->setBright(displayState);
}

} // namespace atelier
