/*
 * Keeps a flat, sorted list of the visible bones under a skeleton and draws from it. A visit first
 * walks the node tree so the transforms are current, then draws the skins in list order and, when
 * racks are shown, queues the skeleton's own cross and one command for the bones' racks. That
 * command runs after the visit, so it works from a transform stored beforehand. Two dirty flags
 * decide whether the list is collected again, sorted again or used as it is. The bounding box is
 * gathered separately, over the sub-bones and not over that list.
 */
#include "editor-support/atelier/ActionTimeline/SkeletonNode.h"

#include <algorithm>
#include <new>

#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace atelier {
namespace timeline {

using fw::Vec2;
using fw::Vec3;

SkeletonNode* SkeletonNode::create()
{
    return fw::createInitialized<SkeletonNode>(&SkeletonNode::init);
}

SkeletonNode::SkeletonNode()
{
    // Captures a raw this, so a queued command has to run while the skeleton is still alive.
    _batchBonesCommand.func = [this]() { drawBatchedRacks(); };
}

SkeletonNode::~SkeletonNode()
{
    // Bones that outlive the skeleton must not point at it: those in the
    // map, and namesakes that are only in the tree.
    for (auto& entry : _subBonesMap) {
        entry.second->_rootSkeleton = nullptr;
    }
    for (BoneNode* bone : getAllSubBones()) {
        // A bone found in the tree may already belong to another skeleton; its pointer is then
        // left alone.
        if (bone->_rootSkeleton == this) {
            bone->_rootSkeleton = nullptr;
        }
    }
}

bool SkeletonNode::init()
{
    // Both sizes are written before the single rebuild, which reads them together.
    _rackLength = 20;
    _rackWidth = 20;
    rebuildRackVertices();
    // The rack colours stay clear until a colour change asks for them.
    setGLProgramState(
        fw::GLProgramState::getOrCreateWithGLProgramName(fw::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    // The skeleton is its own root.
    _rootSkeleton = this;
    return true;
}

// ---------------------------------------------------------------- skins

void SkeletonNode::addSkinGroup(const std::string& groupName, const SkinGroup& boneSkinNameMap)
{
    _skinGroups.emplace(groupName, boneSkinNameMap);
}

void SkeletonNode::changeSkins(const std::string& groupName)
{
    auto found = _skinGroups.find(groupName);
    if (found != _skinGroups.end()) {
        changeSkins(found->second);
    }
}

void SkeletonNode::changeSkins(const SkinGroup& boneSkinNameMap)
{
    for (const auto& entry : boneSkinNameMap) {
        if (BoneNode* bone = getBoneNode(entry.first)) {
            bone->displaySkin(entry.second, true);
        }
    }
}

// ---------------------------------------------------------------- rack

void SkeletonNode::rebuildRackVertices()
{
    const float length = static_cast<float>(_rackLength);
    const float width = static_cast<float>(_rackWidth);
    const Vec2& a = getAnchorPointInPoints();
    // Points 0 to 3 form the tall diamond and 4 to 7 the flat one. With length and width 20 and
    // the anchor at 0,0, the tall one is (0,-10), (2.5,0), (-2.5,0), (0,10) and the flat one
    // (0,-2.5), (-10,0), (10,0), (0,2.5). The two side points sit in the middle of each four, so a
    // triangle strip fills the diamond as two triangles sharing that edge.
    _rackVertices[0] = Vec2(a.x, a.y - width / 2);
    _rackVertices[1] = Vec2(a.x + length / 8, a.y);
    _rackVertices[2] = Vec2(a.x - length / 8, a.y);
    _rackVertices[3] = Vec2(a.x, a.y + width / 2);
    _rackVertices[4] = Vec2(a.x, a.y - width / 8);
    _rackVertices[5] = Vec2(a.x - length / 2, a.y);
    _rackVertices[6] = Vec2(a.x + length / 2, a.y);
    _rackVertices[7] = Vec2(a.x, a.y + width / 8);
    markMoved();
    _contentSizeDirty = true;
}

void SkeletonNode::updateColor()
{
    for (fw::Color4F& color : _rackColors) {
        color = _rackColor;
    }
    markMoved();
    _contentSizeDirty = true;
}

void SkeletonNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    BoneNode::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void SkeletonNode::updateDisplayedColor(const fw::Color3B& parentColor)
{
    BoneNode::updateDisplayedColor(parentColor);
    updateColor();
}

void SkeletonNode::draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    _rackTransform = transform;
    _rackFlags = flags;
    renderer->addCommand(&_customCommand);
    for (int i = 0; i < kRackPoints; ++i) {
        const fw::Vec4 v = transform * fw::Vec4(_rackVertices[i].x, _rackVertices[i].y, _positionZ, 1.0f);
        _rackViewVertices[i] = Vec3(v.x / v.w, v.y / v.w, v.z / v.w);
    }
}

void SkeletonNode::drawRack(const fw::Mat4& transform, uint32_t /*flags*/)
{
    // Two strips of four points, starting at 0 and 4; a single strip over all eight would join the
    // diamonds with extra triangles.
    drawRackTriangles(transform, _rackViewVertices, _rackColors, GL_TRIANGLE_STRIP, {0, 4}, 4, kRackPoints);
}

void SkeletonNode::drawBatchedRacks()
{
    refreshDrawBones();
    // Restarts the count without clearing the arrays; the drawing loop stops at the count, so
    // entries beyond it are not drawn.
    _batchedVertexCount = 0;
    for (BoneNode* bone : _subDrawBones) {
        appendRackToSkeletonBatch(bone);
    }
    fw::GLProgram* program = getGLProgram();
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(_batchTransform);
    fw::GL::enableVertexAttribs(fw::GL::VERTEX_ATTRIB_FLAG_POSITION | fw::GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, the pointers below are read as addresses in client memory; with one
    // bound they would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(fw::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _batchedVertices.data());
    glVertexAttribPointer(fw::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _batchedColors.data());
    fw::GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // One fan per rack: 12 vertices give fans starting at 0, 4 and 8.
    for (int i = 0; i < _batchedVertexCount; i += 4) {
        glDrawArrays(GL_TRIANGLE_FAN, i, 4);
    }
    if (fw::Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<ssize_t>(_batchedVertexCount));
    }
}

// ---------------------------------------------------------------- visit

const fw::Vector<BoneNode*>& SkeletonNode::getDrawBones()
{
    refreshDrawBones();
    return _subDrawBones;
}

void SkeletonNode::refreshDrawBones()
{
    // Collecting leaves the bones in stack order. Sorting hangs on the second flag alone, so
    // whatever dirties the list must raise that flag too for the draw order to hold.
    if (_subBonesDirty) {
        _subDrawBones.clear();
        // A hidden bone hides its whole subtree.
        std::vector<BoneNode*> stack;
        for (BoneNode* bone : _childBones) {
            if (bone->isVisible()) {
                stack.push_back(bone);
            }
        }
        while (!stack.empty()) {
            BoneNode* top = stack.back();
            stack.pop_back();
            _subDrawBones.pushBack(top);
            for (BoneNode* child : top->getChildBones()) {
                if (child->isVisible()) {
                    stack.push_back(child);
                }
            }
        }
        _subBonesDirty = false;
    }
    if (_subBonesOrderDirty) {
        // Compares each bone's own key across the whole skeleton and ignores its parent's: a bone
        // with a low Z order is drawn before a higher one in another branch, however deep either
        // sits.
        std::sort(_subDrawBones.begin(), _subDrawBones.end(), [](const BoneNode* a, const BoneNode* b) {
            return a->getLocalZOrderAndArrival() < b->getLocalZOrderAndArrival();
        });
        _subBonesOrderDirty = false;
    }
}

void SkeletonNode::visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags)
{
    // Leaves before the matrix push, which keeps push and pop paired.
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushModelView(_modelViewTransform);

    // The children first, so every bone's transform is current when its
    // skins are drawn below.
    if (!_children.empty()) {
        sortAllChildren();
        for (fw::Node* child : _children) {
            if (child) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
    }
    refreshDrawBones();
    for (BoneNode* bone : _subDrawBones) {
        visitBoneSkins(renderer, bone);
    }
    if (_isRackShow) {
        draw(renderer, _modelViewTransform, flags);
        _batchBonesCommand.init(_globalZOrder, _modelViewTransform, parentFlags);
        // Stored for drawBatchedRacks, which runs once the matrix stack has been popped.
        _batchTransform = _modelViewTransform;
        renderer->addCommand(&_batchBonesCommand);
    }
    _director->popModelView();
}

// ---------------------------------------------------------------- bounds

fw::Rect SkeletonNode::getBoundingBox() const
{
    Vec2 low;
    Vec2 high;
    bool found = false;
    auto extend = [&](const fw::Rect& r) {
        // An empty rect is skipped, or it would drag the box to the origin. Rects (0,0,10,10) and
        // (5,-5,10,10) give low (0,-5) and high (15,10), hence a box of 15 by 15.
        if (r.equals(fw::Rect::ZERO)) {
            return;
        }
        const Vec2 rLow(r.getMinX(), r.getMinY());
        const Vec2 rHigh(r.getMaxX(), r.getMaxY());
        if (!found) {
            low = rLow;
            high = rHigh;
            found = true;
            return;
        }
        low = Vec2(std::min(low.x, rLow.x), std::min(low.y, rLow.y));
        high = Vec2(std::max(high.x, rHigh.x), std::max(high.y, rHigh.y));
    };
    extend(getVisibleSkinsRect());
    for (BoneNode* bone : getAllSubBones()) {
        SkeletonNode* root = bone->getRootSkeletonNode();
        extend(fw::RectApplyAffineTransform(bone->getVisibleSkinsRect(), bone->getNodeToParentAffineTransform(root)));
    }
    const fw::Rect box = found ? fw::Rect(low.x, low.y, high.x - low.x, high.y - low.y) : fw::Rect::ZERO;
    // The union is built in skeleton space and converted to the parent's space once, at the end.
    return fw::RectApplyAffineTransform(box, getNodeToParentAffineTransform());
}

} // namespace timeline
} // namespace atelier
