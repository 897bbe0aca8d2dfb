/*
 * Places a node under a bone by multiplying the bone's world matrix into the node's own transform,
 * and forces that product to be taken afresh on each visit.
 */
#include "3d/AttachNode.h"

#include <new>

#include "3d/Skeleton3D.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"

namespace fw {

AttachNode* AttachNode::create(Bone3D* attachBone)
{
    if (!attachBone) {
        return nullptr;
    }
    return createInitialized<AttachNode>([&](AttachNode* node) {
        if (!node->init()) {
            return false;
        }
        // Retained only once init has succeeded, so a node that failed has a null bone and its
        // destructor releases nothing.
        attachBone->retain();
        node->_attachBone = attachBone;
        return true;
    });
}

AttachNode::~AttachNode()
{
    FW_SAFE_RELEASE(_attachBone);
}

const Mat4& AttachNode::getNodeToParentTransform() const
{
    const Mat4& local = Node::getNodeToParentTransform();
    // The local transform applies first, then the bone's, so the node's position is an offset in
    // the bone's space.
    _transformToParent = _attachBone->getWorldMatrix() * local;
    // The bone may have moved since the inverse was taken.
    _inverseDirty = true;
    return _transformToParent;
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t /*parentFlags*/)
{
    Node::visit(renderer, parentTransform, FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY);
}

} // namespace fw
