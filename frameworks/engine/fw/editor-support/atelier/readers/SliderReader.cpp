/*
 * Fills a slider from three stored forms, and turns a layout XML element into the kind of table
 * that applyOptions reads. Five textures run through all these paths under one index: 0 is the
 * bar, 1 to 3 are the ball's states and 4 is the progress bar. The JSON and member-tree forms also
 * carry a scale-9 switch and a length, which becomes the slider's width when scale-9 is on.
 */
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
const char* const kSliderXmlNames[] = {"BackGroundData", "BallNormalData", "BallPressedData", "BallDisabledData",
                                       "ProgressBarData"};
// Entry i means the same texture here, in the XML names and in kSliderLoads: index 2 is
// BallPressedData, ballPressedData and loadSlidBallTexturePressed. A new order in one array needs
// the same order in the others, in the table arguments and in the texture array of applyOptions.
const char* const kSliderJsonKeys[] = {"barFileNameData", "ballNormalData", "ballPressedData", "ballDisabledData",
                                       "progressBarData"};
const TextureSlotLoad<Slider> kSliderLoads[] = {
    [](Slider* slider, const std::string& p, TextureSource s) { slider->loadBarTexture(p, s); },
    [](Slider* slider, const std::string& p, TextureSource s) { slider->loadSlidBallTextureNormal(p, s); },
    [](Slider* slider, const std::string& p, TextureSource s) { slider->loadSlidBallTexturePressed(p, s); },
    [](Slider* slider, const std::string& p, TextureSource s) { slider->loadSlidBallTextureDisabled(p, s); },
    [](Slider* slider, const std::string& p, TextureSource s) { slider->loadProgressBarTexture(p, s); },
};

void loadSliderTexture(Slider* slider, int which, const std::string& path, TextureSource source)
{
    loadTextureSlot(kSliderLoads, slider, which, path, source);
}

} // namespace

void SliderReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* slider = readJsonPropertiesAs<Slider>(widget, options);
    if (!slider) {
        return;
    }
    const JsonValueAccess* json = JsonValueAccess::getInstance();
    const bool scale9 = json->boolMember(options, "scale9Enable", false);
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->intMember(options, "percent", 0));
    // A missing length counts as 290, but the value is used only when scale-9 is on.
    const float length = json->floatMember(options, "length", 290.0f);
    auto load = [&](int i) {
        loadJsonTexture(*this, options, kSliderJsonKeys[i],
                        [slider, i](const std::string& p, TextureSource s) { loadSliderTexture(slider, i, p, s); });
    };
    // The bar goes first because the height kept below is read from the slider after this load.
    // With scale-9 on and a length of 200, the slider becomes 200 wide and keeps the height it has
    // at that point.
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
    auto* slider = beginBinaryPropertiesAs<Slider>(widget, loader, node, false);
    if (!slider) {
        return;
    }
    // Starting from the slider's present percent means that a node without a percent member leaves
    // it as it was, since setPercent is called below either way.
    int percent = slider->getPercent();
    float length = 0.0f;
    // Members are handled in the order they come, so percent and length are only noted here. They
    // are applied after the last member, when the scale-9 switch is known wherever it stood in the
    // list.
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char* value) {
        if (is(key, "scale9Enable")) {
            slider->setScale9Enabled(textToBool(value));
        } else if (is(key, "percent")) {
            percent = textToInt(value);
        } else if (is(key, "length")) {
            length = textToFloat(value);
        } else {
            for (int t = 0; t < 5; ++t) {
                // The five keys differ, so a member loads at most one texture.
                if (is(key, kSliderJsonKeys[t])) {
                    loadAtelierBinaryTexture(*this, loader, member, [slider, t](const std::string& p, TextureSource s) {
                        loadSliderTexture(slider, t, p, s);
                    });
                }
            }
        }
    });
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
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            int percent = 0;
            bool displayState = true;
            readXmlOptions(objectData, {{"PercentInfo", &percent}, {"DisplayState", &displayState}});
            // The references are written before the slider table is created, because a FlatBuffers
            // builder cannot start one object inside an unfinished table.
            flatbuffers::Offset<ResourceRefTable> refs[5];
            xmlResources(objectData, kSliderXmlNames, builder, refs);
            const auto table =
                CreateSliderOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), refs[0],
                                         refs[1], refs[2], refs[3], refs[4], percent, displayState);
            return asOptionsTable(table);
        });
}

void SliderReader::applyOptions(fw::ui::Slider* slider, const SliderOptionsTable* options)
{
    const ResourceRefTable* textures[] = {options->bar_file_name_data(), options->ball_normal_data(),
                                          options->ball_pressed_data(), options->ball_disabled_data(),
                                          options->progress_bar_data()};
    for (int i = 0; i < 5; ++i) {
        loadBinaryTexture(textures[i], true,
                          [slider, i](const std::string& p, TextureSource s) { loadSliderTexture(slider, i, p, s); });
    }
    // One stored flag sets both the bright and the enabled state. The widget options follow, and
    // the percent comes last, once the textures and those options are in place.
    slider->setBright(options->displaystate());
    slider->setEnabled(options->displaystate());
    WidgetReader::applyBinaryOptions(slider, reinterpret_cast<const flatbuffers::Table*>(options->widget_options()));
    slider->setPercent(options->percent());
}

} // namespace atelier
