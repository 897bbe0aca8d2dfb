/*
 * Writes a 2D particle system's options from XML, and makes either the system or a plain node from
 * the binary table. Both kinds of node then go through the same apply step, which sets the blend
 * function only on a real particle system and the common node options on either.
 */
#include "editor-support/atelier/readers/ParticleReader.h"

#include <new>

#include "2d/particles/ParticleSystemQuad.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> ParticleReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    // The helper gathers the arguments; the generic lambda only picks which table they are written
    // to.
    return buildFileAndBlendOptions(objectData, builder, false,
                                    [](auto&&... args) { return CreateParticleOptionsTable(args...); });
}

void ParticleReader::applyOptions(fw::Node* node, const ParticleOptionsTable* options)
{
    // Null for the plain node made below, which therefore takes the node options alone.
    auto* particles = dynamic_cast<fw::ParticleSystemQuad*>(node);
    const BlendFuncStruct* blend = options->blend_func();
    if (particles && blend) {
        particles->setBlendFunc(
            fw::BlendFunc{static_cast<uint32_t>(blend->src()), static_cast<uint32_t>(blend->dst())});
    }
    NodeReader::applyCommonOptions(node, options->node_options());
}

fw::Node* ParticleReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const ParticleOptionsTable*>(table);
    const ResourceRefTable* file = options ? options->file_name_data() : nullptr;
    const std::string path = fw::referencedFileName(
        "ATLoader", file && file->resource_type() == 0 && file->path() ? file->path()->str() : std::string());
    // The type is tested again here, so a reference of another type ends at the plain node
    // whatever the lookup says of its name.
    if (file && file->resource_type() == 0 && fw::FileUtils::getInstance()->isFileExist(path)) {
        fw::ParticleSystemQuad* particles = fw::ParticleSystemQuad::create(path);
        if (particles) {
            applyBinaryOptions(particles, table);
            particles->setPositionType(fw::ParticleSystem::PositionType::GROUPED);
        }
        // Null when the file exists but no system could be made from it; the plain node covers
        // only the other branch.
        return particles;
    }
    // A plain node with the entry's node options stands in for a missing file.
    fw::Node* node = fw::Node::create();
    if (node) {
        applyBinaryOptions(node, table);
    }
    return node;
}

} // namespace atelier
