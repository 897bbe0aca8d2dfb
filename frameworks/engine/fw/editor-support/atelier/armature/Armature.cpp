/*
 * Builds a skeleton from named data, then keeps it moving and drawn. init(name) fetches the data
 * from ArmatureDataManager, builds bones parents first, poses them on the first movement's first
 * key and measures the result. Each frame, update steps the movement player and then the bones
 * from _rootBones, while visit sorts the children and hands over to draw. A bone added by addBone
 * sits in _boneDic for lookup, among the child nodes for drawing, and either in _rootBones or
 * under a parent bone; code that adds, moves or removes bones must keep these in step.
 */
#include "editor-support/atelier/armature/Armature.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "2d/Camera.h"
#include "2d/DrawPrimitives.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/ColliderDetector.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Skin.h"
#include "editor-support/atelier/armature/Tween.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace atelier {

namespace {

const char* const kNewArmatureName = "new_armature";

} // namespace

Armature* Armature::create()
{
    return fw::createInitialized<Armature>([](Armature* armature) { return armature->init(); });
}

Armature* Armature::create(const std::string& name)
{
    return fw::createInitialized<Armature>([&](Armature* armature) { return armature->init(name); });
}

Armature* Armature::create(const std::string& name, Bone* parentBone)
{
    return fw::createInitialized<Armature>([&](Armature* armature) { return armature->init(name, parentBone); });
}

Armature::~Armature()
{
    // The parent bone lists its inner armatures by plain pointer, so this entry must go before the
    // object does.
    if (_parentBone) {
        auto& inner = _parentBone->_innerArmatures;
        inner.erase(std::remove(inner.begin(), inner.end(), this), inner.end());
    }
    // Bones that scripts still hold must not point at a dead armature, nor
    // particle displays that it placed without holding them as children.
    for (auto& entry : _boneDic) {
        if (DisplayManager* displays = entry.second->getDisplayManager()) {
            for (DecorativeDisplay* slot : displays->getDecorativeDisplayList()) {
                fw::Node* display = slot->getDisplay();
                if (display && display->getParent() == this) {
                    display->setParent(nullptr);
                }
            }
        }
        if (entry.second->getArmature() == this) {
            entry.second->setArmature(nullptr);
        }
    }
    _boneDic.clear();
    _rootBones.clear();
    dropAnimation();
    setArmatureData(nullptr);
}

void Armature::dropAnimation()
{
    if (_animation) {
        // A player that scripts still hold must not reach for this armature.
        _animation->init(nullptr);
        _animation->release();
        _animation = nullptr;
    }
}

void Armature::setAnimation(ArmatureAnimation* animation)
{
    // Setting the current player again must stop here: dropAnimation would detach it from this
    // armature and empty its tween list.
    if (animation == _animation) {
        return;
    }
    if (animation) {
        animation->retain();
    }
    dropAnimation();
    _animation = animation;
    for (auto& entry : _boneDic) {
        if (Tween* tween = entry.second->getTween()) {
            tween->setAnimation(animation);
        }
    }
}

void Armature::setArmatureData(ArmatureData* data)
{
    fw::assignRetained(_armatureData, data);
}

bool Armature::init()
{
    return init(std::string());
}

bool Armature::init(const std::string& name, Bone* parentBone)
{
    // The parent bone is set first, so it is already in place when init(name) builds bones and
    // calls setArmature on them.
    setParentBone(parentBone);
    return init(name);
}

