// The reader of a timeline skeleton's root: a bone reader that makes a
// skeleton, which its bones then join as the layout's tree is built.
#pragma once

#include "editor-support/atelier/readers/BoneNodeReader.h"

namespace atelier {

class SkeletonNodeReader : public BoneNodeReader {
public:
    static SkeletonNodeReader* getInstance();
    static fw::Ref* createInstance();

    // A new skeleton, read as a bone.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
