// The layout's drawing: a pending layout pass first, then the plain widget
// visit, or everything it draws clipped to its rectangle, either through one
// bit of the stencil buffer (nesting by intersection with every other stencil
// user) or through the GL view's scissor box (cut to the nearest clipping
// layout above and put back afterwards).
#include "2d/Camera.h"
#include "2d/DrawNode.h"
#include "2d/core/Director.h"
#include "base/fwLog.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"
#include "ui/Layout.h"

namespace fw::ui {

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == _clippingEnabled) {
        return;
    }
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL) {
        return;
    }
    if (enabled) {
        _clippingStencil = DrawNode::create(2.0f);
        if (!_clippingStencil) {
            return;
        }
        _clippingStencil->setCameraMask(getCameraMask());
        if (_running) {
            _clippingStencil->onEnter();
        }
        _clippingStencil->retain();
        updateStencilShape();
    } else if (_clippingStencil) {
        if (_running) {
            _clippingStencil->onExit();
        }
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type != ClippingType::STENCIL && type != ClippingType::SCISSOR) {
        // Such a layout would draw neither itself nor its children.
        log("Layout: clipping type %d is neither stencil (0) nor scissor (1); ignored", static_cast<int>(type));
        return;
    }
    if (type == _clippingType) {
        return;
    }
    const bool enabled = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

void Layout::updateStencilShape()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) {
        return;
    }
    _clippingStencil->clear();
    const Vec2 corners[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f), Vec2(_contentSize.width, _contentSize.height),
                             Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil) {
        _clippingStencil->setCameraMask(mask, applyChildren);
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || !_initialised) {
        return;
    }
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
    } else if (_clippingType == ClippingType::STENCIL) {
        visitWithStencil(renderer, parentTransform, parentFlags);
    } else {
        visitWithScissor(renderer, parentTransform, parentFlags);
    }
}

void Layout::visitWithStencil(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    resolveNormalizedPosition(parentFlags);
    Camera* camera = Camera::getVisitingCamera();
    const bool visibleByCamera = !camera || (camera->getCameraFlag() & _cameraMask) != 0;
    const uint32_t flags = visibleByCamera ? processParentFlags(parentTransform, parentFlags) : parentFlags;

    _director->pushModelView(_modelViewTransform);

    // Everything below lands in the group's own queue, so that the stencil
    // steps bracket exactly this layout's drawing.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdStencil);
    if (_clippingStencil) {
        _clippingStencil->visit(renderer, _modelViewTransform, flags);
    }
    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndSelf(renderer, flags, visibleByCamera);

    _afterVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdStencil);
    renderer->popGroup();
    _director->popModelView();
}

void Layout::visitWithScissor(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // The layout's own move or resize counts as much as an ancestor's: the
    // cached rectangle would otherwise clip where the layout used to be.
    if ((parentFlags & FLAGS_DIRTY_MASK) != 0 || _transformUpdated || _contentSizeDirty) {
        setClippingRectDirty();
    }
    _beforeVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdScissor);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdScissor);
}

} // namespace fw::ui
