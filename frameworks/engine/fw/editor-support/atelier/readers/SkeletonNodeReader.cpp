#include "editor-support/atelier/readers/SkeletonNodeReader.h"

#include <new>

#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"

namespace atelier {

namespace {
SkeletonNodeReader* s_skeletonNodeReader = nullptr;
} // namespace

SkeletonNodeReader* SkeletonNodeReader::getInstance()
{
    if (!s_skeletonNodeReader) {
        s_skeletonNodeReader = new (std::nothrow) SkeletonNodeReader();
    }
    return s_skeletonNodeReader;
}

fw::Ref* SkeletonNodeReader::createInstance()
{
    return getInstance();
}

fw::Node* SkeletonNodeReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    return applyAll(timeline::SkeletonNode::create(), options);
}

} // namespace atelier
