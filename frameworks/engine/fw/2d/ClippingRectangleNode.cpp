/*
 * Encloses the subtree's render commands between two custom commands: the first turns the scissor
 * test on and sets its box, the second turns the test off. The region and the scales are read when
 * the renderer runs the first command, not when visit queues it.
 */
#include "2d/ClippingRectangleNode.h"

#include <new>

#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "platform/GLView.h"
#include "renderer/GLFrameState.h"
#include "renderer/Renderer.h"

namespace fw {

ClippingRectangleNode::ClippingRectangleNode()
{
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
}

ClippingRectangleNode::~ClippingRectangleNode() = default;

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion)
{
    return createInitialized<ClippingRectangleNode>([&](ClippingRectangleNode* ret) {
        if (!ret->init()) {
            return false;
        }
        ret->setClippingRegion(clippingRegion);
        return true;
    });
}

ClippingRectangleNode* ClippingRectangleNode::create()
{
    return createInitialized<ClippingRectangleNode>(&ClippingRectangleNode::init);
}

void ClippingRectangleNode::onBeforeVisitScissor()
{
    if (!_clippingEnabled) {
        return;
    }
    GLFrameState::setScissorTest(true);

    // Only the scales enter: the box stays axis-aligned whatever the turns.
    float scaleX = _scaleX;
    float scaleY = _scaleY;
    // Multiplies in each ancestor's scale up to the root: a node at 2 under a parent at 0.5 gets a
    // factor of 1, so a region 100 wide stays 100 wide.
    for (Node* parent = _parent; parent != nullptr; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    // Only the origin goes through the world transform; the size uses the scale products above.
    const Vec2 origin = convertToWorldSpace(_clippingRegion.origin);
    if (GLView* glview = _director->getOpenGLView()) {
        glview->setScissorInPoints(origin.x, origin.y, _clippingRegion.size.width * scaleX,
                                   _clippingRegion.size.height * scaleY);
    }
}

void ClippingRectangleNode::onAfterVisitScissor()
{
    if (_clippingEnabled) {
        GLFrameState::setScissorTest(false);
    }
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Queued before the subtree, as its closing counterpart is queued after it.
    _beforeVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdScissor);
    Node::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdScissor);
}

} // namespace fw
