/*
 * Fills a layout widget with its background, clipping, layout type and size. JSON and the binary
 * node tree are applied to the widget directly; editor XML goes through readXmlLayoutFields into
 * an options table, which applyOptions applies in two steps, background first and size second.
 * Those helpers are separate from the table code so that readers of tables with the same leading
 * fields can reuse them. Fallbacks for missing values differ between the forms, so a change to one
 * path does not carry over to the others.
 */
#include "editor-support/atelier/readers/LayoutReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
#include "ui/scrollviews/ScrollView.h"

namespace atelier {

namespace {

using fw::ui::Layout;

// Values outside the kinds a layout knows read as the first kind.
Layout::BackGroundColorType colorType(int value)
{
    // The range is checked before the cast, so a stray number never becomes an enum value without
    // a meaning: 2 is cast, while 3 and -1 both give NONE.
    return value >= 0 && value <= 2 ? static_cast<Layout::BackGroundColorType>(value)
                                    : Layout::BackGroundColorType::NONE;
}

// The same guard for 0 to 3: a stored 4 or -1 gives ABSOLUTE.
Layout::Type layoutType(int value)
{
    return value >= 0 && value <= 3 ? static_cast<Layout::Type>(value) : Layout::Type::ABSOLUTE;
}

// A colour missing from the table reads as black, and the alpha of a stored one is ignored; the
// opacity is a field of its own.
fw::Color3B rgb(const ColorStruct* c)
{
    return c ? fw::Color3B(c->r(), c->g(), c->b()) : fw::Color3B(0, 0, 0);
}

// Fallback colours for the JSON path: the single fill colour and the two ends of the gradient.
struct DefaultColors {
    fw::Color3B solid, start, end;
};

// Picks the fallbacks by the widget's run-time class. The first match wins, so a derived class has
// to be tested before its base: a list view is also a scroll view and would take the scroll view's
// colours if that test came first.
DefaultColors defaultsFor(fw::ui::Widget* widget)
{
    if (dynamic_cast<fw::ui::PageView*>(widget)) {
        return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    }
    if (dynamic_cast<fw::ui::ListView*>(widget)) {
        return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
    }
    if (dynamic_cast<fw::ui::ScrollView*>(widget)) {
        return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    }
    return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

} // namespace

void LayoutReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* layout = readJsonPropertiesAs<Layout>(widget, options);
    if (!layout) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    // A layout that adapts to the screen takes the window size, and its stored width and height
    // are not read. Otherwise a missing side is 0.
    if (json->isPresent(options, "adaptScreen") && json->boolMember(options, "adaptScreen", false)) {
        layout->setContentSize(fw::Director::getInstance()->getWinSize());
    } else {
        layout->setContentSize(
            fw::Size(json->floatMember(options, "width", 0.0f), json->floatMember(options, "height", 0.0f)));
    }
    layout->setClippingEnabled(json->boolMember(options, "clipAble", false));
    const bool scale9 = json->boolMember(options, "backGroundScale9Enable", false);
    layout->setBackGroundImageScale9Enabled(scale9);

