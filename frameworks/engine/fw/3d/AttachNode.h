// A node that hangs on one bone of a skinned model: its transform is the
// bone's model-space matrix times its own, rebuilt at every visit, so the
// nodes added to it follow the bone.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Mat4.h"

namespace fw {

class Bone3D;
class Renderer;

class AttachNode : public Node {
public:
    // Autoreleased; null without a bone.
    static AttachNode* create(Bone3D* attachBone);

    Bone3D* getAttachBone() const { return _attachBone; }

    // Bone's world matrix × the node's own local transform.
    const Mat4& getNodeToParentTransform() const override;
    // Rebuilds this node's matrices every time, whatever the parent passed:
    // the bone moves without telling the node.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Following no bone; scripts construct one with new.
    AttachNode() = default;
    ~AttachNode() override;

protected:
    // Retained: a node kept by a script may outlive the model it hung on.
    Bone3D* _attachBone = nullptr;
    mutable Mat4 _transformToParent = Mat4::IDENTITY;
};

} // namespace fw
