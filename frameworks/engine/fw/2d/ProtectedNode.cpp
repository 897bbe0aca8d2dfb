/*
 * Gives a node a second list of children and takes it through the same stages as the ordinary one:
 * adding, ordering, drawing, entering and leaving, tinting and fading. Adding or reordering marks
 * the list as dirty, and visit sorts it just before the walk, so between frames it can be out of
 * order. The life cycle and colour overrides run Node's step first and then pass the result on to
 * the protected children. Removal by tag or by pointer ends in one detaching call, and so does
 * emptying the list, which the destructor does too.
 */
#include "2d/ProtectedNode.h"

#include <algorithm>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"

namespace fw {

ProtectedNode* ProtectedNode::create()
{
    return createInitialized<ProtectedNode>(&ProtectedNode::init);
}

ProtectedNode::~ProtectedNode()
{
    // During destruction a virtual call stays in this class, so a subclass's override of the
    // removal does not run here.
    removeAllProtectedChildrenWithCleanup(true);
}

// ---------------------------------------------------------------- the list

void ProtectedNode::addProtectedChild(Node* child)
{
    // Checked here as well as in the full overload, because the call below reads the child's order
    // and tag, which a null child does not have.
    if (!canAdopt(child)) {
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder)
{
    if (!canAdopt(child)) {
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag)
{
    // Two parents holding one child would leave the tree inconsistent.
    if (!canAdopt(child)) {
        return;
    }
    // Room for four at the first addition spares a node with few parts repeated growth of the
    // list.
    if (_protectedChildren.empty()) {
        _protectedChildren.reserve(4);
    }
    // The child goes to the end whatever its order. Adding z 5 and then z -1 leaves the list as 5,
    // -1 until the next sort.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    // The public setter, so that the dispatcher hears of the new order.
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    settleAddedChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    // Tags need not be unique: the earliest match wins, and a sort can change which child that is.
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    const ptrdiff_t index = _protectedChildren.getIndex(child);
    if (index >= 0) {
        detachChild(_protectedChildren, child, index, cleanup);
    }
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    // Removes one child per call; others with the same tag stay.
    if (Node* child = getProtectedChildByTag(tag)) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    detachAll(_protectedChildren, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    if (!child || !_protectedChildren.contains(child)) {
        return;
    }
    _reorderProtectedChildDirty = true;
    // A fresh arrival puts the child behind siblings of equal order, even when localZOrder is the
    // order it already had.
    child->updateOrderOfArrival();
    // When the order changes the setter also asks this node to reorder the
    // child among its ordinary children, which gives it one more arrival:
    // the protected order comes out the same.
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::reorderChild(Node* child, int localZOrder)
{
    Node::reorderChild(child, localZOrder);
    if (child && _protectedChildren.contains(child)) {
        _reorderProtectedChildDirty = true;
    }
}

void ProtectedNode::sortAllProtectedChildren()
{
    if (_reorderProtectedChildDirty) {
        // std::sort does not keep equal elements in sequence. The arrival part of the key is what
        // holds children of one z order in the order they came.
        std::sort(_protectedChildren.begin(), _protectedChildren.end(), [](const Node* a, const Node* b) {
            return a->getLocalZOrderAndArrival() < b->getLocalZOrderAndArrival();
        });
        _reorderProtectedChildDirty = false;
    }
}

// ---------------------------------------------------------------- visiting

void ProtectedNode::visitChildrenAndSelf(Renderer* renderer, uint32_t flags, bool visibleByCamera)
{
    sortAllProtectedChildren();
    // The protected children stand around the node's own drawing, inside
    // the ordinary ones: negative children, negative protected children,
    // the node, the other protected children, the other children.
    visitChildren(renderer, flags, [&] {
        visitInZOrder(_protectedChildren, renderer, flags, [&] {
            // The camera decides only about the node's own drawing. The children are visited
            // regardless, since their masks can differ from this one.
            if (visibleByCamera) {
                draw(renderer, _modelViewTransform, flags);
            }
        });
    });
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    resolveNormalizedPosition(parentFlags);

    Camera* camera = Camera::getVisitingCamera();
    const bool visibleByCamera = !camera || (camera->getCameraFlag() & _cameraMask) != 0;
    // A node the camera does not see skips its own transform step and hands the parent's flags on
    // unchanged.
    const uint32_t flags = visibleByCamera ? processParentFlags(parentTransform, parentFlags) : parentFlags;

    _director->pushModelView(_modelViewTransform);

    visitChildrenAndSelf(renderer, flags, visibleByCamera);

    _director->popModelView();
}

// ---------------------------------------------------------------- life cycle

void ProtectedNode::forEachProtectedChild(void (*call)(Node*))
{
    // By index, reading the size anew, as Node walks its children.
    for (ptrdiff_t i = 0; i < _protectedChildren.size(); ++i) {
        // A handler may add or remove protected children, which would invalidate an iterator; an
        // index tested against the current size stays in range.
        call(_protectedChildren.at(i));
    }
}

void ProtectedNode::onEnter()
{
    Node::onEnter();
    forEachProtectedChild([](Node* child) { child->onEnter(); });
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    forEachProtectedChild([](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    forEachProtectedChild([](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit()
{
    Node::onExit();
    forEachProtectedChild([](Node* child) { child->onExit(); });
}

void ProtectedNode::cleanup()
{
    Node::cleanup();
    forEachProtectedChild([](Node* child) { child->cleanup(); });
}

// ---------------------------------------------------------------- colour and opacity

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Has to come first: the loop passes on _displayedOpacity, which this call brings up to date.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(_displayedColor);
    }
}

void ProtectedNode::disableCascadeOpacity()
{
    Node::disableCascadeOpacity();
    for (Node* child : _protectedChildren) {
        // 255 is the neutral parent opacity, so the children show their own until
        // updateDisplayedOpacity next passes the node's value down.
        child->updateDisplayedOpacity(255);
    }
}

void ProtectedNode::disableCascadeColor()
{
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren) {
        // White leaves a child's own colour unchanged, as 255 does for opacity.
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        for (Node* child : _protectedChildren) {
            child->setCameraMask(mask, true);
        }
    }
}

} // namespace fw
