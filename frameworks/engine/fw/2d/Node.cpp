#include "2d/Node.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/ActionManager.h"
#include "2d/Camera.h"
#include "2d/Director.h"
#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"

namespace fw {

Node* Node::create()
{
    auto* ret = new (std::nothrow) Node();
    if (ret && ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

Node::Node()
{
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    FW_SAFE_RETAIN(_scheduler);
    _actionManager = director->getActionManager();
    FW_SAFE_RETAIN(_actionManager);
    _eventDispatcher = director->getEventDispatcher();
    FW_SAFE_RETAIN(_eventDispatcher);

    ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine();
    _scriptType = engine ? engine->getScriptType() : kScriptTypeNone;
}

Node::~Node()
{
    for (Node* child : _children) {
        child->_parent = nullptr;
    }
    _children.clear();

    // Nothing may call back into a freed node.
    stopAllActions();
    unscheduleAllCallbacks();
    FW_SAFE_RELEASE(_actionManager);
    FW_SAFE_RELEASE(_scheduler);
    FW_SAFE_RELEASE(_eventDispatcher);
}

bool Node::init()
{
    return true;
}

std::string Node::getDescription() const
{
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<Node | Tag = %d", _tag);
    return buf;
}

void Node::addChild(Node* child)
{
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child || child->_parent || child == this) {
        return;
    }
    insertChild(child, localZOrder);
    child->_parent = this;
    child->_transformUpdated = true;
    child->_transformDirty = true;
    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::insertChild(Node* child, int z)
{
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = z;
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child || _children.getIndex(child) < 0) {
        return;
    }
    // Keep the child alive through its exit calls.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->_parent = nullptr;
    _children.eraseObject(child);
    child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::sortAllChildren()
{
    if (_reorderChildDirty) {
        std::stable_sort(_children.begin(), _children.end(),
                         [](const Node* a, const Node* b) { return a->_localZOrder < b->_localZOrder; });
        _reorderChildDirty = false;
    }
}

Scene* Node::getScene() const
{
    const Node* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setPosition(const Vec2& position)
{
    if (_position == position) {
        return;
    }
    _position = position;
    _transformUpdated = _transformDirty = true;
}

void Node::setPosition3D(const Vec3& position)
{
    _positionZ = position.z;
    _position = Vec2(position.x, position.y);
    _transformUpdated = _transformDirty = true;
}

void Node::setScale(float scale)
{
    setScale(scale, scale);
    _scaleZ = scale;
}

void Node::setScale(float scaleX, float scaleY)
{
    _scaleX = scaleX;
    _scaleY = scaleY;
    _transformUpdated = _transformDirty = true;
}

void Node::setRotationQuat(const Quaternion& quat)
{
    _rotationQuat = quat;
    _transformUpdated = _transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (_anchorPoint == anchorPoint) {
        return;
    }
    _anchorPoint = anchorPoint;
    updateAnchorPointInPoints();
}

void Node::setContentSize(const Size& contentSize)
{
    if (_contentSize == contentSize) {
        return;
    }
    _contentSize = contentSize;
    updateAnchorPointInPoints();
    _contentSizeDirty = true;
}

void Node::updateAnchorPointInPoints()
{
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _transformUpdated = _transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore != _ignoreAnchorPointForPosition) {
        _ignoreAnchorPointForPosition = ignore;
        _transformUpdated = _transformDirty = true;
    }
}

const Mat4& Node::getNodeToParentTransform() const
{
    if (_transformDirty) {
        // translate(position) x rotate x scale x translate(-anchor): the
        // anchor point is the centre of rotation and scale, and it sits at the
        // position unless the position places the origin.
        Mat4 rotation;
        Mat4::createRotation(_rotationQuat, &rotation);
        Mat4 scale;
        Mat4::createScale(_scaleX, _scaleY, _scaleZ, &scale);
        Vec2 pos = _position;
        if (_ignoreAnchorPointForPosition) {
            pos = pos + _anchorPointInPoints;
        }
        Mat4 translation;
        Mat4::createTranslation(pos.x, pos.y, _positionZ, &translation);
        Mat4 anchor;
        Mat4::createTranslation(-_anchorPointInPoints.x, -_anchorPointInPoints.y, 0.0f, &anchor);
        _transform = translation * rotation * scale * anchor;
        _transformDirty = false;
    }
    return _transform;
}

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = _parent; p != nullptr; p = p->_parent) {
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren) {
        for (Node* child : _children) {
            child->setCameraMask(mask, applyChildren);
        }
    }
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    Camera* camera = Camera::getVisitingCamera();
    const bool visibleByCamera = !camera || (camera->getCameraFlag() & _cameraMask) != 0;

    uint32_t flags = parentFlags;
    if (visibleByCamera) {
        if (_transformUpdated) {
            flags |= FLAGS_TRANSFORM_DIRTY;
        }
        if (_contentSizeDirty) {
            flags |= FLAGS_CONTENT_SIZE_DIRTY;
        }
        if (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) {
            _modelViewTransform = parentTransform * getNodeToParentTransform();
        }
        _transformUpdated = false;
        _contentSizeDirty = false;
    }

    Director* director = Director::getInstance();
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    if (!_children.empty()) {
        sortAllChildren();
        ptrdiff_t i = 0;
        const ptrdiff_t count = _children.size();
        for (; i < count; ++i) {
            Node* child = _children.at(i);
            if (child->_localZOrder >= 0) {
                break;
            }
            child->visit(renderer, _modelViewTransform, flags);
        }
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < count; ++i) {
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

void Node::onEnter()
{
    if (_onEnterCallback) {
        _onEnterCallback();
    }
    _transitionFinished = false;
    for (Node* child : _children) {
        child->onEnter();
    }
    resume();
    _running = true;
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnEnter);
    }
}

void Node::onEnterTransitionDidFinish()
{
    if (_onEnterTransitionDidFinishCallback) {
        _onEnterTransitionDidFinishCallback();
    }
    _transitionFinished = true;
    for (Node* child : _children) {
        child->onEnterTransitionDidFinish();
    }
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnEnterTransitionDidFinish);
    }
}

void Node::onExitTransitionDidStart()
{
    if (_onExitTransitionDidStartCallback) {
        _onExitTransitionDidStartCallback();
    }
    for (Node* child : _children) {
        child->onExitTransitionDidStart();
    }
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnExitTransitionDidStart);
    }
}

void Node::onExit()
{
    if (_onExitCallback) {
        _onExitCallback();
    }
    pause();
    _running = false;
    for (Node* child : _children) {
        child->onExit();
    }
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnExit);
    }
}

void Node::cleanup()
{
    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEvent(this, kNodeOnCleanup);
    }
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : _children) {
        child->cleanup();
    }
}

void Node::pause()
{
    if (_scheduler) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager) {
        _actionManager->pauseTarget(this);
    }
}

void Node::resume()
{
    if (_scheduler) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager) {
        _actionManager->resumeTarget(this);
    }
}

void Node::stopAllActions()
{
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

void Node::unscheduleAllCallbacks()
{
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler) {
        return;
    }
    unscheduleAllCallbacks();
    FW_SAFE_RETAIN(scheduler);
    FW_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager) {
        return;
    }
    stopAllActions();
    FW_SAFE_RETAIN(actionManager);
    FW_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
}

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher) {
        return;
    }
    FW_SAFE_RETAIN(dispatcher);
    FW_SAFE_RELEASE(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

} // namespace fw
