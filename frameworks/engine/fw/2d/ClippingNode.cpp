/*
 * Clips by queuing commands rather than drawing at once: a visit opens a render group and queues,
 * in this order, the before-visit command, the stencil's own drawing, the after-stencil command,
 * the children and the after-visit command. The stencil state therefore changes when the renderer
 * runs the group, not during the visit. Because the stencil is not among the children, enter, exit
 * and camera mask calls are forwarded to it by hand. Threshold and inversion are kept by the
 * StencilStateManager that the queued callbacks share.
 */
#include "2d/ClippingNode.h"

#include <string>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/StencilStateManager.h"

namespace fw {

namespace {

// The program that discards fragments at or below the alpha threshold; the
// key is made once so that a visit does not build a string.
GLProgram* alphaTestProgram()
{
    static const std::string key = GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    return GLProgramCache::getInstance()->getGLProgram(key);
}

// Depth first through setGLProgram. A null program leaves the nodes alone: a
// node without a program would have nothing to draw with.
void applyProgramRecursively(Node* node, GLProgram* program)
{
    if (program == nullptr) {
        return;
    }
    node->setGLProgram(program);
    for (Node* child : node->getChildren()) {
        applyProgramRecursively(child, program);
    }
}

} // namespace

ClippingNode::ClippingNode() : _stencilStateManager(std::make_unique<StencilStateManager>())
{
    // Bound to `this` once, so queuing them every frame allocates nothing.
    _beforeVisitCmd.func = [this]() { onBeforeVisit(); };
    _afterDrawStencilCmd.func = [this]() { _stencilStateManager->onAfterDrawStencil(); };
    _afterVisitCmd.func = [this]() { _stencilStateManager->onAfterVisit(); };
}

ClippingNode::~ClippingNode()
{
    // Gives back the reference taken in setStencil, after stopping the stencil's actions, since
    // another owner may keep the node alive.
    if (_stencil) {
        _stencil->stopAllActions();
        _stencil->release();
    }
}

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    return createInitialized<ClippingNode>([&](ClippingNode* object) { return object->init(stencil); });
}

bool ClippingNode::init()
{
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil)
{
    setStencil(stencil);
    return true;
}

bool ClippingNode::hasContent() const
{
    return !_children.empty();
}

void ClippingNode::setStencil(Node* stencil)
{
    // Setting the same stencil again must change nothing: going on would release it before
    // retaining it, and could record the alpha-test program as its original one.
    if (_stencil == stencil) {
        return;
    }
    if (_stencil) {
        // The old stencil gets its exit calls while it is still retained, because the release may
        // destroy it.
        if (_stencil->isRunning()) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil == nullptr) {
        return;
    }
    _stencil->retain();
    // A stencil set while the node is running has missed onEnter, so it is brought up to date
    // here; the second call follows only when _transitionFinished is set.
    if (_running) {
        _stencil->onEnter();
        if (_transitionFinished) {
            _stencil->onEnterTransitionDidFinish();
        }
    }
    // Recorded now because a later visit may replace it with the alpha-test program.
    _originalStencilProgram = _stencil->getGLProgram();
}

float ClippingNode::getAlphaThreshold() const
{
    return _stencilStateManager->getAlphaThreshold();
}

void ClippingNode::setAlphaThreshold(float alphaThreshold)
{
    // Compared before the new value is stored, as the manager must still hold the old one: going
    // from 0.5 to 1 restores the program, while 1 to 1 or 0.5 to 0.3 leaves it alone.
    if (alphaThreshold == 1.0f && _stencilStateManager->getAlphaThreshold() != 1.0f && _stencil) {
        applyProgramRecursively(_stencil, _originalStencilProgram);
    }
    _stencilStateManager->setAlphaThreshold(alphaThreshold);
}

bool ClippingNode::isInverted() const
{
    return _stencilStateManager->isInverted();
}

void ClippingNode::setInverted(bool inverted)
{
    _stencilStateManager->setInverted(inverted);
}

// ---------------------------------------------------------------- life cycle

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (_stencil) {
        _stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil) {
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart()
{
    // The reverse of entering: the stencil entered after the node, so it leaves before it.
    if (_stencil) {
        _stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil) {
        _stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::setCameraMask(unsigned short mask, bool applyChildren)
{
    Node::setCameraMask(mask, applyChildren);
    if (_stencil) {
        _stencil->setCameraMask(mask, applyChildren);
    }
}

// ---------------------------------------------------------------- drawing

void ClippingNode::onBeforeVisit()
{
    _stencilStateManager->onBeforeVisit();
    // The threshold is set when the stencil is about to draw, not when it
    // was queued: clipping nodes with different thresholds share the program.
    const float threshold = _stencilStateManager->getAlphaThreshold();
    if (threshold < 1.0f) {
        if (GLProgram* program = alphaTestProgram()) {
            static const std::string uniform = GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE;
            // GL sets a uniform on the program in use, so use() has to come first.
            program->use();
            program->setUniformLocationF32(program->getUniformLocation(uniform), threshold);
        }
    }
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Leaves before anything is pushed, so the group and model view pushes below stay paired with
    // their pops.
    if (!_visible || !hasContent()) {
        return;
    }
    resolveNormalizedPosition(parentFlags);
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    _director->pushModelView(_modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmd);

    // Repeated on each visit below 1, so nodes added to the stencil since the last visit get the
    // program too.
    if (_stencilStateManager->getAlphaThreshold() < 1.0f && _stencil) {
        applyProgramRecursively(_stencil, alphaTestProgram());
    }
    if (_stencil) {
        // The stencil receives this node's model view as its parent transform, which places it in
        // node space like a child.
        _stencil->visit(renderer, _modelViewTransform, flags);
    }

    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    Camera* camera = Camera::getVisitingCamera();
    // The camera test holds back only this node's own draw; the stencil commands are queued either
    // way.
    const bool visibleByCamera = camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
    visitChildren(renderer, flags, [&] {
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
    });

    _afterVisitCmd.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    _director->popModelView();
}

} // namespace fw
