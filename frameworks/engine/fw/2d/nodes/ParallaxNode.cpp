/*
 * Keeps layered children in place against the node's own movement. An entry in _parallaxArray
 * pairs a child with its ratio and offset; adding a child creates it, removing the child drops it,
 * and visit() walks the entries when the absolute position has changed. Entries and children must
 * stay in step, since visit() uses the entries' child pointers without a check.
 */
#include "2d/nodes/ParallaxNode.h"

#include <cfloat>
#include <cmath>

#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace fw {

namespace {

// The trailing minus p cancels the node's own shift. With offset 10, ratio 0.5 and p 100 the child
// gets 10 + 50 - 100 = -40, which is 60 in absolute terms; ratio 1 keeps it at its offset.
Vec2 placement(const PointObject* entry, const Vec2& p)
{
    const Vec2& ratio = entry->getRatio();
    const Vec2& offset = entry->getOffset();
    return Vec2(offset.x + p.x * ratio.x - p.x, offset.y + p.y * ratio.y - p.y);
}

} // namespace

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset)
{
    return autoreleased(new (std::nothrow) PointObject(ratio, offset));
}

ParallaxNode* ParallaxNode::create()
{
    return createAutoreleased<ParallaxNode>();
}

// Far from any likely first position, so that the first visit places every
// child.
ParallaxNode::ParallaxNode() : _lastPosition(-100.0f, -100.0f), _parallaxArray(5)
{
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset)
{
    // Refused before an entry exists: an entry keeps an unretained pointer
    // that only a child of this node may fill.
    if (!canAdopt(child)) {
        return;
    }
    PointObject* entry = PointObject::create(ratio, offset);
    if (!entry) {
        return;
    }
    entry->setChild(child);
    _parallaxArray.pushBack(entry);

    // Placed at once, because visit() leaves the children alone while the node stands still.
    child->setPosition(placement(entry, absolutePosition()));
    Node::addChild(child, localZOrder, child->getName());
}

void ParallaxNode::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/)
{
    log("ParallaxNode::addChild: a child needs a ratio and an offset");
}

void ParallaxNode::addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/)
{
    log("ParallaxNode::addChild: a child needs a ratio and an offset");
}

void ParallaxNode::removeChild(Node* child, bool cleanup)
{
    // The entry goes first: its pointer is unretained, and Node::removeChild may free the child.
    for (ptrdiff_t i = 0; i < _parallaxArray.size(); ++i) {
        if (_parallaxArray.at(i)->getChild() == child) {
            _parallaxArray.erase(i);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    _parallaxArray.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const
{
    Vec2 p = _position;
    for (const Node* n = _parent; n != nullptr; n = n->getParent()) {
        p = p + n->getPosition();
    }
    return p;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    const Vec2 p = absolutePosition();
    // A ratio or offset changed on an entry shows only after the node next moves.
    if (std::fabs(p.x - _lastPosition.x) >= FLT_EPSILON || std::fabs(p.y - _lastPosition.y) >= FLT_EPSILON) {
        for (PointObject* entry : _parallaxArray) {
            entry->getChild()->setPosition(placement(entry, p));
        }
        _lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace fw
