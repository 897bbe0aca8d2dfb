/*
 * Wraps a node's subtree in renderer commands so that a grid effect can capture and redraw it. A
 * visit queues, within one group, a begin command, the grid target, the children with the node
 * itself, and an end command. The two callbacks run only when the renderer executes that queue,
 * whereas the matrix and projection changes act on the director at once and are undone before the
 * visit returns.
 */
#include "2d/actions/NodeGrid.h"

#include "2d/Camera.h"
#include "2d/actions/Grid.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "renderer/Renderer.h"

namespace fw {

NodeGrid* NodeGrid::create()
{
    return createInitialized<NodeGrid>(&NodeGrid::init);
}

NodeGrid* NodeGrid::create(const Rect& rect)
{
    NodeGrid* ret = create();
    if (ret) {
        ret->setGridRect(rect);
    }
    return ret;
}

NodeGrid::NodeGrid()
{
    // Both lambdas hold a bare this and the commands are queued by address, so the node must stay
    // alive until the renderer has run them.
    _gridBeginCommand.func = [this]() { onGridBeginDraw(); };
    _gridEndCommand.func = [this]() { onGridEndDraw(); };
}

NodeGrid::~NodeGrid()
{
    FW_SAFE_RELEASE(_nodeGrid);
    FW_SAFE_RELEASE(_gridTarget);
}

void NodeGrid::setGrid(GridBase* grid)
{
    assignRetained(_nodeGrid, grid);
}

void NodeGrid::setTarget(Node* target)
{
    assignRetained(_gridTarget, target);
}

void NodeGrid::onGridBeginDraw()
{
    if (_nodeGrid && _nodeGrid->isActive()) {
        _nodeGrid->beforeDraw();
    }
}

void NodeGrid::onGridEndDraw()
{
    if (_nodeGrid && _nodeGrid->isActive()) {
        _nodeGrid->afterDraw(this);
    }
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || _visiting) {
        return;
    }
    _visiting = true;

    // Only the transform bit goes down: the grid node does not pass on a
    // change of its parent's content size.
    const bool dirty = (parentFlags & FLAGS_TRANSFORM_DIRTY) != 0 || _transformUpdated;
    if (dirty) {
        // Computed only when something moved; otherwise the matrix kept from the last visit is
        // used again below.
        _modelViewTransform = parentTransform * getNodeToParentTransform();
    }
    _transformUpdated = false;
    const uint32_t flags = dirty ? FLAGS_TRANSFORM_DIRTY : 0;

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // Commands added from here until popGroup land in the group's queue, which keeps them between
    // the begin and end commands.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    const Director::Projection beforeProjection = _director->getProjection();
    if (_nodeGrid && _nodeGrid->isActive()) {
        _nodeGrid->set2DProjection();
    }

    _gridBeginCommand.init(_globalZOrder);
    renderer->addCommand(&_gridBeginCommand);

    if (_gridTarget) {
        _gridTarget->visit(renderer, _modelViewTransform, flags);
    }

    Camera* camera = Camera::getVisitingCamera();
    const bool visibleByCamera = camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
    // The camera mask decides only whether this node's own draw runs; the children are visited
    // either way.
    visitChildren(renderer, flags, [&] {
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
    });

    if (_nodeGrid && _nodeGrid->isActive()) {
        _director->setProjection(beforeProjection);
    }

    _gridEndCommand.init(_globalZOrder);
    renderer->addCommand(&_gridEndCommand);

    renderer->popGroup();
    _director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _visiting = false;
}

} // namespace fw
