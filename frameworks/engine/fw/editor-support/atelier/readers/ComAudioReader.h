// The reader of an audio component in a layout. The layout loader builds the
// entry's node itself and adds the component this reader makes to it.
#pragma once

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ComAudio;

class ComAudioReader : public TableReader<ComAudioReader, RefNodeReader, fw::Node, ComAudioOptionsTable>,
                       public ReaderSingleton<ComAudioReader> {
    friend class ReaderSingleton<ComAudioReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The node options of field 0.
    void applyOptions(fw::Node* node, const ComAudioOptionsTable* options);
    // Null: an audio entry is a component, not a node.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;

    // A new component with the entry's file, loop flag and name (the volume
    // and enabled flag are not applied); null without options.
    ComAudio* createComponentFromBinaryOptions(const flatbuffers::Table* options);

    // The editor's volume, truncated toward zero into the table's integer.
    static int volumeField(float volume);

private:
    ComAudioReader() = default;
};

} // namespace atelier
