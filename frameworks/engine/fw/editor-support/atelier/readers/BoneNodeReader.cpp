/*
 * Converts a bone's XML element into a FlatBuffers options table and applies such a table to a
 * bone node. The table wraps the common node options, which arrive in the build callback as a
 * finished offset. On loading, applyAll puts the bone's own fields on the node first and the
 * common options second. It takes the node from its caller, so the same steps serve a node made
 * elsewhere.
 */
#include "editor-support/atelier/readers/BoneNodeReader.h"

#include <tinyxml2.h>

#include <cstdint>
#include <new>

#include "editor-support/atelier/ActionTimeline/BoneNode.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"

namespace atelier {

namespace {

// GL_ONE and GL_ONE_MINUS_SRC_ALPHA: what a bone without "BlendFunc" gets.
constexpr int kDefaultBlendSource = 1;
constexpr int kDefaultBlendDestination = 771;
} // namespace

flatbuffers::Offset<flatbuffers::Table> BoneNodeReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        NodeReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> nodeOptions) {
            float length = 0.0f;
            if (const char* text = objectData->Attribute("Length")) {
                length = xmlvalue::number(text);
            }
            int32_t source = kDefaultBlendSource;
            int32_t destination = kDefaultBlendDestination;
            // Src and Dst are taken independently, and a later element overrides an earlier one: a
            // lone Src="770" gives the pair 770 and 771.
            for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("BlendFunc"); e;
                 e = e->NextSiblingElement("BlendFunc")) {
                if (const char* src = e->Attribute("Src")) {
                    source = xmlvalue::integer(src);
                }
                if (const char* dst = e->Attribute("Dst")) {
                    destination = xmlvalue::integer(dst);
                }
            }
            // A FlatBuffers struct is stored inline in the table, so it needs no offset and can
            // live on the stack until the create call has copied it.
            const BlendFuncStruct blend(source, destination);
            return CreateBoneOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o), length,
                                          &blend)
                .o;
        });
}

void BoneNodeReader::applyOptions(timeline::BoneNode* bone, const BoneOptionsTable* options)
{
    bone->setDebugDrawLength(options->length());
    // Without stored blend data the node keeps the function it already has.
    if (const BlendFuncStruct* blend = options->blend_func()) {
        bone->setBlendFunc(fw::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});
    }
}

// Takes the result of a create call directly: a null node is handed back as null, and a null table
// skips the common options.
fw::Node* BoneNodeReader::applyAll(fw::Node* bone, const flatbuffers::Table* table)
{
    if (!bone) {
        return nullptr;
    }
    applyBinaryOptions(bone, table);
    const auto* options = reinterpret_cast<const BoneOptionsTable*>(table);
    if (options) {
        NodeReader::applyCommonOptions(bone, options->node_options());
    }
    return bone;
}

fw::Node* BoneNodeReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    return applyAll(timeline::BoneNode::create(), options);
}

} // namespace atelier