    const DefaultColors defaults = defaultsFor(widget);
    // Each channel falls back by itself. A plain layout that stores only bgColorR as 10 gets the
    // fill colour (10, 200, 255).
    auto color = [&](const char* r, const char* g, const char* b, const fw::Color3B& d) {
        return fw::Color3B(lowByte(json->intMember(options, r, d.r)), lowByte(json->intMember(options, g, d.g)),
                           lowByte(json->intMember(options, b, d.b)));
    };
    const fw::Color3B solid = color("bgColorR", "bgColorG", "bgColorB", defaults.solid);
    const fw::Color3B start = color("bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
    const fw::Color3B end = color("bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
    // Without a stored vector the gradient direction is (0, -0.5), the same default as the XML
    // path uses.
    layout->setBackGroundColorVector(
        fw::Vec2(json->floatMember(options, "vectorX", 0.0f), json->floatMember(options, "vectorY", -0.5f)));
    const int opacity = json->intMember(options, "bgColorOpacity", 100);
    layout->setBackGroundColorType(colorType(json->intMember(options, "colorType", 1)));
    // The two-colour call sets the gradient and the one-colour call the plain fill. Both are made
    // whatever the colour type is, so neither depends on the type read above.
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(solid);
    layout->setBackGroundColorOpacity(lowByte(opacity));

    loadJsonTexture(*this, options, "backGroundImageData", [layout](const std::string& path, fw::ui::TextureSource s) {
        if (!path.empty()) {
            layout->setBackGroundImage(path, s);
        }
    });
    if (scale9) {
        layout->setBackGroundImageCapInsets(capInsetsFromJson(options, 1.0f));
    }
    // The type is set only if the file has one; otherwise the layout keeps its own. The binary
    // path differs and sets a type in every case.
    if (json->isPresent(options, "layoutType")) {
        layout->setLayoutType(layoutType(json->intMember(options, "layoutType", 0)));
    }
    // The tint and opacity of the background image come from the node's own colour members, with
    // opaque white as the fallback, and are separate from the fill colours above.
    layout->setBackGroundImageColor(fw::Color3B(lowByte(json->intMember(options, "colorR", 255)),
                                                lowByte(json->intMember(options, "colorG", 255)),
                                                lowByte(json->intMember(options, "colorB", 255))));
    layout->setBackGroundImageOpacity(lowByte(json->intMember(options, "opacity", 255)));
    readColorPropertiesFromJson(widget, options);
}

void LayoutReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                   stExpAtelierNode* node)
{
    auto* layout = beginBinaryPropertiesAs<Layout>(widget, loader, node, true);
    if (!layout) {
        return;
    }

    // The starting values decide what a missing member means. Without bgColorOpacity the layout
    // keeps its present opacity, but missing colours become black, a missing vector (0, 0) and a
    // missing layout type 0, because these are written back after the loop in any case.
    int opacity = layout->getBackGroundColorOpacity();
    int solid[3] = {0, 0, 0}, start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    fw::Vec2 vector;
    fw::Rect capInsets;
    int type = 0;
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (readBinaryCapInset(key, value, &capInsets)) {
            return;
        }
        if (is(key, "adaptScreen")) {
            // Only noted in the reader here; this branch does not change the layout's size.
            _isAdaptScreen = textToBool(value);
        } else if (is(key, "clipAble")) {
            layout->setClippingEnabled(textToBool(value));
        } else if (is(key, "backGroundScale9Enable")) {
            layout->setBackGroundImageScale9Enabled(textToBool(value));
        } else if (is(key, "bgColorR") || is(key, "bgColorG") || is(key, "bgColorB")) {
            // The key has already matched one of three full names, so the index is within the
            // text. "bgColor" has 7 characters, which makes key[7] the channel letter;
            // "bgStartColor" has 12 and "bgEndColor" 10, hence the other two indexes. A renamed
            // key needs its index changed too.
            solid[key[7] == 'R' ? 0 : key[7] == 'G' ? 1 : 2] = textToInt(value);
        } else if (is(key, "bgStartColorR") || is(key, "bgStartColorG") || is(key, "bgStartColorB")) {
            start[key[12] == 'R' ? 0 : key[12] == 'G' ? 1 : 2] = textToInt(value);
        } else if (is(key, "bgEndColorR") || is(key, "bgEndColorG") || is(key, "bgEndColorB")) {
            end[key[10] == 'R' ? 0 : key[10] == 'G' ? 1 : 2] = textToInt(value);
        } else if (is(key, "vectorX")) {
            vector.x = textToFloat(value);
        } else if (is(key, "vectorY")) {
            vector.y = textToFloat(value);
        } else if (is(key, "bgColorOpacity")) {
            opacity = textToInt(value);
        } else if (is(key, "colorType")) {
            layout->setBackGroundColorType(colorType(textToInt(value)));
        } else if (is(key, "backGroundImageData")) {
            loadAtelierBinaryTexture(*this, loader, member, [layout](const std::string& path, fw::ui::TextureSource s) {
                layout->setBackGroundImage(path, s);
            });
        } else if (is(key, "layoutType")) {
            type = textToInt(value);
        }
    });
    auto rgb3 = [](const int c[3]) { return fw::Color3B(lowByte(c[0]), lowByte(c[1]), lowByte(c[2])); };
    // The channels come as separate members in no fixed order, so the colours can be put together
    // only once the loop is done.
    layout->setBackGroundColor(rgb3(start), rgb3(end));
    layout->setBackGroundColor(rgb3(solid));
    layout->setBackGroundColorVector(vector);
    layout->setBackGroundColorOpacity(lowByte(opacity));
    // These are fields of the reader, not locals, and no branch above sets them: they hold what
    // the shared steps collected for this node. The reader is shared, so they must be used before
    // it goes on to another node.
    layout->setBackGroundImageColor(fw::Color3B(_colorR, _colorG, _colorB));
    layout->setBackGroundImageOpacity(lowByte(_opacity));
    if (layout->isBackGroundImageScale9Enabled()) {
        layout->setBackGroundImageCapInsets(capInsets);
    }
    // A file without layoutType arrives here with 0, which replaces the type the layout had.
    layout->setLayoutType(layoutType(type));
    endBinaryProperties(widget);
}

