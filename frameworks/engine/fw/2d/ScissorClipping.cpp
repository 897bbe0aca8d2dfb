/*
 * Narrows the GL view's scissor box to a layout's rectangle before its children draw and restores
 * it afterwards. The first callback saves whether scissoring was on and which box was set, and the
 * second reads those values back, so the two must run in pairs on the same object. The rectangle
 * is worked out from the owner's world transform, cut to that of the nearest clipping layout
 * above, and cached until marked dirty.
 */
#include "2d/ScissorClipping.h"

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "math/AffineTransform.h"
#include "platform/GLView.h"
#include "renderer/GLFrameState.h"

namespace fw {

void ScissorClipping::onBeforeVisitScissor()
{
    GLView* glview = Director::getInstance()->getOpenGLView();
    if (glview == nullptr) {
        return;
    }
    _scissorOldState = glview->isScissorEnabled();
    if (!_scissorOldState) {
        GLFrameState::setScissorTest(true);
    }
    const Rect clippingRect = getClippingRect();
    _clippingOldRect = glview->getScissorRect();
    if (!_clippingOldRect.equals(clippingRect)) {
        glview->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                   clippingRect.size.height);
    }
}

void ScissorClipping::onAfterVisitScissor()
{
    // With scissoring off before, switching it off again is enough, and the box is left as it
    // stands because nothing is tested against it.
    if (!_scissorOldState) {
        GLFrameState::setScissorTest(false);
        return;
    }
    GLView* glview = Director::getInstance()->getOpenGLView();
    if (glview != nullptr && !_clippingOldRect.equals(_clippingRect)) {
        glview->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                   _clippingOldRect.size.height);
    }
}

const Rect& ScissorClipping::getClippingRect()
{
    if (!_clippingRectDirty) {
        return _clippingRect;
    }

    const Vec2 worldPos = _owner->convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = _owner->getNodeToWorldAffineTransform();
    const Size& contentSize = _owner->getContentSize();
    const float scissorWidth = contentSize.width * t.a;
    const float scissorHeight = contentSize.height * t.d;

    // The nearest clipping layout above, through an unbroken chain of layouts;
    // found anew each time, since the layout may have been moved elsewhere
    // and the old one freed.
    _clippingParent = nullptr;
    Node* parent = _owner;
    while ((parent = parent->getParent()) != nullptr) {
        auto* layout = dynamic_cast<ScissorClipping*>(parent);
        if (layout == nullptr) {
            break;
        }
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    const Vec2& anchor = _owner->getAnchorPoint();
    float x = worldPos.x - scissorWidth * anchor.x;
    float y = worldPos.y - scissorHeight * anchor.y;
    float width = scissorWidth;
    float height = scissorHeight;

    if (_clippingParent != nullptr) {
        // The parent's rectangle is already cut to its own clipping parent, so this recursion
        // takes in the whole chain.
        const Rect parentRect = _clippingParent->getClippingRect();
        // With an anchor of 0, a layout at x = 80 that is 50 wide under a parent spanning 100 to
        // 200 has a leftOffset of -20, so x becomes 100 and the width 30.
        const float leftOffset = worldPos.x - parentRect.origin.x;
        if (leftOffset < 0.0f) {
            x = parentRect.origin.x;
            width += leftOffset;
        }
        const float rightOffset = (worldPos.x + scissorWidth) - (parentRect.origin.x + parentRect.size.width);
        if (rightOffset > 0.0f) {
            width -= rightOffset;
        }
        const float topOffset = (worldPos.y + scissorHeight) - (parentRect.origin.y + parentRect.size.height);
        if (topOffset > 0.0f) {
            height -= topOffset;
        }
        const float bottomOffset = worldPos.y - parentRect.origin.y;
        if (bottomOffset < 0.0f) {
            y = parentRect.origin.y;
            height += bottomOffset;
        }
        // A layout wholly outside its parent comes out negative: at x = 0 and 50 wide under that
        // same parent, 50 - 100 = -50, which becomes a width of 0.
        if (width < 0.0f) {
            width = 0.0f;
        }
        if (height < 0.0f) {
            height = 0.0f;
        }
    }

    _clippingRect = Rect(x, y, width, height);
    _clippingRectDirty = false;
    return _clippingRect;
}

} // namespace fw
