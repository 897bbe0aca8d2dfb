// One bone of an armature: a node whose transform the animation drives. It
// composes its tween values with its bind pose, its own node properties and
// its parent bone into a matrix in armature space, and places its shown
// display. Its node children are its child bones; their scene-graph parent
// is the armature.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "math/BlendFunc.h"
#include "math/Mat4.h"

namespace atelier {

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayData;
class DisplayManager;
class FrameData;
class Tween;

class Bone : public fw::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    Bone() = default;
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return _boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return _armature; }

    // A bone already there is not added again, nor this bone or one of its
    // ancestors.
    void addChildBone(Bone* child);
    // With recursion the child's own descendants are detached from it too.
    void removeChildBone(Bone* child, bool recursion);
    void removeFromParent(bool recursion);
    using fw::Node::removeFromParent;
    void setParentBone(Bone* parent) { _parentBone = parent; }
    Bone* getParentBone() const { return _parentBone; }

    virtual void setChildArmature(Armature* armature);
    virtual Armature* getChildArmature() const { return _childArmature; }

    Tween* getTween() const { return _tween; }
    virtual FrameData* getTweenData() const { return _tweenData; }
    virtual BaseData* getWorldInfo() const { return _worldInfo; }
    virtual DisplayManager* getDisplayManager() const { return _displayManager; }
    virtual ColliderDetector* getColliderDetector() const;

    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(fw::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    fw::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;

    virtual void setTransformDirty(bool dirty) { _boneDirty = dirty; }
    virtual bool isTransformDirty() const { return _boneDirty; }
    virtual fw::Mat4 getNodeToArmatureTransform() const { return _armatureSpaceTransform; }
    // The armature's world matrix applied after the bone's armature-space one.
    fw::Mat4 getNodeToWorldTransform() const override;

    virtual void setBlendFunc(const fw::BlendFunc& blendFunc);
    virtual const fw::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendDirty(bool dirty) { _blendDirty = dirty; }
    virtual bool isBlendDirty() const { return _blendDirty; }

    virtual void setIgnoreMovementBoneData(bool ignore) { _ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return _ignoreMovementBoneData; }
    virtual bool ignoresMovementBoneData() const { return _ignoreMovementBoneData; }

    void setLocalZOrder(int localZOrder) override;
    void updateZOrder();
    void update(float delta) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override { fw::Node::updateDisplayedOpacity(parentOpacity); }
    void updateDisplayedColor(const fw::Color3B& parentColor) override { fw::Node::updateDisplayedColor(parentColor); }
    // Gives the shown display the bone's displayed colour times the tween's.
    void updateColor() override;

protected:
    // Moving, turning or scaling the bone's node moves what it shows.
    void onPlacementSet() override { _boneDirty = true; }

    BoneData* _boneData = nullptr;
    Armature* _armature = nullptr;
    Armature* _childArmature = nullptr;
    DisplayManager* _displayManager = nullptr;
    bool _ignoreMovementBoneData = false;
    fw::BlendFunc _blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendDirty = false;
    Tween* _tween = nullptr;
    FrameData* _tweenData = nullptr;
    Bone* _parentBone = nullptr;
    bool _boneDirty = true;
    fw::Mat4 _armatureSpaceTransform;
    BaseData* _worldInfo = nullptr;
    Bone* _outerBone = nullptr;
    // Armatures that name this bone as their parent, whatever holds them.
    std::vector<Armature*> _innerArmatures;
    float _dataVersion = 0.0f;

private:
    // The step of this bone alone; update walks the descendants.
    void updateSelf(float delta);
    // Re-parenting moves a bone between children lists directly, keeping
    // its display.
    friend class Armature;

    void releaseParts();
};

} // namespace atelier