// Gathers the shared fields in plain values, leaving it to the caller to create its own kind of
// table. Everything that needs an offset, the widget options and the image reference, is finished
// in the builder here, so no table may be open when this is called.
LayoutReader::XmlLayoutFields LayoutReader::readXmlLayoutFields(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    XmlLayoutFields fields;
    fields.widgetOptions =
        flatbuffers::Offset<NodeOptionsTable>(WidgetReader::buildOptionsFromXml(objectData, builder).o);
    bool clip = false, scale9 = false;
    int colorTypeValue = 0, opacity = 255;
    XmlCapInsets insets;
    // The attributes are read before the children because a Size child is used only when
    // Scale9Enable was found on. Each attribute is offered to the cap insets first, and to the
    // option list only if they did not take it.
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (!insets.readAttribute(a->Name(), a->Value())) {
            readXmlOption(a->Name(), a->Value(),
                          {{"ClipAble", &clip},
                           {"ComboBoxIndex", &colorTypeValue},
                           {"BackColorAlpha", &opacity},
                           {"Scale9Enable", &scale9}});
        }
    }
    SizeStruct scale9Size(0, 0);
    ColorStruct solid(255, 0, 0, 0), start(255, 0, 0, 0), end(255, 0, 0, 0);
    ColorVectorStruct vector(0.0f, -0.5f);
    const XmlFileData file = readXmlFileData(objectData, true, builder);
    // A colour child's bytes over black; its "A" is ignored.
    auto readRgb = [](const tinyxml2::XMLElement* e) { return readXmlColor(e, ColorStruct(255, 0, 0, 0), false); };
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const char* name = child->Name();
        if (is(name, "Size") && scale9) {
            // The struct's current values are the starting point, so an attribute that is missing
            // leaves its side alone. Likewise below: a ColorVector with only ScaleX="1" gives (1,
            // -0.5).
            float w = scale9Size.width(), h = scale9Size.height();
            readXmlOptions(child, {{"X", &w}, {"Y", &h}});
            scale9Size = SizeStruct(w, h);
        } else if (is(name, "SingleColor")) {
            solid = readRgb(child);
        } else if (is(name, "FirstColor")) {
            start = readRgb(child);
        } else if (is(name, "EndColor")) {
            end = readRgb(child);
        } else if (is(name, "ColorVector")) {
            float x = vector.x(), y = vector.y();
            readXmlOptions(child, {{"ScaleX", &x}, {"ScaleY", &y}});
            vector = ColorVectorStruct(x, y);
        }
    }
    // This writes two strings and a table into the builder, and neither may happen while another
    // table is being built.
    fields.image = CreateResourceRefTableDirect(*builder, file.path.c_str(), file.plist.c_str(), file.type);
    fields.clip = clip;
    fields.scale9 = scale9;
    // Stored as read, without a range check; colorType does that when the table is applied.
    fields.colorType = colorTypeValue;
    fields.opacity = lowByte(opacity);
    fields.solid = solid;
    fields.start = start;
    fields.end = end;
    fields.vector = vector;
    fields.insets = insets.table();
    fields.scale9Size = scale9Size;
    return fields;
}