bool Armature::init(const std::string& name)
{
    if (!fw::Node::init()) {
        return false;
    }
    // Old children, player, bones and data go before new ones are made, so init can run again on
    // an armature already built.
    removeAllChildren();
    dropAnimation();
    _animation = new ArmatureAnimation();
    _animation->init(this);
    _boneDic.clear();
    _rootBones.clear();
    setArmatureData(nullptr);
    _blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    setName(name);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!name.empty()) {
        AnimationData* animationData = manager->getAnimationData(name);
        _animation->setAnimationData(animationData);
        setArmatureData(manager->getArmatureData(name));
        // Without data of that name the armature stays without bones.
        if (_armatureData) {
            // The movement listed first supplies the starting pose; bones without a key in it keep
            // display index -1 from buildBone.
            MovementData* first = nullptr;
            if (animationData && !animationData->movementNameList.empty()) {
                first = animationData->getMovement(animationData->movementNameList.front());
            }
            // The map may change under a walk when bones insert; walk a copy
            // of the names.
            std::vector<std::string> names = _armatureData->bones.keys();
            std::unordered_set<std::string> building;
            for (const std::string& boneName : names) {
                Bone* bone = buildBone(boneName, &building);
                if (!bone || !first) {
                    continue;
                }
                MovementBoneData* movementBone = first->getMovementBoneData(boneName);
                FrameData* frame = movementBone ? movementBone->getFrameData(0) : nullptr;
                if (frame) {
                    bone->getTweenData()->copy(frame);
                    bone->changeDisplayWithIndex(frame->displayIndex, false);
                }
            }
        }
        // A zero step places the bones before updateOffsetPoint measures them; measured first, the
        // box would come from bones not yet posed.
        update(0);
        updateOffsetPoint();
    } else {
        setName(kNewArmatureName);
        // An unnamed armature makes its own empty records and registers them under the shared
        // name, so neither it nor its player is left with null data.
        ArmatureData* armatureData = ArmatureData::create();
        armatureData->name = kNewArmatureName;
        AnimationData* animationData = AnimationData::create();
        animationData->name = kNewArmatureName;
        manager->addArmatureData(kNewArmatureName, armatureData);
        manager->addAnimationData(kNewArmatureName, animationData);
        setArmatureData(armatureData);
        _animation->setAnimationData(animationData);
    }

    setGLProgramState(
        fw::GLProgramState::getOrCreateWithGLProgramName(fw::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Returns the named bone, first building it and those ancestors that are not built yet; null when
// the data has no such bone. For hand under arm under body the chain is hand, arm, body, built
// backwards: body as a root, then arm, then hand. If A names B as parent and B names A, asking for
// A stops the climb at B, which becomes a root with A under it.
Bone* Armature::buildBone(const std::string& boneName, std::unordered_set<std::string>* building)
{
    if (Bone* existing = getBone(boneName)) {
        return existing;
    }
    BoneData* boneData = _armatureData ? _armatureData->getBoneData(boneName) : nullptr;
    if (!boneData) {
        return nullptr;
    }
    // Up the parent names to a built bone, a root, a missing parent or a
    // loop in the data (a parent that is this bone's own descendant), then
    // down again building each: a chain of any length builds without
    // recursion. Bones under a missing parent or closing a loop are roots.
    std::vector<std::pair<std::string, BoneData*>> chain{{boneName, boneData}};
    // The set holds the names on the current chain, so a parent found in it closes a loop. Each
    // name leaves once its bone is made, which empties the set for the next call.
    building->insert(boneName);
    std::string parentName;
    for (;;) {
        const std::string& parent = chain.back().second->parentName;
        if (parent.empty() || building->count(parent)) {
            break;
        }
        if (getBone(parent)) {
            parentName = parent;
            break;
        }
        BoneData* parentData = _armatureData->getBoneData(parent);
        if (!parentData) {
            break;
        }
        building->insert(parent);
        chain.emplace_back(parent, parentData);
    }
    Bone* bone = nullptr;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        bone = Bone::create(link->first);
        // At the first pass parentName is empty for a root or names the built bone where the climb
        // stopped; later it names the bone just made.
        addBone(bone, parentName);
        bone->setBoneData(link->second);
        bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
        building->erase(link->first);
        parentName = link->first;
    }
    return bone;
}

// An unknown parent name makes the bone a root, as an empty one does. Whatever its depth in the
// bone tree, the bone also becomes a direct child node of the armature, which is how draw reaches
// it.
void Armature::addBone(Bone* bone, const std::string& parentName)
{
    if (!bone) {
        return;
    }
    Bone* parent = parentName.empty() ? nullptr : _boneDic.at(parentName);
    if (parent) {
        parent->addChildBone(bone);
    } else {
        _rootBones.pushBack(bone);
    }
    bone->setArmature(this);
    _boneDic.insert(bone->getName(), bone);
    addChild(bone);
}

Bone* Armature::getBone(const std::string& name) const
{
    return _boneDic.at(name);
}

void Armature::removeBone(Bone* bone, bool recursion)
{
    if (!bone) {
        return;
    }
    bone->retain(); // the map and the child list may hold the last references
    // The player keeps plain pointers to tweens, so it must forget this bone's tween before the
    // bone goes.
    if (_animation) {
        _animation->forgetTween(bone->getTween());
    }
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    _rootBones.eraseObject(bone);
    // Another bone may hold this name in the map; its entry is left alone.
    if (_boneDic.at(bone->getName()) == bone) {
        _boneDic.erase(bone->getName());
    }
    removeChild(bone, true);
    bone->release();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName)
{
    if (!bone) {
        return;
    }
    // Under itself or its own descendant the bone would loop: it stays put.
    for (Bone* up = parentName.empty() ? nullptr : _boneDic.at(parentName); up; up = up->getParentBone()) {
        // Moving arm under hand, when hand hangs from arm, climbs hand, arm, meets the bone being
        // moved and returns with nothing changed.
        if (up == bone) {
            return;
        }
    }
    if (Bone* parent = bone->getParentBone()) {
        bone->retain(); // the old parent's list may hold the last reference
        parent->_children.eraseObject(bone);
        bone->setParentBone(nullptr);
        bone->autorelease();
    }
    if (parentName.empty()) {
        return;
    }
    Bone* parent = _boneDic.at(parentName);
    if (parent) {
        parent->addChildBone(bone);
        // With a parent the bone must leave _rootBones, or update would go on stepping it as a
        // root.
        _rootBones.eraseObject(bone);
    } else {
        _rootBones.pushBack(bone);
    }
}

// Walks backwards because draw paints forwards: where displays overlap, the bone drawn last is on
// top and wins. Null means no bone was hit.
Bone* Armature::getBoneAtPoint(float x, float y) const
{
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* bone = dynamic_cast<Bone*>(*it);
        if (bone && bone->getDisplayManager()->containPoint(x, y)) {
            return bone;
        }
    }
    return nullptr;
}

