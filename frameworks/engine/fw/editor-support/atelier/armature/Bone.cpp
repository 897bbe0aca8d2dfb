/*
 * Poses a tree of bones and keeps the links between bones, displays and nested armatures valid
 * when a bone is detached or destroyed. The animation's values arrive in the tween record; update
 * turns that record into a world record and a matrix, parent before child, and passes the bone on
 * to DisplayBuilder. A dirty flag decides whether the matrix is computed again, and it stays set
 * until the whole walk is over. init has to run before bone data, an armature or displays are
 * attached, because those calls use the parts it creates.
 */
#include "editor-support/atelier/armature/Bone.h"

#include <new>
#include <vector>

#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/BoneTransformMath.h"
#include "editor-support/atelier/armature/DecorativeDisplay.h"
#include "editor-support/atelier/armature/DisplayBuilder.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Tween.h"

namespace atelier {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

} // namespace

Bone* Bone::create()
{
    return create(std::string());
}

Bone* Bone::create(const std::string& name)
{
    return fw::createInitialized<Bone>([&](Bone* bone) { return bone->init(name); });
}

Bone::~Bone()
{
    // Children and armatures that outlive this bone must not point back.
    for (fw::Node* child : _children) {
        // A child that has since been given another parent keeps it; only a link that still names
        // this bone is cut.
        if (auto* bone = dynamic_cast<Bone*>(child); bone && bone->_parentBone == this) {
            bone->_parentBone = nullptr;
        }
    }
    if (_displayManager) {
        for (DecorativeDisplay* slot : _displayManager->getDecorativeDisplayList()) {
            auto* armature = dynamic_cast<Armature*>(slot->getDisplay());
            if (armature && armature->getParentBone() == this) {
                armature->setParentBone(nullptr);
            }
        }
    }
    if (_childArmature && _childArmature->getParentBone() == this) {
        _childArmature->setParentBone(nullptr);
    }
    // The loop runs over a copy, so it stays valid even if setParentBone(nullptr) takes the
    // armature out of _innerArmatures.
    const std::vector<Armature*> inner = _innerArmatures;
    for (Armature* armature : inner) {
        armature->setParentBone(nullptr);
    }
    releaseParts();
    if (_childArmature) {
        _childArmature->release();
    }
}

// Each pointer is nulled once its object is let go, so init can run again on a live bone and the
// destructor can call this on a bone that was never initialised. _armature is not retained by the
// bone, so it must be alive or null here.
void Bone::releaseParts()
{
    delete _tweenData;
    _tweenData = nullptr;
    if (_tween) {
        // The animation drops the tween first; the release below may destroy it.
        if (_armature && _armature->getAnimation()) {
            _armature->getAnimation()->forgetTween(_tween);
        }
        _tween->release();
        _tween = nullptr;
    }
    if (_displayManager) {
        _displayManager->release();
        _displayManager = nullptr;
    }
    if (_worldInfo) {
        _worldInfo->release();
        _worldInfo = nullptr;
    }
    if (_boneData) {
        _boneData->release();
        _boneData = nullptr;
    }
}

bool Bone::init()
{
    return init(std::string());
}

bool Bone::init(const std::string& name)
{
    if (!fw::Node::init()) {
        return false;
    }
    releaseParts();
    setName(name);
    _tweenData = new FrameData();
    _tween = new Tween();
    _tween->init(this);
    _displayManager = new DisplayManager();
    _displayManager->init(this);
    _worldInfo = new BaseData();
    _boneData = new BoneData();
    return true;
}

// Data the bone already holds skips the reference swap but still applies name and Z order and
// rebuilds the display list, so edits to the record are picked up. Null leaves the bone as it is.
void Bone::setBoneData(BoneData* boneData)
{
    if (!boneData) {
        return;
    }
    if (boneData != _boneData) {
        boneData->retain();
        if (_boneData) {
            _boneData->release();
        }
        _boneData = boneData;
    }
    setName(_boneData->name);
    _setLocalZOrder(_boneData->zOrder);
    _displayManager->buildDisplayList(_boneData);
}

// Copies the armature's data version and parent bone; the update reads these copies, not the
// armature. An armature without data counts as version 0, which selects the older rules for scale
// and Z order.
void Bone::setArmature(Armature* armature)
{
    _armature = armature;
    if (armature) {
        _tween->setAnimation(armature->getAnimation());
        _dataVersion = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0.0f;
        _outerBone = armature->getParentBone();
    } else {
        _outerBone = nullptr;
        // The armature's player goes with it.
        if (_tween) {
            _tween->setAnimation(nullptr);
        }
    }
}

