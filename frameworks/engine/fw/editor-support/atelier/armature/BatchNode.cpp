/*
 * Draws its children in sorted order and encloses each unbroken run of armatures in one group
 * command, with other children drawn between the groups. Armatures point back to this node: the
 * pointer is set once a child is really attached and cleared on removal or when the node dies. The
 * group commands belong to the node and are reused from draw to draw.
 */
#include "editor-support/atelier/armature/BatchNode.h"

#include <new>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/Armature.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

namespace atelier {

BatchNode* BatchNode::create()
{
    return fw::createInitialized<BatchNode>(&BatchNode::init);
}

BatchNode::~BatchNode()
{
    // Armatures that outlive the node must not point at it.
    for (fw::Node* child : _children) {
        auto* armature = dynamic_cast<Armature*>(child);
        // An armature that meanwhile names another batch node keeps that pointer.
        if (armature && armature->getBatchNode() == this) {
            armature->setBatchNode(nullptr);
        }
    }
}

bool BatchNode::init()
{
    const bool ok = fw::Node::init();
    setGLProgramState(
        fw::GLProgramState::getOrCreateWithGLProgramName(fw::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return ok;
}

void BatchNode::adopt(fw::Node* child)
{
    auto* armature = dynamic_cast<Armature*>(child);
    if (!armature) {
        return;
    }
    armature->setBatchNode(this);
    // Prepares the command for the first run; draw adds more if the children form several.
    if (_groupCommands.empty()) {
        _groupCommands.emplace_back(new fw::GroupCommand());
    }
}

void BatchNode::addChild(fw::Node* child, int localZOrder, int tag)
{
    fw::Node::addChild(child, localZOrder, tag);
    // Checks that the base call really attached the child, so a refused one is not pointed at this
    // node.
    if (child && child->getParent() == this) {
        adopt(child);
    }
}

void BatchNode::addChild(fw::Node* child, int localZOrder, const std::string& name)
{
    fw::Node::addChild(child, localZOrder, name);
    if (child && child->getParent() == this) {
        adopt(child);
    }
}

void BatchNode::removeChild(fw::Node* child, bool cleanup)
{
    auto* armature = dynamic_cast<Armature*>(child);
    if (armature && armature->getParent() == this) {
        // Done before the base call, which may release the last reference to the child. A child of
        // some other parent is left alone.
        armature->setBatchNode(nullptr);
    }
    fw::Node::removeChild(child, cleanup);
}

void BatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // The pointers go first, while the list still holds the armatures.
    for (fw::Node* child : _children) {
        if (auto* armature = dynamic_cast<Armature*>(child)) {
            armature->setBatchNode(nullptr);
        }
    }
    fw::Node::removeAllChildrenWithCleanup(cleanup);
}

void BatchNode::visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    if (_usingNormalizedPosition) {
        resolveNormalizedPosition(parentFlags);
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    fw::Camera* camera = fw::Camera::getVisitingCamera();
    if (camera && (camera->getCameraFlag() & getCameraMask()) == 0) {
        return;
    }
    // The early returns lie above this push, so it is always matched by the pop below.
    _director->pushModelView(_modelViewTransform);
    // Must precede draw, since the order of the children decides where runs begin and end.
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    _director->popModelView();
}

// Children armature, armature, sprite, armature give two groups: the first takes two armatures,
// the sprite closes it and is drawn outside, and the last armature opens the second.
void BatchNode::draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags)
{
    bool groupOpen = false;
    size_t run = 0;
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        fw::Node* child = _children.at(i);
        if (dynamic_cast<Armature*>(child)) {
            if (!groupOpen) {
                // The pool grows only when this draw has more runs than any before; run restarts
                // at zero, so earlier commands are used again. They are held by pointer, so growth
                // does not move those already given to the renderer.
                if (run == _groupCommands.size()) {
                    _groupCommands.emplace_back(new fw::GroupCommand());
                }
                fw::GroupCommand* group = _groupCommands[run++].get();
                group->init(_globalZOrder);
                renderer->addCommand(group);
                renderer->pushGroup(group->getRenderQueueID());
                groupOpen = true;
            }
        } else if (groupOpen) {
            renderer->popGroup();
            groupOpen = false;
        }
        child->visit(renderer, transform, flags);
    }
    // A run that reaches the end of the list has no later child to close it; without this pop the
    // group would stay open for whatever is drawn next.
    if (groupOpen) {
        renderer->popGroup();
    }
}

} // namespace atelier
