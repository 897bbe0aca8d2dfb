/*
 * Sets up a loading bar from JSON, from the binary node tree or from a flatbuffer table, and
 * builds that table from XML. Direction numbers from all three sources pass through one helper,
 * which turns 1 into RIGHT and everything else into LEFT. Nine-slicing is read only from JSON and
 * the binary tree; the table holds texture, percent and direction beside the common widget
 * options.
 */
#include "editor-support/atelier/readers/LoadingBarReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/widgets/LoadingBar.h"

namespace atelier {

namespace {

using fw::ui::LoadingBar;
using fw::ui::TextureSource;

// Files may name any direction; the bar knows two, and 0 is the first.
LoadingBar::BarDirection direction(int value)
{
    return value == 1 ? LoadingBar::BarDirection::RIGHT : LoadingBar::BarDirection::LEFT;
}

} // namespace

void LoadingBarReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* bar = readJsonPropertiesAs<LoadingBar>(widget, options);
    if (!bar) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    loadJsonTexture(*this, options, "textureData",
                    [bar](const std::string& p, TextureSource s) { bar->loadTexture(p, s); });
    const bool scale9 = json->boolMember(options, "scale9Enable", false);
    bar->setScale9Enabled(scale9);
    if (scale9) {
        bar->setCapInsets(capInsetsFromJson(options, 1.0f));
    }
    // A missing width or height counts as 0 here; it does not leave the bar's present size alone.
    bar->setContentSize(
        fw::Size(json->floatMember(options, "width", 0.0f), json->floatMember(options, "height", 0.0f)));
    bar->setDirection(direction(json->intMember(options, "direction", 0)));
    // JSON without a percent gives a full bar, while the XML builder below starts from 80.
    bar->setPercent(static_cast<float>(json->intMember(options, "percent", 100)));
    readColorPropertiesFromJson(widget, options);
}

void LoadingBarReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                       stExpAtelierNode* node)
{
    auto* bar = beginBinaryPropertiesAs<LoadingBar>(widget, loader, node, true);
    if (!bar) {
        return;
    }
    // The bar keeps its percent within 0 to 100, so it truncates safely.
    int percent = static_cast<int>(bar->getPercent());
    // The insets arrive as separate keys in any order, so they are gathered here and set once
    // after the loop.
    fw::Rect capInsets;
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (readBinaryCapInset(key, value, &capInsets)) {
            return;
        }
        if (is(key, "scale9Enable")) {
            bar->setScale9Enabled(textToBool(value));
        } else if (is(key, "textureData")) {
            // Passes the member, not the node, because the texture is described by that member's
            // own subtree.
            loadAtelierBinaryTexture(*this, loader, member,
                                     [bar](const std::string& p, TextureSource s) { bar->loadTexture(p, s); });
        } else if (is(key, "direction")) {
            bar->setDirection(direction(textToInt(value)));
        } else if (is(key, "percent")) {
            percent = textToInt(value);
        }
    });
    // Tested only after the loop, since "scale9Enable" may come after the inset keys. With slicing
    // off, the gathered insets are dropped.
    if (bar->isScale9Enabled()) {
        bar->setCapInsets(capInsets);
    }
    bar->setPercent(static_cast<float>(percent));
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> LoadingBarReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            // These are the stored values when the XML names neither attribute: direction 0, which
            // loads as LEFT, and 80 percent.
            int directionValue = 0, percent = 80;
            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                if (is(a->Name(), "ProgressType")) {
                    // Any word other than "Left_To_Right" stores 1, which loads as RIGHT.
                    directionValue = is(a->Value(), "Left_To_Right") ? 0 : 1;
                } else if (is(a->Name(), "ProgressInfo")) {
                    percent = xmlvalue::integer(a->Value());
                }
            }
            const char* const names[] = {"ImageFileData"};
            const tinyxml2::XMLElement* file[1];
            xmlChildren(objectData, names, file);
            // The resource reference has to be finished before the options table is started, as
            // FlatBuffers cannot build one table inside another.
            const auto ref = xmlResource(file[0], builder);
            const auto table = CreateLoadingBarOptionsTable(
                *builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), ref, percent, directionValue);
            return asOptionsTable(table);
        });
}

void LoadingBarReader::applyOptions(fw::ui::LoadingBar* bar, const LoadingBarOptionsTable* options)
{
    loadBinaryTexture(options->texture_data(), true,
                      [bar](const std::string& p, TextureSource s) { bar->loadTexture(p, s); });
    bar->setDirection(direction(options->direction()));
    bar->setPercent(static_cast<float>(options->percent()));
    // The qualified call runs the base version on the nested widget table. It comes last, so where
    // both set the same property the common value wins.
    WidgetReader::applyBinaryOptions(bar, reinterpret_cast<const flatbuffers::Table*>(options->widget_options()));
}

} // namespace atelier
