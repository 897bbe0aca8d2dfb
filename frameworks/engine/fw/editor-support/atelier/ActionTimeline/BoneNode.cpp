/*
 * Keeps a bone's children in two lists, bones and skins, and keeps the skeleton that owns the bone
 * informed. Each added or removed child is sorted by type; a joining bone takes over the skeleton
 * as root and registers its name there if the name is free, and a leaving bone undoes both.
 * Changes of child bones, visibility and z order set dirty flags on the skeleton. A bone outside a
 * skeleton queues its debug rack in visit; inside one, the skeleton batches racks and visits skins
 * through helpers here. Rack corners are computed in view space from the model view matrix, which
 * must be current.
 */
#include "editor-support/atelier/ActionTimeline/BoneNode.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/NumberCast.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace atelier {
namespace timeline {

using fw::Node;
using fw::Vec2;
using fw::Vec3;

BoneNode* BoneNode::create()
{
    return fw::createInitialized<BoneNode>(&BoneNode::init);
}

// The length is set after init, which would otherwise put the default of 50 back. A failed
// creation is passed on as null.
BoneNode* BoneNode::create(int length)
{
    BoneNode* bone = create();
    if (bone) {
        bone->setDebugDrawLength(static_cast<float>(length));
    }
    return bone;
}

BoneNode::BoneNode()
{
    // Reads the two members when the renderer runs the command, not when it is queued, so draw
    // must fill them each time it queues.
    _customCommand.func = [this]() { drawRack(_rackTransform, _rackFlags); };
}

BoneNode::~BoneNode() = default;

bool BoneNode::init()
{
    // The sizes have to be set before the rack is rebuilt, since the corners are computed from
    // them.
    _rackLength = 50;
    _rackWidth = 20;
    rebuildRackVertices();
    updateColor();
    setGLProgramState(
        fw::GLProgramState::getOrCreateWithGLProgramName(fw::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

// ---------------------------------------------------------------- children

void BoneNode::addChild(Node* child, int localZOrder, int tag)
{
    // Only a child the node will take enters the lists, so they never hold
    // a node that is not a child.
    if (!canAdopt(child)) {
        return;
    }
    // The type of the child decides its list here, so callers add bones and skins in the same way.
    addToChildLists(child);
    Node::addChild(child, localZOrder, tag);
}

void BoneNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAdopt(child)) {
        return;
    }
    addToChildLists(child);
    Node::addChild(child, localZOrder, name);
}

void BoneNode::removeChild(Node* child, bool cleanup)
{
    // A node that is not a child is ignored, so the lists and the skeleton's map stay untouched by
    // a stray call.
    if (!child || !_children.contains(child)) {
        return;
    }
    // The child stays alive while the lists let it go.
    child->retain();
    removeFromChildLists(child);
    Node::removeChild(child, cleanup);
    child->release();
}

void BoneNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Works on a copy, because removeChildBone erases from _childBones while the loop runs.
    const fw::Vector<BoneNode*> bones = _childBones;
    for (BoneNode* bone : bones) {
        // Going through removeChildBone, rather than just clearing the list, also clears the root
        // pointers below and takes the names out of the skeleton's map.
        removeChildBone(bone);
    }
    _boneSkins.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void BoneNode::updateChildLists(Node* child, bool adding)
{
    if (!child) {
        return;
    }
    // The cast also matches a SkeletonNode, which is treated as a bone and never as a skin.
    auto* bone = dynamic_cast<BoneNode*>(child);
    if (bone && adding) {
        addChildBone(bone);
    } else if (bone) {
        removeChildBone(bone);
    } else if (adding) {
        addSkinEntry(child);
    } else {
        removeSkinEntry(child);
    }
}

void BoneNode::addToChildLists(Node* child)
{
    updateChildLists(child, true);
}

void BoneNode::removeFromChildLists(Node* child)
{
    updateChildLists(child, false);
}

void BoneNode::addChildBone(BoneNode* bone)
{
    // A bone already listed is left alone, so it is neither listed nor registered twice.
    if (!bone || _childBones.contains(bone)) {
        return;
    }
    _childBones.pushBack(bone);
    if (!_rootSkeleton) {
        return;
    }
    // A nested skeleton, or a bone that already has a root, is not taken over: its root and names
    // stay as they are, and this skeleton is only told that its bones changed.
    if (dynamic_cast<SkeletonNode*>(bone) || bone->_rootSkeleton) {
        markSkeletonDirty(true, true);
        return;
    }
    // The whole branch joins, not just its top bone: one built up before it was attached has no
    // root pointers yet.
    fw::Vector<BoneNode*> joining = bone->getAllSubBones();
    joining.pushBack(bone);
    for (BoneNode* member : joining) {
        member->_rootSkeleton = _rootSkeleton;
        const std::string& name = member->getName();
        // The first bone of a name keeps the map entry. A later namesake still gets the root
        // pointer but cannot be found by name.
        if (_rootSkeleton->_subBonesMap.find(name) == _rootSkeleton->_subBonesMap.end()) {
            _rootSkeleton->_subBonesMap.insert(name, member);
            markSkeletonDirty(true, true);
        }
    }
}

void BoneNode::removeChildBone(BoneNode* bone)
{
    if (!bone || !_childBones.contains(bone)) {
        return;
    }
    if (_rootSkeleton) {
        // A nested skeleton keeps its own bones and map, so nothing below it is detached.
        if (dynamic_cast<SkeletonNode*>(bone)) {
            markSkeletonDirty(true, true);
        } else {
            SkeletonNode* root = _rootSkeleton;
            // Collected before anything is changed, with the bone itself added last, as
            // getAllSubBones leaves out the bone it is called on.
            fw::Vector<BoneNode*> leaving = bone->getAllSubBones();
            leaving.pushBack(bone);
            for (BoneNode* member : leaving) {
                // A member without a root has nothing registered to undo.
                if (!member->_rootSkeleton) {
                    continue;
                }
                member->_rootSkeleton = nullptr;
                auto found = root->_subBonesMap.find(member->getName());
                // Only the entry that is this bone: a namesake registered
                // first keeps its place.
                if (found != root->_subBonesMap.end() && found->second == member) {
                    root->_subBonesMap.erase(found);
                    root->_subBonesDirty = true;
                    root->_subBonesOrderDirty = true;
                }
            }
        }
    }
    // Erased last, so the list still holds the bone while its branch is being detached.
    _childBones.eraseObject(bone);
}

void BoneNode::addSkinEntry(Node* skin)
{
    if (!skin || _boneSkins.contains(skin)) {
        return;
    }
    _boneSkins.pushBack(skin);
    if (auto* blend = dynamic_cast<fw::BlendProtocol*>(skin)) {
        // A skin takes on the bone's blend function when it joins, whatever it had before; an
        // equal one is not set again.
        if (!(blend->getBlendFunc() == _blendFunc)) {
            blend->setBlendFunc(_blendFunc);
        }
    }
}

void BoneNode::removeSkinEntry(Node* skin)
{
    if (skin) {
        _boneSkins.eraseObject(skin);
    }
}

void BoneNode::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    // Both lists use the same key, so bones and skins each keep their drawing order, which
    // visitBoneSkins relies on for the skins.
    auto byChildOrder = [](const Node* a, const Node* b) {
        return a->getLocalZOrderAndArrival() < b->getLocalZOrderAndArrival();
    };
    std::sort(_childBones.begin(), _childBones.end(), byChildOrder);
    std::sort(_boneSkins.begin(), _boneSkins.end(), byChildOrder);
    Node::sortAllChildren();
}

// ---------------------------------------------------------------- skins

void BoneNode::addSkin(Node* skin, bool display)
{
    addSkin(skin, display, false);
}

void BoneNode::addSkin(Node* skin, bool display, bool hideOthers)
{
    if (!skin) {
        return;
    }
    // Hiding comes before adding, so the loop meets just the skins held so far, and the new one's
    // visibility depends on display alone.
    if (hideOthers) {
        for (Node* held : _boneSkins) {
            held->setVisible(false);
        }
    }
    Node::addChild(skin);
    skin->setVisible(display);
}

// A skin that is not held by this bone is not shown, yet with hideOthers the held ones are still
// hidden, which leaves the bone without a visible skin. Without hideOthers, skins already visible
// stay so.
void BoneNode::displaySkin(Node* skin, bool hideOthers)
{
    for (Node* held : _boneSkins) {
        if (held == skin) {
            held->setVisible(true);
        } else if (hideOthers) {
            held->setVisible(false);
        }
    }
}

// An unknown name together with hideOthers hides every skin, as no held skin matches.
void BoneNode::displaySkin(const std::string& skinName, bool hideOthers)
{
    for (Node* held : _boneSkins) {
        if (held->getName() == skinName) {
            held->setVisible(true);
        } else if (hideOthers) {
            held->setVisible(false);
        }
    }
}

fw::Vector<Node*> BoneNode::getVisibleSkins() const
{
    fw::Vector<Node*> visible;
    for (Node* skin : _boneSkins) {
        if (skin->isVisible()) {
            visible.pushBack(skin);
        }
    }
    return visible;
}

fw::Vector<BoneNode*> BoneNode::getAllSubBones() const
{
    fw::Vector<BoneNode*> all;
    // An explicit stack replaces recursion. With children A and B, where A has a child A1, the
    // stack starts as A, B; B is popped first, then A, whose child is pushed and popped, giving B,
    // A, A1.
    std::vector<BoneNode*> stack(_childBones.begin(), _childBones.end());
    while (!stack.empty()) {
        BoneNode* top = stack.back();
        stack.pop_back();
        all.pushBack(top);
        stack.insert(stack.end(), top->_childBones.begin(), top->_childBones.end());
    }
    return all;
}

fw::Vector<Node*> BoneNode::getAllSubSkins() const
{
    fw::Vector<Node*> all;
    // The skins of this bone itself are not included, because getAllSubBones starts at its
    // children.
    for (BoneNode* bone : getAllSubBones()) {
        for (Node* skin : bone->_boneSkins) {
            all.pushBack(skin);
        }
    }
    return all;
}

void BoneNode::setBlendFunc(const fw::BlendFunc& blendFunc)
{
    // An unchanged value returns before the skins are touched, so a skin that was given its own
    // blending later keeps it until the bone's value really changes.
    if (blendFunc == _blendFunc) {
        return;
    }
    _blendFunc = blendFunc;
    for (Node* skin : _boneSkins) {
        if (auto* blend = dynamic_cast<fw::BlendProtocol*>(skin)) {
            blend->setBlendFunc(blendFunc);
        }
    }
}

// ---------------------------------------------------------------- rack

namespace {
// Toward zero, as a cast would; lengths beyond an int (layouts come from
// outside) stop at its ends and NaN is 0, where a cast is undefined.
int wholePoints(float value)
{
    return fw::saturatingCast<int>(value);
}
} // namespace

// Fractions are dropped before the corners are built: 12.9 gives a rack 12 long, and the getter
// then returns 12.
void BoneNode::setDebugDrawLength(float length)
{
    _rackLength = wholePoints(length);
    rebuildRackVertices();
}

void BoneNode::setDebugDrawWidth(float width)
{
    _rackWidth = wholePoints(width);
    rebuildRackVertices();
}

void BoneNode::setDebugDrawColor(const fw::Color4F& color)
{
    _rackColor = color;
    updateColor();
}

// Lays the kite out around the anchor point and has to run again whenever the anchor, length or
// width changes. With the anchor at (0, 0), length 50 and width 20 the corners are (5, -10), (0,
// 0), (5, 10) and (50, 0). They follow the outline, so a triangle fan from the first corner fills
// the shape with two triangles.
void BoneNode::rebuildRackVertices()
{
    const float length = static_cast<float>(_rackLength);
    const float width = static_cast<float>(_rackWidth);
    const Vec2& anchor = getAnchorPointInPoints();
    _squareVertices[0] = Vec2(anchor.x + 0.1f * length, anchor.y - 0.5f * width);
    _squareVertices[1] = anchor;
    _squareVertices[2] = Vec2(anchor.x + 0.1f * length, anchor.y + 0.5f * width);
    _squareVertices[3] = Vec2(anchor.x + length, anchor.y);
    markMoved();
    _contentSizeDirty = true;
}

// Fills the corners from the rack's own colour; the node's colour and opacity play no part in it.
void BoneNode::updateColor()
{
    for (fw::Color4F& color : _squareColors) {
        color = _rackColor;
    }
    markMoved();
    _contentSizeDirty = true;
}

// Uses the model view matrix last stored on the node, so a result taken before that matrix is
// refreshed lags behind. Having the corners in view space lets racks of bones with different
// transforms share one vertex array.
void BoneNode::computeViewRack(Vec3 out[4]) const
{
    for (int i = 0; i < 4; ++i) {
        fw::Vec4 v = _modelViewTransform * fw::Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        out[i] = Vec3(v.x / v.w, v.y / v.w, v.z / v.w);
    }
}

void BoneNode::draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    _rackTransform = transform;
    _rackFlags = flags;
    // The renderer is handed a pointer to a member, so the bone has to outlive the queued command.
    renderer->addCommand(&_customCommand);
    computeViewRack(_noMVPVertices);
}

