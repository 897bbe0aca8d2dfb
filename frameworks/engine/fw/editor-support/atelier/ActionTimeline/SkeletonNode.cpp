#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"

#include <new>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace atelier {
namespace timeline {

SkeletonNode* SkeletonNode::create()
{
    auto* skeleton = new (std::nothrow) SkeletonNode();
    if (skeleton && skeleton->init()) {
        skeleton->autorelease();
        return skeleton;
    }
    delete skeleton;
    return nullptr;
}

SkeletonNode::~SkeletonNode()
{
    // Bones that outlive the skeleton must not point at it: those in the
    // map, and namesakes that are only in the tree.
    for (auto& entry : _subBonesMap) {
        entry.second->_rootSkeleton = nullptr;
    }
    for (BoneNode* bone : getAllSubBones()) {
        if (bone->_rootSkeleton == this) {
            bone->_rootSkeleton = nullptr;
        }
    }
}

bool SkeletonNode::init()
{
    _rackLength = 20;
    _rackWidth = 20;
    rebuildRackVertices();
    setGLProgramState(
        fw::GLProgramState::getOrCreateWithGLProgramName(fw::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    _rootSkeleton = this;
    return true;
}

} // namespace timeline
} // namespace atelier