// Fits content size and anchor to the bones' joint box. With an identity transform, a box at (-20,
// -10) of size 100 by 50 gives offset (20, 10) and anchor (0.2, 0.2).
void Armature::updateOffsetPoint()
{
    const fw::Rect rect = getBoundingBox();
    setContentSize(rect.size);
    _offsetPoint = fw::Vec2(-rect.origin.x, -rect.origin.y);
    // A box without width or height keeps the old anchor, which avoids a division by zero. Size
    // and offset are stored first because setAnchorPoint computes with both.
    if (rect.size.width != 0.0f && rect.size.height != 0.0f) {
        setAnchorPoint(fw::Vec2(_offsetPoint.x / rect.size.width, _offsetPoint.y / rect.size.height));
    }
}

void Armature::setParentBone(Bone* parentBone)
{
    // The bone tells this armature when it goes.
    if (_parentBone) {
        auto& inner = _parentBone->_innerArmatures;
        inner.erase(std::remove(inner.begin(), inner.end(), this), inner.end());
    }
    _parentBone = parentBone;
    if (parentBone) {
        parentBone->_innerArmatures.push_back(this);
    }
    for (auto& entry : _boneDic) {
        entry.second->setArmature(this);
    }
}

// Keeps two forms of the anchor: one shifted by _offsetPoint for the base node, and the unshifted
// one that getAnchorPointInPoints returns. With size 100 by 50, anchor (0.2, 0.2) and offset (20,
// 10) they are (0, 0) and (20, 10).
void Armature::setAnchorPoint(const fw::Vec2& point)
{
    if (point.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = point;
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    _anchorPointInPoints = fw::Vec2(w * point.x - _offsetPoint.x, h * point.y - _offsetPoint.y);
    _unshiftedAnchorInPoints = fw::Vec2(w * point.x, h * point.y);
    markMoved();
}

void Armature::onEnter()
{
    fw::Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit()
{
    fw::Node::onExit();
    unscheduleUpdate();
}

void Armature::update(float delta)
{
    // An armature made without init has no player.
    if (_animation) {
        _animation->update(delta);
    }
    // The bones step after the player, so this frame's tween values are ready for them.
    for (ptrdiff_t i = 0; i < _rootBones.size(); ++i) {
        _rootBones.at(i)->update(delta);
    }
    // Cleared last, so the bones can still see during their update that the armature moved.
    _armatureTransformDirty = false;
}

const fw::Mat4& Armature::getNodeToParentTransform() const
{
    if (_transformDirty) {
        // Noted before the base call, which may rebuild the matrix and clear _transformDirty; the
        // note lasts until the end of the next update.
        _armatureTransformDirty = true;
    }
    return fw::Node::getNodeToParentTransform();
}

void Armature::visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    fw::Camera* camera = fw::Camera::getVisitingCamera();
    if (camera && (camera->getCameraFlag() & _cameraMask) == 0) {
        return;
    }
    fw::Director* director = fw::Director::getInstance();
    director->pushModelView(_modelViewTransform);
    // draw walks _children as they stand, so they must be sorted first. It also deals with the
    // children itself, in place of the base node's traversal.
    sortAllChildren();
    draw(renderer, _modelViewTransform, flags);
    director->popModelView();
}

void Armature::draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags)
{
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        fw::Node* child = _children.at(i);
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            child->visit(renderer, transform, flags);
            continue;
        }
        fw::Node* node = bone->getDisplayRenderNode();
        if (!node) {
            continue;
        }
        switch (bone->getDisplayRenderNodeType()) {
        case SPRITE_DISPLAY: {
            auto* skin = dynamic_cast<Skin*>(node);
            if (!skin) {
                break;
            }
            skin->updateTransform();
            const fw::BlendFunc& f = bone->getBlendFunc();
            // The first rule that fits wins: the bone's own non-default blend, then the
            // armature's, then non-premultiplied alpha when the texture is missing or not
            // premultiplied, else the default. At the second test f is known to be
            // ALPHA_PREMULTIPLIED, so it asks whether the armature's blend differs from the
            // default.
            if (f != fw::BlendFunc::ALPHA_PREMULTIPLIED) {
                skin->setBlendFunc(f);
            } else if (_blendFunc != f) {
                skin->setBlendFunc(_blendFunc);
            } else if (!skin->getTexture() || !skin->getTexture()->hasPremultipliedAlpha()) {
                skin->setBlendFunc(fw::BlendFunc::ALPHA_NON_PREMULTIPLIED);
            } else {
                skin->setBlendFunc(_blendFunc);
            }
            skin->draw(renderer, transform, flags);
            break;
        }
        case ARMATURE_DISPLAY:
            // Calling draw rather than visit makes an inner armature use the transform passed in
            // here, without pushing a model view of its own.
            node->draw(renderer, transform, flags);
            break;
        default:
            node->visit(renderer, transform, flags);
            break;
        }
    }
}

