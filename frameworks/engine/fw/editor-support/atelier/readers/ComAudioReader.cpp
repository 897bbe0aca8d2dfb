/*
 * Carries an audio component from the editor's XML into the layout table and from the table into a
 * live ComAudio. buildOptionsFromXml lays the loop flag, volume, name and file over the common
 * node options; createComponentFromBinaryOptions later reads the file, loop flag and name back
 * from that table. The two sides meet only in ComAudioOptionsTable, so a field added to one
 * usually needs handling in the other.
 */
#include "editor-support/atelier/readers/ComAudioReader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "editor-support/atelier/ComAudio.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"

namespace atelier {

int ComAudioReader::volumeField(float volume)
{
    // Clamped first: a volume outside the int range would make the
    // truncation undefined.
    if (std::isnan(volume)) {
        // NaN fails both range comparisons below and would reach the cast, where converting it to
        // int is undefined.
        return 0;
    }
    const double v = std::trunc(static_cast<double>(volume));
    // Compared as doubles, which hold both int limits exactly; a float would round 2147483647 up
    // to 2147483648. So 0.75 gives 0, -3.9 gives -3 and 1e10 gives the int maximum.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

flatbuffers::Offset<flatbuffers::Table> ComAudioReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        NodeReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> nodeOptions) {
            bool loop = false;
            float volume = 0.0f;
            std::string name;
            readXmlOptions(objectData, {{"Loop", &loop}, {"Volume", &volume}, {"Name", &name}});
            // The file table is finished before the options table starts, because FlatBuffers
            // cannot build one table inside another.
            auto file = writeFileData(builder, readXmlFileData(objectData, false));
            // Enabled is always written false, which leaves it out of the table.
            return CreateComAudioOptionsTableDirect(*builder, flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o),
                                                    name.c_str(), false, loop, volumeField(volume), file)
                .Union()
                .o;
        });
}

void ComAudioReader::applyOptions(fw::Node* node, const ComAudioOptionsTable* options)
{
    NodeReader::applyCommonOptions(node, options->node_options());
}

fw::Node* ComAudioReader::createNodeFromBinaryOptions(const flatbuffers::Table*)
{
    return nullptr;
}

ComAudio* ComAudioReader::createComponentFromBinaryOptions(const flatbuffers::Table* table)
{
    // The cast checks nothing: the caller must pass a table written as ComAudioOptionsTable. A
    // null table stays null and is caught next.
    const auto* options = reinterpret_cast<const ComAudioOptionsTable*>(table);
    if (!options) {
        return nullptr;
    }
    ComAudio* audio = ComAudio::create();
    if (!audio) {
        return nullptr;
    }
    const ResourceRefTable* file = options->file_name_data();
    // With no file, or with another resource type, the component is still returned with its loop
    // flag and name but with no file set.
    if (file && file->resource_type() == 0) {
        audio->setFile(referencedFilePath(file).c_str());
    }
    audio->setLoop(options->loop());
    audio->setName(options->name() ? options->name()->str() : std::string());
    return audio;
}

} // namespace atelier