flatbuffers::Offset<flatbuffers::Table> LayoutReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    // Offset 0 is the null offset of FlatBuffers, so the caller gets no options rather than an
    // empty table.
    if (!objectData || !builder) {
        return 0;
    }
    // The structs are passed by address and copied into the table, so this local only has to live
    // until the call returns.
    const XmlLayoutFields f = readXmlLayoutFields(objectData, builder);
    const auto table = CreateLayoutOptionsTable(*builder, f.widgetOptions, f.image, f.clip, &f.solid, &f.start, &f.end,
                                                f.colorType, f.opacity, &f.vector, &f.insets, &f.scale9Size, f.scale9);
    return asOptionsTable(table);
}

void LayoutReader::applyOptions(fw::ui::Layout* layout, const LayoutOptionsTable* options)
{
    // The size step also applies the common widget options, so these come after the background,
    // and the layout's own size after them.
    applyLayoutBackground(layout, options);
    applyLayoutSize(layout, options);
}

void LayoutReader::applyLayoutBackground(Layout* layout, const LayoutOptionsTable* options)
{
    layout->setClippingEnabled(options->clip_enabled());
    layout->setBackGroundImageScale9Enabled(options->background_scale9_enabled());
    const fw::Color3B solid = rgb(options->background_color());
    const fw::Color3B start = rgb(options->background_start_color());
    const fw::Color3B end = rgb(options->background_end_color());
    const ColorVectorStruct* vector = options->color_vector();
    // A table without a vector reads as (0, 0), not as the (0, -0.5) that the XML path writes by
    // default.
    layout->setBackGroundColorVector(vector ? fw::Vec2(vector->x(), vector->y()) : fw::Vec2(0.0f, 0.0f));
    layout->setBackGroundColorType(colorType(options->background_color_type()));
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(solid);
    layout->setBackGroundColorOpacity(options->background_color_opacity());

    // The image is set only when it can be found. Type 0 is a file, whose name must be accepted
    // and which must exist; type 1 is a sprite frame, which must already be in the cache, since
    // the plist stored beside it is not loaded here. With another type or an empty path the layout
    // keeps the background it has.
    if (const ResourceRefTable* image = options->background_image()) {
        const std::string path = image->path() ? image->path()->str() : std::string();
        if (!path.empty()) {
            if (image->resource_type() == 0) {
                if (fw::acceptReferencedName("ATLoader", path) && fw::FileUtils::getInstance()->isFileExist(path)) {
                    layout->setBackGroundImage(path, fw::ui::TextureSource::LOCAL_FILE);
                }
            } else if (image->resource_type() == 1 && fw::SpriteFrameCache::getInstance()->getSpriteFrameByName(path)) {
                layout->setBackGroundImage(path, fw::ui::TextureSource::SPRITE_FRAME);
            }
        }
    }

    const NodeOptionsTable* widgetOptions = options->widget_options();
    if (widgetOptions) {
        // Here a missing colour means white, unlike the background colours above, which turn
        // black.
        const ColorStruct* color = widgetOptions->color();
        layout->setColor(color ? fw::Color3B(color->r(), color->g(), color->b()) : fw::Color3B::WHITE);
        layout->setOpacity(widgetOptions->alpha());
    }
}

void LayoutReader::applyLayoutSize(Layout* layout, const LayoutOptionsTable* options)
{
    const NodeOptionsTable* widgetOptions = options->widget_options();
    // Applied before the sizes below, so that they have the last word over the common options.
    WidgetReader::applyBinaryOptions(layout, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));

    if (options->background_scale9_enabled()) {
        const CapInsetsStruct* insets = options->cap_insets();
        const SizeStruct* size = options->scale9_size();
        // A missing struct leaves the layout's insets or size as they are; the two are independent
        // of each other.
        if (insets) {
            layout->setBackGroundImageCapInsets(fw::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        }
        if (size) {
            layout->setContentSize(fw::Size(size->width(), size->height()));
        }
    } else if (!layout->isIgnoreContentAdaptWithSize() && widgetOptions && widgetOptions->size()) {
        // Reached only without nine-slicing, and only if the layout does not ignore the adaptation
        // of its content size. The point's x is the width and its y the height.
        layout->setContentSize(fw::Size(widgetOptions->size()->x(), widgetOptions->size()->y()));
    }
}

} // namespace atelier
