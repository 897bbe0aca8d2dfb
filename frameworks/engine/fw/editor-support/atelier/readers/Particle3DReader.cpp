/*
 * Writes a 3D particle effect's options from XML and builds the running effect from them.
 * Placement is left to Node3DReader, while the file reference names the particle script. Creation
 * has a fixed order: load the script, apply the options, then start the system.
 */
#include "editor-support/atelier/readers/Particle3DReader.h"

#include <new>
#include <string>

#include "editor-support/atelier/readers/Node3DReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "platform/AssetName.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> Particle3DReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        Node3DReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> node3DOptions) {
            // Written before the table builder opens, since FlatBuffers allows no other table or
            // string to be built while one is open.
            auto fileData = Node3DReader::buildFileDataFromXml(objectData, builder);
            Particle3DOptionsTableBuilder table(*builder);
            table.add_node3d_options(flatbuffers::Offset<Node3DOptionsTable>(node3DOptions.o));
            table.add_file_data(fileData);
            return table.Finish().o;
        });
}

void Particle3DReader::applyOptions(fw::Node* node, const Particle3DOptionsTable* options)
{
    Node3DReader::applyNode3DOptionsOf(node, options);
}

fw::Node* Particle3DReader::createNodeFromBinaryOptions(const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const Particle3DOptionsTable*>(table);
    fw::PAParticleSystem3D* system = fw::PAParticleSystem3D::create();
    if (!system) {
        return nullptr;
    }
    if (options) {
        // A script that is missing or unreadable leaves an empty effect.
        const std::string path = referencedFilePath(options->file_data());
        if (Node3DReader::isFile(path)) {
            system->initWithFilePath(path);
        }
    }
    // Goes through the base's checked entry point, which skips null options, so an effect without
    // options is still started and returned.
    applyBinaryOptions(system, table);
    system->startParticleSystem();
    return system;
}

} // namespace atelier
