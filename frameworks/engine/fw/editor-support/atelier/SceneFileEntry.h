// The members that every scene component naming a file has in common: its
// class name, its own name and the file it names, read from either form of
// the scene reader's entry.
#pragma once

#include <string>

namespace atelier {

struct SceneComponentData;

struct SceneFileEntry {
    std::string className;
    // Empty when the entry names none.
    std::string name;
    std::string path;
    // True when the entry came from a binary scene file.
    bool binary = false;
    // The entry's "loop" (JSON) or its member 5 (binary), as a flag.
    bool loop = false;
};

// Fills the entry from the record; false when the record has no entry, or
// the entry lacks its class name, its file data or its path, or names a
// resource of any other type than a file (0). In the binary form the file
// data is the member at fileDataIndex; a member at or past the record's
// member count counts as missing.
bool readSceneFileEntry(const SceneComponentData* record, int fileDataIndex, SceneFileEntry* out);

} // namespace atelier