void BoneNode::drawRack(const fw::Mat4& transform, uint32_t /*flags*/)
{
    // One fan of four vertices starting at index 0, which matches the corner order set by
    // rebuildRackVertices.
    drawRackTriangles(transform, _noMVPVertices, _squareColors, GL_TRIANGLE_FAN, {0}, 4, 4);
}

void BoneNode::drawRackTriangles(const fw::Mat4& transform, const void* positions, const void* colors, unsigned mode,
                                 std::initializer_list<int> firsts, int count, int vertices)
{
    fw::GLProgram* program = getGLProgram();
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    fw::GL::enableVertexAttribs(fw::GL::VERTEX_ATTRIB_FLAG_POSITION | fw::GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, the pointers below are read as plain memory; with one bound, GL would
    // take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A stride of 0 means tightly packed data: three floats for each position and four for each
    // colour.
    glVertexAttribPointer(fw::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(fw::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    fw::GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    for (int first : firsts) {
        glDrawArrays(static_cast<GLenum>(mode), first, count);
    }
    if (fw::Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertices);
    }
}

bool BoneNode::isVisitableByVisitingCamera() const
{
    // Without a visiting camera the bone counts as visitable; otherwise the camera's flag has to
    // share a bit with the node's mask.
    fw::Camera* camera = fw::Camera::getVisitingCamera();
    return !camera || (camera->getCameraFlag() & _cameraMask) != 0;
}

void BoneNode::visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    // Has to come before the push and the drawing, which use the model view matrix this step
    // brings up to date.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushModelView(_modelViewTransform);

    // Inside a skeleton the skeleton draws every rack and visits every skin.
    const bool drawOwnRack = isVisitableByVisitingCamera() && _isRackShow && !_rootSkeleton;
    visitChildren(
        renderer, flags,
        [&] {
            if (drawOwnRack) {
                draw(renderer, _modelViewTransform, flags);
            }
        },
        [&](Node* child) { return _rootSkeleton && _boneSkins.contains(child); });
    _director->popModelView();
}

void BoneNode::appendRackToSkeletonBatch(BoneNode* bone)
{
    auto* skeleton = _rootSkeleton;
    if (!bone || !skeleton || !bone->isVisitableByVisitingCamera()) {
        return;
    }
    Vec3 view[4];
    bone->computeViewRack(view);
    const int n = skeleton->_batchedVertexCount;
    // Grows in steps so that not every bone causes a resize. Empty arrays grow to 100 at the first
    // bone; at 92 used vertices 92 + 8 still fits, and at 96 they grow to 196. Both arrays share
    // one index and must keep the same size.
    if (static_cast<size_t>(n) + 8 > skeleton->_batchedVertices.size()) {
        skeleton->_batchedVertices.resize(static_cast<size_t>(n) + 100);
        skeleton->_batchedColors.resize(static_cast<size_t>(n) + 100);
    }
    for (int i = 0; i < 4; ++i) {
        skeleton->_batchedVertices[static_cast<size_t>(n + i)] = view[i];
        skeleton->_batchedColors[static_cast<size_t>(n + i)] = bone->_squareColors[i];
    }
    skeleton->_batchedVertexCount = n + 4;
}

void BoneNode::visitBoneSkins(fw::Renderer* renderer, BoneNode* bone)
{
    if (!bone || !bone->isVisible()) {
        return;
    }
    _director->pushModelView(bone->_modelViewTransform);
    if (!bone->_boneSkins.empty()) {
        // Sorted here because the skins are drawn straight from the list, in list order.
        bone->sortAllChildren();
        for (Node* skin : bone->_boneSkins) {
            // The transform is always reported as changed, so the skin recomputes its own from the
            // bone's matrix instead of relying on an earlier one.
            skin->visit(renderer, bone->_modelViewTransform, fw::Node::FLAGS_TRANSFORM_DIRTY);
        }
    }
    _director->popModelView();
}

// ---------------------------------------------------------------- bounds

fw::Rect BoneNode::getVisibleSkinsRect() const
{
    Vec2 minPoint;
    Vec2 maxPoint;
    bool haveRect = false;
    // The rack counts just when both this bone and its skeleton show racks. It starts the union as
    // the box from (0, 0) to (length, width).
    if (_isRackShow && _rootSkeleton && _rootSkeleton->_isRackShow) {
        maxPoint = Vec2(static_cast<float>(_rackLength), static_cast<float>(_rackWidth));
        haveRect = true;
    }
    fw::Rect result(0.0f, 0.0f, 0.0f, 0.0f);
    for (Node* skin : _boneSkins) {
        const fw::Rect r = skin->getBoundingBox();
        // An empty box at the origin is left out, since it would stretch the union to (0, 0).
        if (!skin->isVisible() || r.equals(fw::Rect::ZERO)) {
            continue;
        }
        const Vec2 low(r.getMinX(), r.getMinY());
        const Vec2 high(r.getMaxX(), r.getMaxY());
        if (!haveRect) {
            minPoint = low;
            maxPoint = high;
            haveRect = true;
        } else {
            minPoint = Vec2(std::min(minPoint.x, low.x), std::min(minPoint.y, low.y));
            maxPoint = Vec2(std::max(maxPoint.x, high.x), std::max(maxPoint.y, high.y));
        }
        // Set only once a skin counts, so a rack alone still gives the zero rectangle. With a 50
        // by 20 rack and a skin from (10, -5) to (30, 40), the result starts at (0, -5) and is 50
        // wide and 45 high.
        result = fw::Rect(minPoint.x, minPoint.y, maxPoint.x - minPoint.x, maxPoint.y - minPoint.y);
    }
    return result;
}

fw::Rect BoneNode::getBoundingBox() const
{
    // Moves the skins' rectangle into the parent's space; child bones and their skins are not part
    // of it.
    return fw::RectApplyAffineTransform(getVisibleSkinsRect(), getNodeToParentAffineTransform());
}

// ---------------------------------------------------------------- node hooks

void BoneNode::setLocalZOrder(int localZOrder)
{
    Node::setLocalZOrder(localZOrder);
    if (_rootSkeleton) {
        _rootSkeleton->_subBonesOrderDirty = true;
    }
}

void BoneNode::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
    rebuildRackVertices();
}

