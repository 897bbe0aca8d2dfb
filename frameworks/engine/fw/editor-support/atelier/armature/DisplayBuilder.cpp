/*
 * Builds the node for a display slot from its record, then moves that node with its bone. The add
 * functions give the slot its own copy of a record and build from it, while buildDisplay builds
 * from the record the slot already holds. Both ways end in setDisplay, with null where no node
 * could be made. Once a display is shown, refreshDisplay is the per-frame step: it places the node
 * by its type, then moves the collision contours to match.
 */
#include "editor-support/atelier/armature/DisplayBuilder.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/Bone.h"
#include "editor-support/atelier/armature/BoneTransformMath.h"
#include "editor-support/atelier/armature/ColliderDetector.h"
#include "editor-support/atelier/armature/DecorativeDisplay.h"
#include "editor-support/atelier/armature/DisplayManager.h"
#include "editor-support/atelier/armature/Skin.h"
#include "math/AffineTransform.h"

namespace atelier {

namespace {

// An armature shown by a bone, or null where it would nest too deep or
// inside itself (which would never end).
Armature* makeChildArmature(const std::string& name, Bone* bone)
{
    // Walks outwards from the bone through the parent bones of its armatures, counting the bone's
    // own armature as 1. With a limit of 8, a bone that already has eight armatures around it gets
    // null. A name equal to that of an enclosing armature is refused at whatever depth it is met.
    int depth = 0;
    for (Bone* outer = bone; outer && outer->getArmature(); outer = outer->getArmature()->getParentBone()) {
        if (++depth >= DisplayBuilder::MAX_ARMATURE_NESTING || outer->getArmature()->getName() == name) {
            return nullptr;
        }
    }
    return Armature::create(name, bone);
}

} // namespace

void DisplayBuilder::addDisplay(Bone* bone, DecorativeDisplay* slot, DisplayData* record)
{
    // A null record leaves the slot as it was, and so does a type outside the three cases.
    if (!record) {
        return;
    }
    switch (record->displayType) {
    case SPRITE_DISPLAY:
        addSprite(bone, slot, record);
        break;
    case ARMATURE_DISPLAY:
        addArmature(bone, slot, record);
        break;
    case PARTICLE_DISPLAY:
        addParticles(bone, slot, record);
        break;
    default:
        break;
    }
}

void DisplayBuilder::addSprite(Bone* bone, DecorativeDisplay* slot, DisplayData* record)
{
    auto* data = SpriteDisplayData::create();
    data->copy(record);
    // The record must be in the slot before buildSprite runs, since buildSprite takes its record
    // from the slot and not as an argument.
    slot->setDisplayData(data);
    buildSprite(bone, slot);
}

void DisplayBuilder::addArmature(Bone* bone, DecorativeDisplay* slot, DisplayData* record)
{
    auto* data = ArmatureDisplayData::create();
    data->copy(record);
    slot->setDisplayData(data);
    slot->setDisplay(makeChildArmature(data->displayName, bone));
}

void DisplayBuilder::addParticles(Bone* bone, DecorativeDisplay* slot, DisplayData* record)
{
    auto* data = ParticleDisplayData::create();
    data->copy(record);
    slot->setDisplayData(data);
    buildParticles(bone, slot);
}

void DisplayBuilder::buildDisplay(Bone* bone, DecorativeDisplay* slot)
{
    DisplayData* record = slot->getDisplayData();
    if (!record) {
        return;
    }
    // Unlike the add functions, this makes no copy: the slot goes on using the record it was
    // given, which buildDisplayList takes straight from the bone data.
    switch (record->displayType) {
    case SPRITE_DISPLAY:
        buildSprite(bone, slot);
        break;
    case ARMATURE_DISPLAY:
        slot->setDisplay(makeChildArmature(record->displayName, bone));
        break;
    case PARTICLE_DISPLAY:
        buildParticles(bone, slot);
        break;
    default:
        break;
    }
}

void DisplayBuilder::buildParticles(Bone* bone, DecorativeDisplay* slot)
{
    DisplayData* record = slot->getDisplayData();
    // A missing record or a failed create both give null, which then clears the slot's display.
    fw::ParticleSystemQuad* system = record ? fw::ParticleSystemQuad::create(record->displayName) : nullptr;
    if (system) {
        system->removeFromParentAndCleanup(true);
        // The armature places the system without holding it as a child: the
        // bone draws it and moves it every frame.
        if (bone && bone->getArmature()) {
            system->setParent(bone->getArmature());
        }
    }
    slot->setDisplay(system);
}

void DisplayBuilder::buildSprite(Bone* bone, DecorativeDisplay* slot)
{
    DisplayData* record = slot->getDisplayData();
    const std::string name = DisplayData::changeDisplayToTexture(record->displayName);
    // The extension is swapped for .png, so "a/b.psd" looks up the sprite frame "a/b.png". An
    // empty name gives a blank skin rather than a failed lookup.
    Skin* skin = name.empty() ? Skin::create() : Skin::createWithSpriteFrameName(name + ".png");
    slot->setDisplay(skin);
    if (!skin) {
        return;
    }
    // The bone comes first because applySkinData ends by combining the skin's offset with the
    // bone's transform. The anchor set by prepareSprite must also be in place by then, as it is
    // part of the offset transform that gets stored.
    skin->setBone(bone);
    prepareSprite(bone, slot, record->displayName, skin);
    Armature* armature = bone ? bone->getArmature() : nullptr;
    if (!armature) {
        return;
    }
    ArmatureData* data = armature->getArmatureData();
    auto* sprite = dynamic_cast<SpriteDisplayData*>(record);
    // Data from version 0.3 on carries an offset per sprite display; for older data the bone's own
    // record places the skin. The bone cannot be null in the second branch, because the armature
    // was reached through it.
    if (data && data->dataVersion >= 0.3f && sprite) {
        skin->applySkinData(sprite->skinData);
    } else if (bone->getBoneData()) {
        skin->applySkinData(*bone->getBoneData());
    }
}

void DisplayBuilder::prepareSprite(Bone* bone, DecorativeDisplay* slot, const std::string& displayName, Skin* skin)
{
    const std::string textureName = DisplayData::changeDisplayToTexture(displayName);
    TextureData* texture = ArmatureDataManager::getInstance()->getTextureData(textureName);
    if (!texture) {
        return;
    }
    // The pivot goes to setAnchorPoint unchanged, so it is a fraction of the sprite's size and not
    // a distance in points.
    skin->setAnchorPoint(fw::Vec2(texture->pivotX, texture->pivotY));
    if (!texture->contours.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        detector->addContourDataList(texture->contours);
        slot->setColliderDetector(detector);
    }
}

void DisplayBuilder::refreshDisplay(Bone* bone, bool dirty, float delta)
{
    fw::Node* node = bone->getDisplayRenderNode();
    if (!node) {
        return;
    }
    // Particles and child armatures run on their own time, so they are updated even when the bone
    // stands still. A sprite depends on the bone alone and can be skipped when nothing moved.
    switch (bone->getDisplayRenderNodeType()) {
    case PARTICLE_DISPLAY:
        refreshParticles(bone, node, delta);
        break;
    case ARMATURE_DISPLAY:
        node->sortAllChildren();
        node->update(delta);
        break;
    case SPRITE_DISPLAY:
        if (!dirty) {
            return;
        }
        if (auto* skin = dynamic_cast<Skin*>(node)) {
            skin->updateArmatureTransform();
        }
        break;
    default: {
        const fw::Mat4 transform = bone->getNodeToArmatureTransform();
        node->setAdditionalTransform(&transform);
        break;
    }
    }
    if (!dirty) {
        return;
    }
    DecorativeDisplay* slot = bone->getDisplayManager()->getShownDecorativeDisplay();
    ColliderDetector* detector = slot ? slot->getColliderDetector() : nullptr;
    if (!detector) {
        return;
    }
    // This has to follow the switch, which may just have changed the node's transform. The
    // translation is replaced by the place where the anchor lands, so contours are laid out around
    // the anchor and not the node's corner: with a plain shift of (100, 50) and an anchor at (10,
    // 5), the origin becomes (110, 55).
    fw::Mat4 t = node->getNodeToParentTransform();
    const fw::Vec2 anchor = fw::PointApplyTransform(node->getAnchorPointInPoints(), t);
    t.m[12] = anchor.x;
    t.m[13] = anchor.y;
    if (Armature* armature = bone->getArmature()) {
        // Multiplying by the armature's transform on the left takes the contours from the
        // armature's space to that of its parent.
        t = armature->getNodeToParentTransform() * t;
    }
    detector->updateTransform(t);
}

void DisplayBuilder::refreshParticles(Bone* bone, fw::Node* node, float delta)
{
    BaseData placement;
    // The bone's matrix is split back into separate values, of which position and scale are passed
    // to the system.
    BoneTransformMath::matrixToRecord(bone->getNodeToArmatureTransform(), &placement);
    node->setPosition(placement.x, placement.y);
    node->setScaleX(placement.scaleX);
    node->setScaleY(placement.scaleY);
    node->update(delta);
}

} // namespace atelier
