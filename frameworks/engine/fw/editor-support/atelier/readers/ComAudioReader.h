// The reader of an audio component in a layout. The layout loader builds the
// entry's node itself and adds the component this reader makes to it.
#pragma once

#include "base/Ref.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ComAudio;

class ComAudioReader : public fw::Ref, public NodeReaderProtocol, public ReaderSingleton<ComAudioReader> {
    friend class ReaderSingleton<ComAudioReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // The node options of field 0.
    void applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options) override;
    // Null: an audio entry is a component, not a node.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
    bool verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // A new component with the entry's file, loop flag and name (the volume
    // and enabled flag are not applied); null without options.
    ComAudio* createComponentFromBinaryOptions(const flatbuffers::Table* options);

    // The editor's volume, truncated toward zero into the table's integer.
    static int volumeField(float volume);

private:
    ComAudioReader() = default;
};

} // namespace atelier
