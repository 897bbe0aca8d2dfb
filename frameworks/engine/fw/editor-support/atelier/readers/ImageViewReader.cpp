/*
 * Fills an image view from each stored form of its properties. JSON and the binary node tree are
 * read straight into the widget, while editor XML is first turned into an options table by
 * buildOptionsFromXml, which applyOptions then reads. The common widget properties are left to the
 * shared helpers and WidgetReader; the code here adds the texture and the nine-slice settings.
 * Order matters on every path: the nine-slice flag is set before the cap insets, and the table
 * path sets the size after the widget options, so that its own size stands.
 */
#include "editor-support/atelier/readers/ImageViewReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/widgets/ImageView.h"

namespace atelier {

namespace {

using fw::ui::ImageView;
using fw::ui::TextureSource;

} // namespace

void ImageViewReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* image = readJsonPropertiesAs<ImageView>(widget, options);
    if (!image) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const rapidjson::Value& data = json->objectMember(options, "fileNameData");
    const int type = json->intMember(data, "resourceType", 0);
    const char* path = json->textMember(data, "path", nullptr);
    // With no path, or an empty one, nothing is loaded and the image keeps the texture it already
    // has.
    if (path && *path) {
        image->loadTexture(resourcePathFromJson(data, "path", type), textureSourceOf(type));
    }
    const bool scale9 = json->boolMember(options, "scale9Enable", false);
    image->setScale9Enabled(scale9);
    // The nine-slice size and insets count only when the flag is on; a missing width or height
    // then falls back to 80. With the flag off, the size set by the common properties stays.
    if (scale9) {
        image->setContentSize(fw::Size(json->floatMember(options, "scale9Width", 80.0f),
                                       json->floatMember(options, "scale9Height", 80.0f)));
        image->setCapInsets(capInsetsFromJson(options, 1.0f));
    }
    readColorPropertiesFromJson(widget, options);
}

void ImageViewReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                      stExpAtelierNode* node)
{
    auto* image = beginBinaryPropertiesAs<ImageView>(widget, loader, node, true);
    if (!image) {
        return;
    }
    // Gathered during the loop and applied after it, because the insets arrive as separate members
    // and scale9Enable may stand before, between or after them.
    fw::Rect capInsets;
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (readBinaryCapInset(key, value, &capInsets)) {
            return;
        }
        if (is(key, "scale9Enable")) {
            image->setScale9Enabled(textToBool(value));
        } else if (is(key, "fileNameData")) {
            loadAtelierBinaryTexture(*this, loader, member, [image](const std::string& path, TextureSource s) {
                if (!path.empty()) {
                    image->loadTexture(path, s);
                }
            });
        } else if (is(key, "scale9Width")) {
            // The end step sizes the widget from the collected size, so the
            // nine-slice size is collected too or it would be lost.
            _width = textToFloat(value);
            // Only one side changes at a time, so width and height may come in either order. From
            // 100 x 40, a scale9Width of 200 gives 200 x 40, and a scale9Height of 60 then gives
            // 200 x 60.
            image->setContentSize(fw::Size(_width, image->getContentSize().height));
        } else if (is(key, "scale9Height")) {
            _height = textToFloat(value);
            image->setContentSize(fw::Size(image->getContentSize().width, _height));
        }
    });
    // The flag has its final value only here; insets read for an image without nine-slicing are
    // dropped.
    if (image->isScale9Enabled()) {
        image->setCapInsets(capInsets);
    }
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> ImageViewReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                             flatbuffers::FlatBufferBuilder* builder)
{
    using namespace xmlvalue;
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            bool scale9 = false;
            float sizeW = 0, sizeH = 0;
            XmlCapInsets capInsets;
            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                if (is(a->Name(), "Scale9Enable")) {
                    scale9 = scale9 || flag(a->Value());
                } else {
                    capInsets.readAttribute(a->Name(), a->Value());
                }
            }
            const tinyxml2::XMLElement* file = nullptr;
            for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                // The attributes were all read before the children, so the flag is settled here.
                // Without nine-slicing the stored size stays 0 x 0, and applyOptions takes the
                // size from the widget options instead.
                if (is(child->Name(), "Size") && scale9) {
                    readXmlOptions(child, {{"X", &sizeW}, {"Y", &sizeH}});
                } else if (is(child->Name(), "FileData")) {
                    file = child;
                }
            }
            // The resource reference must be finished before the options table is started, since
            // FlatBuffers cannot nest one table under construction inside another. The insets and
            // size are structs, copied into the table itself, so locals are enough.
            const auto ref = xmlResource(file, builder);
            const CapInsetsStruct insets = capInsets.table();
            const SizeStruct size(sizeW, sizeH);
            const auto table = CreateImageViewOptionsTable(
                *builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), ref, &insets, &size, scale9);
            return asOptionsTable(table);
        });
}

void ImageViewReader::applyOptions(fw::ui::ImageView* image, const ImageViewOptionsTable* options)
{
    loadBinaryTexture(options->file_name_data(), true,
                      [image](const std::string& p, TextureSource s) { image->loadTexture(p, s); });
    const bool scale9 = options->scale9_enabled();
    image->setScale9Enabled(scale9);
    const NodeOptionsTable* widgetOptions = options->widget_options();
    // This has to come before the size is set below, or the common options could overwrite it.
    WidgetReader::applyBinaryOptions(image, reinterpret_cast<const flatbuffers::Table*>(widgetOptions));
    // Missing structs (never written so) read as zero.
    if (scale9) {
        image->setUnifySizeEnabled(false);
        image->ignoreContentAdaptWithSize(false);
        const SizeStruct* size = options->scale9_size();
        image->setContentSize(size ? fw::Size(size->width(), size->height()) : fw::Size());
        const CapInsetsStruct* insets = options->cap_insets();
        image->setCapInsets(insets ? fw::Rect(insets->x(), insets->y(), insets->width(), insets->height())
                                   : fw::Rect());
    } else {
        // Here the size is stored as a point: x is the width and y the height.
        const PointStruct* size = widgetOptions ? widgetOptions->size() : nullptr;
        image->setContentSize(size ? fw::Size(size->x(), size->y()) : fw::Size());
    }
}

} // namespace atelier
