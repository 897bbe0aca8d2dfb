// Scrolls its children by fractions of its own movement: each child is added
// with a ratio and an offset, and whenever the node's absolute position
// changes the children are placed so that layers at different depths move at
// different speeds.
#pragma once

#include "2d/Node.h"

namespace fw {

// A child's ratio and offset. The child is not retained: the parallax node
// holds it as an ordinary child and drops the entry when it removes it.
class PointObject : public Ref {
public:
    static PointObject* create(const Vec2& ratio, const Vec2& offset);

    const Vec2& getRatio() const { return _ratio; }
    void setRatio(const Vec2& ratio) { _ratio = ratio; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    Node* getChild() const { return _child; }
    void setChild(Node* child) { _child = child; }

private:
    PointObject(const Vec2& ratio, const Vec2& offset) : _ratio(ratio), _offset(offset) {}

    Vec2 _ratio;
    Vec2 _offset;
    Node* _child = nullptr;
};

class ParallaxNode : public Node {
public:
    static ParallaxNode* create();
    // Public so that a script's constructor binding can make a bare node.
    ParallaxNode();

    // The child's position becomes offset + p x (ratio - 1) for the node's
    // absolute position p, and it joins as an ordinary child under its own
    // name. A null child, one that already has a parent, or an ancestor of
    // this node is refused.
    void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    // Without a ratio and an offset a child cannot scroll: these forms, and
    // the one- and two-argument forms that end in them, add nothing.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;

    // Drops the child's entry, then removes it as Node does.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    const Vector<PointObject*>& getParallaxEntries() const { return _parallaxArray; }

    // Re-places every child when the absolute position moved since the last
    // placement, then visits as Node does.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ~ParallaxNode() override = default;

    // The node's position plus the positions of all its ancestors; their
    // rotation, scale and anchors are not taken into account.
    Vec2 absolutePosition() const;

    Vec2 _lastPosition;
    Vector<PointObject*> _parallaxArray;
};

} // namespace fw
