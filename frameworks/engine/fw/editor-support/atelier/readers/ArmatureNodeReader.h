// The reader of an armature placed in a layout: its data file, the movement
// it plays and whether that loops or waits on its first frame.
#pragma once

#include <string>

#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class ArmatureNodeReader : public TableReader<ArmatureNodeReader, RefNodeReader, Armature, ArmatureNodeOptionsTable>,
                           public ReaderSingleton<ArmatureNodeReader> {
    friend class ReaderSingleton<ArmatureNodeReader>;

public:
    flatbuffers::Offset<flatbuffers::Table> buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                flatbuffers::FlatBufferBuilder* builder) override;
    // Only the armature's own fields: loads the data file (adding its folder
    // to the search paths), builds the armature of the file's name and plays
    // or pauses the movement. Nothing when the file is not found.
    void applyOptions(Armature* armature, const ArmatureNodeOptionsTable* options);
    // A new armature with the options applied, then the common node options.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;

    // The armature a data file holds: the file name after the last "/" or
    // "\", without what follows its last ".".
    static std::string armatureNameOf(const std::string& path);
};

} // namespace atelier
