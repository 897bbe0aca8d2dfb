/*
 * Turns a light in editor XML into an options table, and such a table into a node with a light
 * below it. The XML step lets Node3DReader write the placement first and then adds the light's own
 * fields. When loading, createNodeFromBinaryOptions makes the light through createLight, hangs it
 * under a plain node and then places that node, so the light moves with its parent.
 */
#include "editor-support/atelier/readers/Light3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "3d/Light.h"
#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"

namespace atelier {

namespace {

// Degrees to radians as the editor's files were made with: single precision.
constexpr float kRadiansPerDegree = 0.017453292f;

// Chooses the light class by the stored number, and returns null for one it does not know. Only
// point and spot lights use the range. Directions and positions are fixed, because the placement
// belongs to the carrying node.
fw::BaseLight* createLight(const Light3DOptionsTable* options)
{
    const fw::Color3B white(255, 255, 255);
    switch (options->type()) {
    case 0:
        return fw::DirectionLight::create(fw::Vec3(0.0f, 0.0f, 1.0f), white);
    case 1:
        return fw::PointLight::create(fw::Vec3(0.0f, 0.0f, 0.0f), white, options->range());
    // The stored angle is halved and then converted: 30 degrees become 15, or about 0.262 radians.
    // The inner angle is 0.
    case 2:
        // The editor's outer angle is the cone's full width.
        return fw::SpotLight::create(fw::Vec3(0.0f, 0.0f, 1.0f), fw::Vec3(0.0f, 0.0f, 0.0f), white, 0.0f,
                                     options->outer_angle() * 0.5f * kRadiansPerDegree, options->range());
    case 3:
        return fw::AmbientLight::create(white);
    default:
        return nullptr;
    }
}

} // namespace

flatbuffers::Offset<flatbuffers::Table> Light3DReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                           flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        Node3DReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> node3DOptions) {
            // These starting values are what the table gets when an attribute is missing: an
            // enabled directional light of intensity 1, with a range of 5 and an outer angle of 30
            // degrees.
            bool enabled = true;
            int32_t type = 0;
            int32_t flag = 0;
            float intensity = 1.0f;
            float range = 5.0f;
            float outerAngle = 30.0f;
            // The order of the words is the numbering that createLight switches on, SPOT being 2,
            // so the two must change together.
            const XmlChoice typeWords{&type, {"DIRECTIONAL", "POINT", "SPOT", "AMBIENT"}};
            for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
                if (is(a->Name(), "Flag")) {
                    flag = Node3DReader::lightFlagFromName(a->Value(), flag);
                } else {
                    readXmlOption(a->Name(), a->Value(),
                                  {{"Type", &typeWords},
                                   {"Intensity", &intensity},
                                   {"Range", &range},
                                   {"OuterAngle", &outerAngle},
                                   {"Enable", &enabled}});
                }
            }
            // Opened only after the placement table is finished, as FlatBuffers tables cannot be
            // built inside one another.
            Light3DOptionsTableBuilder table(*builder);
            table.add_node3d_options(flatbuffers::Offset<Node3DOptionsTable>(node3DOptions.o));
            table.add_enabled(enabled);
            table.add_type(type);
            table.add_flag(flag);
            table.add_intensity(intensity);
            table.add_range(range);
            table.add_outer_angle(outerAngle);
            return table.Finish().o;
        });
}

void Light3DReader::applyOptions(fw::Node* node, const Light3DOptionsTable* options)
{
    Node3DReader::applyNode3DOptionsOf(node, options);
}

fw::Node* Light3DReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const Light3DOptionsTable*>(table);
    fw::Node* node = fw::Node::create();
    if (!node) {
        return nullptr;
    }
    // An unknown type gives the carrying node alone.
    if (fw::BaseLight* light = options ? createLight(options) : nullptr) {
        light->setIntensity(options->intensity());
        light->setEnabled(options->enabled());
        light->setLightFlag(static_cast<uint32_t>(options->flag()));
        node->addChild(light);
    }
    // Runs whether or not a light was made, so a node of unknown type still gets its placement.
    applyBinaryOptions(node, table);
    return node;
}

} // namespace atelier