void Bone::addChildBone(Bone* child)
{
    if (!child) {
        return;
    }
    // A bone under its own descendant would make the update walk endless.
    // A bone without child bones is no one's ancestor: building a long
    // chain leaf by leaf must not walk up the chain for every bone.
    if (child == this) {
        return;
    }
    // Climbs from this bone towards the root. In a chain A, B, C, adding A under C passes C and B,
    // meets A and is refused.
    for (Bone* up = child->_children.empty() ? nullptr : this; up; up = up->_parentBone) {
        if (up == child) {
            return;
        }
    }
    if (_children.empty()) {
        _children.reserve(4);
    }
    if (!_children.contains(child)) {
        _children.pushBack(child);
        child->_parentBone = this;
    }
}

void Bone::removeChildBone(Bone* child, bool recursion)
{
    if (!child || !_children.contains(child)) {
        return;
    }
    if (recursion) {
        // Iterates over a copy because each recursive call erases an entry from child->_children.
        const fw::Vector<fw::Node*> grandChildren = child->_children;
        for (fw::Node* node : grandChildren) {
            if (auto* bone = dynamic_cast<Bone*>(node)) {
                child->removeChildBone(bone, true);
            }
        }
    }
    // The child is last touched before eraseObject, which gives up the list's reference and may
    // destroy it.
    child->_parentBone = nullptr;
    child->_displayManager->showDecorativeDisplay(nullptr);
    _children.eraseObject(child);
}

void Bone::removeFromParent(bool recursion)
{
    if (_parentBone) {
        _parentBone->removeChildBone(this, recursion);
    }
}

void Bone::setChildArmature(Armature* armature)
{
    if (armature == _childArmature) {
        return;
    }
    // The old armature is unlinked while this bone still holds its reference; assignRetained then
    // gives that reference up.
    if (!armature && _childArmature) {
        _childArmature->setParentBone(nullptr);
    }
    fw::assignRetained(_childArmature, armature);
}

ColliderDetector* Bone::getColliderDetector() const
{
    DecorativeDisplay* shown = _displayManager->getShownDecorativeDisplay();
    return shown ? shown->getColliderDetector() : nullptr;
}

void Bone::addDisplay(DisplayData* displayData, int index)
{
    _displayManager->addDisplay(displayData, index);
}
void Bone::addDisplay(fw::Node* display, int index)
{
    _displayManager->addDisplay(display, index);
}
void Bone::removeDisplay(int index)
{
    _displayManager->removeDisplay(index);
}
void Bone::changeDisplayWithIndex(int index, bool force)
{
    _displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force)
{
    _displayManager->changeDisplayWithName(name, force);
}

fw::Node* Bone::getDisplayRenderNode() const
{
    return _displayManager->getDisplayRenderNode();
}
int Bone::getDisplayRenderNodeType() const
{
    return _displayManager->getDisplayRenderNodeType();
}

fw::Mat4 Bone::getNodeToWorldTransform() const
{
    return _armature ? _armature->getNodeToWorldTransform() * _armatureSpaceTransform : _armatureSpaceTransform;
}

void Bone::setBlendFunc(const fw::BlendFunc& blendFunc)
{
    if (blendFunc != _blendFunc) {
        _blendFunc = blendFunc;
        _blendDirty = true;
    }
}

void Bone::setLocalZOrder(int localZOrder)
{
    if (localZOrder != _localZOrder) {
        fw::Node::setLocalZOrder(localZOrder);
    }
}

void Bone::updateZOrder()
{
    int z = _tweenData->zOrder;
    // From data version 0.3 on, the tween's Z order is an offset from the bone's: a tween value of
    // 2 on a bone at 5 gives 7. Older data stores the final value, here 2.
    if (_dataVersion >= 0.3f) {
        z += _boneData->zOrder;
    }
    setLocalZOrder(z);
}

void Bone::update(float delta)
{
    // This bone, then its descendants, parents first, on an explicit stack:
    // a long chain of bones would exhaust the call stack. A bone's children
    // read its dirty flag, so the flags are cleared when all are done. A
    // display may update another armature inside the walk; it works above
    // this walk's part of the scratch and leaves it as it found it.
    static std::vector<Bone*> walk;
    static std::vector<Bone*> done;
    const size_t walkBase = walk.size();
    const size_t doneBase = done.size();
    walk.push_back(this);
    while (walk.size() > walkBase) {
        Bone* bone = walk.back();
        walk.pop_back();
        bone->updateSelf(delta);
        done.push_back(bone);
        // Pushed last to first so that they pop in list order: for children A and B, A and all its
        // descendants are updated before B.
        for (ptrdiff_t i = bone->_children.size() - 1; i >= 0; --i) {
            if (auto* child = dynamic_cast<Bone*>(bone->_children.at(i))) {
                walk.push_back(child);
            }
        }
    }
    // Nested walks have already cut the list back to where they began, so the entries from
    // doneBase on belong to this walk alone.
    for (size_t i = doneBase; i < done.size(); ++i) {
        done[i]->_boneDirty = false;
    }
    done.resize(doneBase);
}

