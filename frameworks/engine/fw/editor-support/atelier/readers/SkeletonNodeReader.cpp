/*
 * Makes a timeline skeleton and passes it with the stored options to applyAll, whose result is the
 * node returned.
 */
#include "editor-support/atelier/readers/SkeletonNodeReader.h"

#include <new>

#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

fw::Node* SkeletonNodeReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    return applyAll(timeline::SkeletonNode::create(), options);
}

} // namespace atelier
