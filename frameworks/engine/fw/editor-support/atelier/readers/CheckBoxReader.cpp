/*
 * Loads the five images of a check box from JSON, the older binary node tree, XML or a FlatBuffers
 * table. Parallel arrays tie an image's XML name, JSON key and loading call to one index, and the
 * loops of the readers run over that index. XML is packed into a table by buildOptionsFromXml,
 * which applyOptions later puts on the widget along with the selection and the display state. The
 * JSON and binary readers add just the images to what the shared helpers read.
 */
#include "editor-support/atelier/readers/CheckBoxReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/TextureLookup.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/widgets/CheckBox.h"

namespace atelier {

namespace {

using fw::ui::AbstractCheckButton;
using fw::ui::CheckBox;
using fw::ui::TextureSource;

// The five textures in field order: XML element, JSON key, loading operation.
const char* const kCheckBoxXmlNames[] = {"NormalBackFileData", "PressedBackFileData", "NodeNormalFileData",
                                         "DisableBackFileData", "NodeDisableFileData"};
// Also the member names of the binary node tree. Index 2, for example, pairs NodeNormalFileData
// with frontCrossData and loadTextureFrontCross, so a change of order has to be made in the three
// arrays, in the list in applyOptions and in the arguments of the table's create call.
const char* const kCheckBoxJsonKeys[] = {"backGroundBoxData", "backGroundBoxSelectedData", "frontCrossData",
                                         "backGroundBoxDisabledData", "frontCrossDisabledData"};
// Captureless lambdas over the abstract base class, so the list is not bound to CheckBox itself;
// the widget is passed in as the first argument.
const TextureSlotLoad<AbstractCheckButton> kCheckBoxLoads[] = {
    [](AbstractCheckButton* b, const std::string& p, TextureSource s) { b->loadTextureBackGround(p, s); },
    [](AbstractCheckButton* b, const std::string& p, TextureSource s) { b->loadTextureBackGroundSelected(p, s); },
    [](AbstractCheckButton* b, const std::string& p, TextureSource s) { b->loadTextureFrontCross(p, s); },
    [](AbstractCheckButton* b, const std::string& p, TextureSource s) { b->loadTextureBackGroundDisabled(p, s); },
    [](AbstractCheckButton* b, const std::string& p, TextureSource s) { b->loadTextureFrontCrossDisabled(p, s); },
};

void loadCheckBoxTexture(AbstractCheckButton* box, int which, const std::string& path, TextureSource source)
{
    loadTextureSlot(kCheckBoxLoads, box, which, path, source);
}

} // namespace

void CheckBoxReader::readPropertiesFromJson(fw::ui::Widget* widget, const rapidjson::Value& options)
{
    auto* box = readJsonPropertiesAs<CheckBox>(widget, options);
    if (!box) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        // The lambda captures the index by value and hands it on, so the texture found under key i
        // lands in slot i.
        loadJsonTexture(*this, options, kCheckBoxJsonKeys[i],
                        [box, i](const std::string& p, TextureSource s) { loadCheckBoxTexture(box, i, p, s); });
    }
    readColorPropertiesFromJson(widget, options);
}

void CheckBoxReader::readPropertiesFromAtelierBinary(fw::ui::Widget* widget, AtelierLoader* loader,
                                                     stExpAtelierNode* node)
{
    auto* box = beginBinaryPropertiesAs<CheckBox>(widget, loader, node, false);
    if (!box) {
        return;
    }
    readBinaryMembers(widget, loader, node, [&](stExpAtelierNode* member, const char* key, const char*) {
        for (int t = 0; t < 5; ++t) {
            // The five keys differ, so at most one slot matches a member; a member with another
            // name falls through the loop without effect.
            if (std::strcmp(key, kCheckBoxJsonKeys[t]) == 0) {
                loadAtelierBinaryTexture(*this, loader, member, [box, t](const std::string& p, TextureSource s) {
                    loadCheckBoxTexture(box, t, p, s);
                });
            }
        }
    });
    endBinaryProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions<WidgetReader>(
        this, objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> widgetOptions) {
            // Starting values for absent attributes: a box that mentions neither is stored as
            // unselected and enabled.
            bool selected = false, displayState = true;
            readXmlOptions(objectData, {{"CheckedState", &selected}, {"DisplayState", &displayState}});
            flatbuffers::Offset<ResourceRefTable> refs[5];
            // Fills the offsets in the order of the XML names, which is the order the create call
            // below takes them in. They must be complete before that call, since FlatBuffers does
            // not allow one table to be built inside another.
            xmlResources(objectData, kCheckBoxXmlNames, builder, refs);
            const auto table =
                CreateCheckBoxOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(widgetOptions.o), refs[0],
                                           refs[1], refs[2], refs[3], refs[4], selected, displayState);
            return asOptionsTable(table);
        });
}

void CheckBoxReader::applyOptions(fw::ui::CheckBox* box, const CheckBoxOptionsTable* options)
{
    // Listed in the same order as kCheckBoxLoads, since the position here selects the loading
    // call: the disabled background is at 3 and the disabled cross at 4.
    const ResourceRefTable* textures[] = {options->back_ground_box_data(), options->back_ground_box_selected_data(),
                                          options->front_cross_data(), options->back_ground_box_disabled_data(),
                                          options->front_cross_disabled_data()};
    for (int i = 0; i < 5; ++i) {
        loadBinaryTexture(textures[i], false,
                          [box, i](const std::string& p, TextureSource s) { loadCheckBoxTexture(box, i, p, s); });
    }
    box->setSelected(options->selected_state());
    // One stored flag drives both the look and the response to touch: a false display state dims
    // the box and disables it.
    box->setBright(options->displaystate());
    box->setEnabled(options->displaystate());
    // The common options come last, so where they touch a property set above, theirs is the value
    // that stays.
    WidgetReader::applyBinaryOptions(box, reinterpret_cast<const flatbuffers::Table*>(options->widget_options()));
}

} // namespace atelier