void BoneNode::setContentSize(const fw::Size& contentSize)
{
    Node::setContentSize(contentSize);
    // The anchor in points depends on the content size, so the rack has to follow.
    rebuildRackVertices();
}

void BoneNode::setVisible(bool visible)
{
    // Returning early keeps the skeleton from being marked when nothing changes.
    if (visible == _visible) {
        return;
    }
    Node::setVisible(visible);
    markSkeletonDirty(true, true);
}

void BoneNode::setName(const std::string& name)
{
    // Copied before the base call replaces the name, because the map entry is still filed under
    // the old one.
    const std::string oldName = getName();
    Node::setName(name);
    if (!_rootSkeleton || oldName == name) {
        return;
    }
    auto& map = _rootSkeleton->_subBonesMap;
    auto found = map.find(oldName);
    // Only this bone's own entry moves; a name taken by another bone stays.
    if (found != map.end() && found->second == this && map.find(name) == map.end()) {
        // Held across the move, as erasing the entry gives up the map's hold on the bone before
        // the new entry takes it up.
        retain();
        map.erase(found);
        map.insert(name, this);
        release();
    }
}

// Only raises flags and never clears them, so several changes in a row add up to one pending
// update. It is const because it changes the skeleton, not this bone.
void BoneNode::markSkeletonDirty(bool boneMap, bool boneOrder) const
{
    if (!_rootSkeleton) {
        return;
    }
    if (boneMap) {
        _rootSkeleton->_subBonesDirty = true;
    }
    if (boneOrder) {
        _rootSkeleton->_subBonesOrderDirty = true;
    }
}

// The parent's value is not used: skins get the bone's own displayed opacity, and child bones are
// not touched.
void BoneNode::updateDisplayedOpacity(uint8_t /*parentOpacity*/)
{
    if (!_cascadeOpacityEnabled) {
        return;
    }
    for (Node* skin : _boneSkins) {
        skin->updateDisplayedOpacity(_displayedOpacity);
    }
}

void BoneNode::updateDisplayedColor(const fw::Color3B& /*parentColor*/)
{
    if (!_cascadeColorEnabled) {
        return;
    }
    for (Node* skin : _boneSkins) {
        skin->updateDisplayedColor(_displayedColor);
    }
}

void BoneNode::disableCascadeOpacity()
{
    for (Node* skin : _boneSkins) {
        // 255 is full opacity, so the skins no longer carry a share of the bone's.
        skin->updateDisplayedOpacity(255);
    }
}

void BoneNode::disableCascadeColor()
{
    for (Node* skin : _boneSkins) {
        // White leaves a skin's own colour unchanged when the two are multiplied.
        skin->updateDisplayedColor(fw::Color3B(255, 255, 255));
    }
}

} // namespace timeline
} // namespace atelier
