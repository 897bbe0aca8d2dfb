/*
 * Owns a bone's display slots and switches which one is on screen. Slots come from the bone data
 * through buildDisplayList or one at a time through addDisplay, and DisplayBuilder fills them.
 * Every switch ends in showDecorativeDisplay, which swaps the collider, the child armature and the
 * node together; _displayIndex is kept by its callers. The current slot is a plain pointer into
 * the list, so it must be cleared before that slot is removed, while the shown node has a
 * reference of its own.
 */
#include "editor-support/atelier/armature/DisplayManager.h"

#include <new>

#include "2d/particles/ParticleSystemQuad.h"
#include "base/fwCreate.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/ColliderDetector.h"
#include "editor-support/atelier/armature/DisplayBuilder.h"
#include "editor-support/atelier/armature/Skin.h"

namespace atelier {

DisplayManager* DisplayManager::create(Bone* bone)
{
    return fw::createInitialized<DisplayManager>([&](DisplayManager* object) { return object->init(bone); });
}

DisplayManager::~DisplayManager()
{
    // The current slot is not owned here and is only forgotten. The node was retained by
    // showDecorativeDisplay, so it outlives the cleared list and needs its own release.
    _currentDecoDisplay = nullptr;
    _decoDisplayList.clear();
    if (_displayRenderNode) {
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone)
{
    _bone = bone;
    buildDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::buildDisplayList(BoneData* boneData)
{
    // The shown slot goes with the list: nothing may point into it after.
    if (_currentDecoDisplay || _displayRenderNode) {
        showDecorativeDisplay(nullptr);
    }
    _displayIndex = -1;
    _decoDisplayList.clear();
    if (!boneData) {
        return;
    }
    for (DisplayData* record : boneData->displayDataList) {
        DecorativeDisplay* slot = DecorativeDisplay::create();
        slot->setDisplayData(record);
        // The slot must have its record by now, since buildDisplay reads the type and the name
        // from it.
        DisplayBuilder::buildDisplay(_bone, slot);
        _decoDisplayList.pushBack(slot);
    }
}

namespace {

DecorativeDisplay* slotFor(fw::Vector<DecorativeDisplay*>& list, int index)
{
    if (index >= 0 && index < list.size()) {
        return list.at(index);
    }
    // The new slot goes to the end whatever index was asked for: with three slots, index 5 gives
    // slot 3.
    DecorativeDisplay* slot = DecorativeDisplay::create();
    list.pushBack(slot);
    return slot;
}

} // namespace

void DisplayManager::addDisplay(DisplayData* displayData, int index)
{
    DecorativeDisplay* slot = slotFor(_decoDisplayList, index);
    DisplayBuilder::addDisplay(_bone, slot, displayData);
    if (index == _displayIndex) {
        // The slot on screen was just refilled. Forgetting the index first gets past the early
        // return for an unchanged index, so the new node really replaces the old one.
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::addDisplay(fw::Node* display, int index)
{
    DecorativeDisplay* slot = slotFor(_decoDisplayList, index);
    DisplayData* record = nullptr;
    fw::Node* keepAlive = nullptr;
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        skin->setBone(_bone);
        auto* spriteData = SpriteDisplayData::create();
        // This sets the anchor, which must come before applySkinData stores the offset transform.
        DisplayBuilder::prepareSprite(_bone, slot, skin->getDisplayName(), skin);
        // The skin takes the offset of this slot's record, else of the
        // nearest earlier slot that has one.
        auto* source = dynamic_cast<SpriteDisplayData*>(slot->getDisplayData());
        for (ptrdiff_t i = _decoDisplayList.size() - 2; !source && i >= 0; --i) {
            source = dynamic_cast<SpriteDisplayData*>(_decoDisplayList.at(i)->getDisplayData());
        }
        // The offset is copied into the new record now, because setDisplayData below replaces the
        // slot's old record, which may be the very source.
        if (source) {
            skin->applySkinData(source->skinData);
            spriteData->skinData.copy(&source->skinData);
        } else {
            skin->applySkinData(BaseData());
        }
        record = spriteData;
    } else if (auto* particles = dynamic_cast<fw::ParticleSystemQuad*>(display)) {
        record = ParticleDisplayData::create();
        // The old parent may hold the only reference: keep the system alive
        // until the slot holds it.
        particles->retain();
        keepAlive = particles;
        particles->removeFromParentAndCleanup(true);
        if (_bone && _bone->getArmature()) {
            particles->setParent(_bone->getArmature());
        }
    } else if (auto* armature = dynamic_cast<Armature*>(display)) {
        auto* armatureData = ArmatureDisplayData::create();
        armatureData->displayName = armature->getName();
        armature->setParentBone(_bone);
        record = armatureData;
    } else {
        // Other nodes get a plain record of type NO_DISPLAY, so refreshDisplay places them through
        // its default branch. A null display ends here too and empties the slot.
        record = DisplayData::create();
    }
    slot->setDisplay(display);
    slot->setDisplayData(record);
    if (keepAlive) {
        keepAlive->release();
    }
    if (index == _displayIndex) {
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::removeDisplay(int index)
{
    if (index < 0 || index >= _decoDisplayList.size()) {
        return;
    }
    if (index == _displayIndex) {
        // The slot must stop being current before the erase, which may drop the last reference to
        // it.
        showDecorativeDisplay(nullptr);
        _displayIndex = -1;
    } else if (index < _displayIndex) {
        // With slot 3 shown, removing slot 1 makes the shown one slot 2; the node on screen does
        // not change.
        --_displayIndex; // the shown slot moves down with the rest
    }
    _decoDisplayList.erase(index);
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // The flag is stored even when the index turns out to be unchanged or past the end.
    _forceChangeDisplay = force;
    if (index == _displayIndex || index >= _decoDisplayList.size()) {
        return;
    }
    if (index < 0) {
        // Whatever negative index comes in, -1 is stored, so later comparisons have a single value
        // for nothing shown.
        _displayIndex = -1;
        if (_displayRenderNode) {
            _displayRenderNode->removeFromParentAndCleanup(true);
            showDecorativeDisplay(nullptr);
        }
        return;
    }
    _displayIndex = index;
    showDecorativeDisplay(_decoDisplayList.at(index));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force)
{
    for (ptrdiff_t i = 0; i < _decoDisplayList.size(); ++i) {
        DisplayData* record = _decoDisplayList.at(i)->getDisplayData();
        // The first slot with exactly this name wins, extension included; if none matches, the
        // shown display stays.
        if (record && record->displayName == name) {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
    }
}

void DisplayManager::showDecorativeDisplay(DecorativeDisplay* display)
{
    // The old collider goes off before the new one comes on, so showing the same slot again leaves
    // its collider active.
    if (_currentDecoDisplay && _currentDecoDisplay->getColliderDetector()) {
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    }
    _currentDecoDisplay = display;
    if (display && display->getColliderDetector()) {
        display->getColliderDetector()->setActive(true);
    }
    fw::Node* node = display ? display->getDisplay() : nullptr;
    if (node) {
        node->retain(); // before the old one goes: they may be the same node
    }
    if (_displayRenderNode) {
        if (dynamic_cast<Armature*>(_displayRenderNode) && _bone) {
            // The bone must let go of the child armature before its node is detached and released.
            _bone->setChildArmature(nullptr);
        }
        _displayRenderNode->removeFromParentAndCleanup(true);
        _displayRenderNode->release();
    }
    _displayRenderNode = node;
    if (!node) {
        _displayRenderNodeType = NO_DISPLAY;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(node)) {
        if (_bone) {
            _bone->setChildArmature(armature);
        }
        armature->setParentBone(_bone);
    } else if (auto* particles = dynamic_cast<fw::ParticleSystemQuad*>(node)) {
        // A particle display starts afresh each time it is shown.
        particles->resetSystem();
    }
    // A node just put on show takes the bone's present colour and opacity and the manager's
    // visibility, not those it had when last shown.
    if (_bone) {
        node->setColor(_bone->getDisplayedColor());
        node->setOpacity(_bone->getDisplayedOpacity());
    }
    node->setVisible(_visible);
    DisplayData* record = display->getDisplayData();
    // The type comes from the record and not from the node's class; refreshDisplay and
    // containPoint choose their path by it.
    _displayRenderNodeType = record ? record->displayType : NO_DISPLAY;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayAt(int index) const
{
    return index >= 0 && index < _decoDisplayList.size() ? _decoDisplayList.at(index) : nullptr;
}

void DisplayManager::setVisible(bool visible)
{
    if (!_displayRenderNode) {
        return;
    }
    // The flag outlasts the node: showDecorativeDisplay applies it to the next one. While nothing
    // is shown, the call changes nothing.
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

fw::Size DisplayManager::getContentSize() const
{
    // With nothing shown, this and the three getters below return zeros, so callers need no null
    // test.
    return _displayRenderNode ? _displayRenderNode->getContentSize() : fw::Size(0, 0);
}

fw::Rect DisplayManager::getBoundingBox() const
{
    return _displayRenderNode ? _displayRenderNode->getBoundingBox() : fw::Rect(0, 0, 0, 0);
}

fw::Vec2 DisplayManager::getAnchorPoint() const
{
    return _displayRenderNode ? _displayRenderNode->getAnchorPoint() : fw::Vec2(0, 0);
}

fw::Vec2 DisplayManager::getAnchorPointInPoints() const
{
    return _displayRenderNode ? _displayRenderNode->getAnchorPointInPoints() : fw::Vec2(0, 0);
}

bool DisplayManager::containPoint(const fw::Vec2& point) const
{
    if (!_visible || _displayIndex < 0 || _displayRenderNodeType != SPRITE_DISPLAY || !_currentDecoDisplay) {
        return false;
    }
    fw::Node* node = _currentDecoDisplay->getDisplay();
    // A child with tag 0 stands in for the node itself, and its box is the one tested.
    if (node && node->getChildByTag(0)) {
        node = node->getChildByTag(0);
    }
    if (!node) {
        return false;
    }
    fw::Vec2 local;
    return spriteHitTest(node, point, &local);
}

bool spriteHitTest(const fw::Node* sprite, const fw::Vec2& worldPoint, fw::Vec2* outPoint)
{
    *outPoint = sprite->convertToNodeSpace(worldPoint);
    // The test runs in the sprite's own space, so rotation and scale need no extra work. For a 40
    // by 20 sprite, a local (30, 10) is a hit and (50, 10) is a miss.
    const fw::Size& size = sprite->getContentSize();
    return fw::Rect(0, 0, size.width, size.height).containsPoint(*outPoint);
}

} // namespace atelier
