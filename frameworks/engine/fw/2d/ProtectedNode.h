// A node with a second child list that the ordinary child operations never
// see: widgets keep the parts they are made of there, out of reach of the
// user's addChild, getChildByTag and removeAllChildren. Protected children
// enter, exit, clean up, tint and fade with the node and interleave with the
// ordinary children by local Z order around the node's own drawing.
#pragma once

#include "2d/Node.h"

namespace fw {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();
    // Public so that a script's constructor binding can make a bare node.
    ProtectedNode() = default;

    // The child keeps its own order and tag unless given. A null child, one
    // that already has a parent, or an ancestor of this node is refused.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    // Sets the child's tag; its name is left as it is.
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    // The first protected child with the tag, in list order; null if none.
    virtual Node* getProtectedChildByTag(int tag);
    // Nothing when the child is not a protected child of this node.
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    // Sorts the protected children by sort key when they were marked.
    virtual void sortAllProtectedChildren();
    // A protected child's own setLocalZOrder lands here as well: its list is
    // then marked for sorting too.
    void reorderChild(Node* child, int localZOrder) override;

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    // Negative ordinary children, negative protected children, the node,
    // the other protected children, the other ordinary children.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Node's step first, then every protected child in list order.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    // Protected children always receive this node's displayed colour and
    // opacity, whether cascading is on or not.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    // Cleans up and releases the protected children.
    ~ProtectedNode() override;

    // Sorts both child lists and visits them with the node's own draw in
    // between: children and protected children below z 0, the node (when
    // its camera sees it), then the rest; under the model-view already pushed.
    void visitChildrenAndSelf(Renderer* renderer, uint32_t flags, bool visibleByCamera);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;

private:
    void forEachProtectedChild(void (*call)(Node*));
};

} // namespace fw
