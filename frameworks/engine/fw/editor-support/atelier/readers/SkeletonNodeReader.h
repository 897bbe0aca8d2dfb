// The reader of a timeline skeleton's root: a bone reader that makes a
// skeleton, which its bones then join as the layout's tree is built.
#pragma once

#include "editor-support/atelier/readers/BoneNodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

class SkeletonNodeReader : public BoneNodeReader, public ReaderSingleton<SkeletonNodeReader> {
    friend class ReaderSingleton<SkeletonNodeReader>;

public:
    using ReaderSingleton<SkeletonNodeReader>::getInstance;
    using ReaderSingleton<SkeletonNodeReader>::createInstance;

    // A new skeleton, read as a bone.
    fw::Node* createNodeFromBinaryOptions(const flatbuffers::Table* options) override;
};

} // namespace atelier