// Joins the bones' display boxes in the armature's space, then converts to the parent's. Boxes (0,
// 0, 10, 10) and (5, -5, 10, 10) join to (0, -5, 15, 15); with nothing to join, a zero-sized box
// is converted.
fw::Rect Armature::getBoundingBox() const
{
    bool first = true;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (fw::Node* child : _children) {
        auto* bone = dynamic_cast<Bone*>(child);
        if (!bone) {
            continue;
        }
        const fw::Rect r = bone->getDisplayManager()->getBoundingBox();
        // An all-zero box is left out: joined in, it would stretch the result to the point (0, 0).
        if (r.equals(fw::Rect(0, 0, 0, 0))) {
            continue;
        }
        if (first) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            first = false;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
    }
    return fw::RectApplyTransform(fw::Rect(minX, minY, maxX - minX, maxY - minY), getNodeToParentTransform());
}

// The vertices are already in world space, so the armature's own transform is not applied; each
// outline is drawn closed.
void Armature::drawColliderContours()
{
    std::vector<fw::Vec2> points;
    for (auto& entry : _boneDic) {
        ColliderDetector* detector = entry.second->getColliderDetector();
        if (!detector) {
            continue;
        }
        for (ColliderBody* body : detector->getColliderBodyList()) {
            const std::vector<fw::Vec2>& vertices = body->getWorldVertices();
            if (vertices.empty()) {
                continue;
            }
            points.assign(vertices.begin(), vertices.end());
            fw::DrawPrimitives::drawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
        }
    }
}

} // namespace atelier