void Bone::updateSelf(float delta)
{
    // A moved parent moves its children, so its flag is taken over; this relies on the parent
    // having been stepped earlier in the same walk.
    if (_parentBone) {
        _boneDirty = _boneDirty || _parentBone->isTransformDirty();
    }
    if (_outerBone && !_boneDirty) {
        _boneDirty = _outerBone->isTransformDirty();
    }
    // A bone whose init has not run has no records to work with.
    if (_boneDirty && _worldInfo && _tweenData) {
        BaseData& w = *_worldInfo;
        w.copy(_tweenData);
        if (_dataVersion >= 0.3f && _boneData) {
            // Tween scales are relative to the bind pose's.
            BoneTransformMath::addTransform(&w, *_boneData);
            // addTransform sums the scales, and both count from 1, so one unit is taken off: a
            // tween of 1.2 on a bind scale of 1.5 gives 1.7, and a tween of 1 leaves the bind
            // scale unchanged.
            w.scaleX -= 1.0f;
            w.scaleY -= 1.0f;
        }
        w.x += _position.x;
        w.y += _position.y;
        w.scaleX *= _scaleX;
        w.scaleY *= _scaleY;
        // Equal rotations go into the two skews with opposite signs, which is the form of a plain
        // rotation: 90 degrees adds about 1.571 to skewX and takes the same from skewY.
        w.skewX += _skewX + _rotationZ_X * kRadiansPerDegree;
        w.skewY += _skewY - _rotationZ_Y * kRadiansPerDegree;

        // A parent or outer bone that was never initialised places nothing.
        const Bone* placer = _parentBone && _parentBone->_worldInfo ? _parentBone
                             : _outerBone && _outerBone->_worldInfo ? _outerBone
                                                                    : nullptr;
        if (placer) {
            const float* m = placer->_armatureSpaceTransform.m;
            const BaseData& p = *placer->_worldInfo;
            const float x = w.x;
            const float y = w.y;
            // Only the rotation and scale part of the placer's matrix is used; the offset comes
            // from its record. With a placer at (100, 50) turned by 90 degrees, m[0], m[1], m[4],
            // m[5] are 0, -1, 1, 0, and a child at (10, 0) lands at (100, 40).
            w.x = x * m[0] + y * m[4] + p.x;
            w.y = x * m[1] + y * m[5] + p.y;
            // Scales multiply and skews add component by component, so the record stays a simple
            // sum of its ancestors and is not recovered from a matrix.
            w.scaleX *= p.scaleX;
            w.scaleY *= p.scaleY;
            w.skewX += p.skewX;
            w.skewY += p.skewY;
        }
        BoneTransformMath::recordToMatrix(w, &_armatureSpaceTransform);
        // In a nested armature the armature's own node transform stands on the right, so it acts
        // on a point before the bone's matrix does.
        if (_outerBone && _armature) {
            _armatureSpaceTransform = _armatureSpaceTransform * _armature->getNodeToParentTransform();
        }
    }

    // The display is refreshed on each step, even for a clean bone, since it also needs the
    // elapsed time; the flag tells it whether placement changed. Moving the armature counts as a
    // change although the bone's matrix was not recomputed.
    const bool dirty = _boneDirty || (_armature && _armature->getArmatureTransformDirty());
    DisplayBuilder::refreshDisplay(this, dirty, delta);
}

void Bone::updateColor()
{
    fw::Node* node = _displayManager ? _displayManager->getDisplayRenderNode() : nullptr;
    if (!node) {
        return;
    }
    const FrameData& t = *_tweenData;
    // Both factors run from 0 to 255, so a tween value of 255 keeps the displayed one, and 128
    // with 128 gives 16384 / 255, cut to 64.
    auto channel = [](int displayed, int tween) { return static_cast<uint8_t>(displayed * tween / 255); };
    node->setColor(
        fw::Color3B(channel(_displayedColor.r, t.r), channel(_displayedColor.g, t.g), channel(_displayedColor.b, t.b)));
    node->setOpacity(channel(_displayedOpacity, t.a));
}

} // namespace atelier
