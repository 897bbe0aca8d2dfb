#include "editor-support/atelier/readers/SliderReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/widgets/Slider.h"

namespace atelier {

namespace {

using fw::ui::Slider;
using fw::ui::TextureSource;

// The five textures in field order: XML element, JSON key, loading operation.
const char* const kXmlNames[] = {"BackGroundData", "BallNormalData", "BallPressedData", "BallDisabledData",
                                 "ProgressBarData"};
const char* const kJsonKeys[] = {"barFileNameData", "ballNormalData", "ballPressedData", "ballDisabledData",
                                 "progressBarData"};
void loadTexture(Slider* slider, int which, const std::string& path, TextureSource source)
{
    switch (which) {
    case 0:
        slider->loadBarTexture(path, source);
        break;
    case 1:
        slider->loadSlidBallTextureNormal(path, source);
        break;
    case 2:
        slider->loadSlidBallTexturePressed(path, source);
        break;
    case 3:
        slider->loadSlidBallTextureDisabled(path, source);
        break;
    default:
        slider->loadProgressBarTexture(path, source);
        break;
    }
}

} // namespace

void SliderReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* slider = dynamic_cast<Slider*>(widget);
    if (!slider) {
        return;
    }
    WidgetReader::readPropertiesFromJson(widget, options);
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const bool scale9 = json->boolMember(options, "scale9Enable", false);
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->intMember(options, "percent", 0));
    const float length = json->floatMember(options, "length", 290.0f);
    auto load = [&](int i) {
        const rapidjson::Value& data = json->objectMember(options, kJsonKeys[i]);
        const int type = json->intMember(data, "resourceType", 0);
        loadTexture(slider, i, resourcePathFromJson(data, "path", type), textureSourceOf(type));
    };
    load(0);
    if (scale9) {
        slider->setContentSize(fw::Size(length, slider->getContentSize().height));
    }
    for (int i = 1; i < 5; ++i) {
        load(i);
    }
    readColorPropertiesFromJson(widget, options);
}

void SliderReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                   stExpAtelierNode* node)
{
    auto* slider = dynamic_cast<Slider*>(widget);
    if (!slider || !loader || !node) {
        return;
    }
    beginBinaryProperties(widget);
    int percent = slider->getPercent();
    float length = 0.0f;
    stExpAtelierNode* members = node->getChildArray(loader);
    for (int i = 0; i < node->getChildNum(); ++i) {
        stExpAtelierNode* member = &members[i];
        if (readBinaryProperty(widget, loader, member)) {
            continue;
        }
        const char* key = member->getName(loader);
        const char* value = member->getValue(loader);
        if (readBinaryColorProperty(widget, key, value)) {
            continue;
        }
        if (is(key, "scale9Enable")) {
            slider->setScale9Enabled(textToBool(value));
        } else if (is(key, "percent")) {
            percent = textToInt(value);
        } else if (is(key, "length")) {
            length = textToFloat(value);
        } else {
            for (int t = 0; t < 5; ++t) {
                if (is(key, kJsonKeys[t]) && member->getChildNum() > 2) {
                    const int type = textToInt(member->getChildArray(loader)[2].getValue(loader));
                    loadTexture(slider, t, resourcePathFromAtelierBinary(loader, member, type), textureSourceOf(type));
                }
            }
        }
    }
    if (slider->isScale9Enabled()) {
        // The end step sizes the widget from the collected size, so the
        // length is collected as the width or it would be lost.
        _width = length;
        slider->setContentSize(fw::Size(length, slider->getContentSize().height));
    }
    slider->setPercent(percent);
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> SliderReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    const auto widgetOptions = WidgetReader::buildOptionsFromXml(objectData, builder);
    int percent = 0;
    bool displayState = true;
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        if (is(a->Name(), "PercentInfo")) {
            percent = xmlvalue::integer(a->Value());
        } else if (is(a->Name(), "DisplayState")) {
            displayState = xmlvalue::flag(a->Value());
        }
    }
    const tinyxml2::XMLElement* elements[5];
    xmlChildren(objectData, kXmlNames, elements);
    flatbuffers::Offset<ResourceRefTable> refs[5];
    for (int i = 0; i < 5; ++i) {
        refs[i] = xmlResource(elements[i], builder);
    }
    const auto table = CreateSliderOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o),
                                                refs[0], refs[1], refs[2], refs[3], refs[4], percent, displayState);
    return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool SliderReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    const auto* table = reinterpret_cast<const SliderOptionsTable*>(options);
    return table && table->Verify(verifier);
}

void SliderReader::applyBinaryOptions(fw::Node* node, const flatbuffers::Table* table)
{
    auto* slider = dynamic_cast<Slider*>(node);
    const auto* options = reinterpret_cast<const SliderOptionsTable*>(table);
    if (!slider || !options) {
        return;
    }
    const ResourceRefTable* textures[] = {options->bar_file_name_data(), options->ball_normal_data(),
                                          options->ball_pressed_data(), options->ball_disabled_data(),
                                          options->progress_bar_data()};
    for (int i = 0; i < 5; ++i) {
        loadBinaryTexture(textures[i], true,
                          [slider, i](const std::string& p, TextureSource s) { loadTexture(slider, i, p, s); });
    }
    slider->setBright(options->displaystate());
    slider->setEnabled(options->displaystate());
    WidgetReader::applyBinaryOptions(slider, reinterpret_cast<const flatbuffers::Table*>(options->widget_options()));
    slider->setPercent(options->percent());
}

fw::Node* SliderReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    Slider* slider = Slider::create();
    if (slider) {
        applyBinaryOptions(slider, options);
    }
    return slider;
}

} // namespace atelier
