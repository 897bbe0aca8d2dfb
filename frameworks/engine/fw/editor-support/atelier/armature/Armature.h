// The scene-graph node of an editor skeleton: builds one bone per bone of
// its armature data, steps its animation and its bones every frame, and
// draws each bone's shown display itself, in child order.
#pragma once

#include <string>
#include <unordered_set>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "base/fwMap.h"
#include "base/fwVector.h"
#include "editor-support/atelier/armature/Bone.h"
#include "math/BlendFunc.h"

namespace atelier {

class ArmatureAnimation;
class ArmatureData;
class BatchNode;

class Armature : public fw::Node, public fw::BlendProtocol {
public:
    // An empty armature named "new_armature".
    static Armature* create();
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    Armature() = default;
    ~Armature() override;

    bool init() override;
    // Builds from the manager's data of that name; a name without data
    // builds an armature without bones.
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const fw::Map<std::string, Bone*>& getBoneDic() const { return _boneDic; }
    const fw::Vector<Bone*>& getRootBones() const { return _rootBones; }
    // The last-drawn bone whose sprite display holds the world point.
    Bone* getBoneAtPoint(float x, float y) const;

    void setBlendFunc(const fw::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const fw::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void updateOffsetPoint();
    virtual const fw::Vec2& getOffsetPoints() const { return _offsetPoint; }
    // The armature owns its animation; the setter does not delete the old one.
    // The armature holds its movement player; its bones' tweens report to
    // the new one.
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return _animation; }
    virtual bool getArmatureTransformDirty() const { return _armatureTransformDirty; }
    virtual void drawColliderContours();
    // Retained: unloading the file that brought the data must not leave the
    // armature reading freed records.
    virtual void setArmatureData(ArmatureData* data);
    virtual ArmatureData* getArmatureData() const { return _armatureData; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return _parentBone; }
    virtual void setVersion(float version) { _version = version; }
    virtual float getVersion() const { return _version; }
    virtual void setBatchNode(BatchNode* batchNode) { _batchNode = batchNode; }
    virtual BatchNode* getBatchNode() const { return _batchNode; }

    void setAnchorPoint(const fw::Vec2& point) override;
    const fw::Vec2& getAnchorPointInPoints() const override { return _unshiftedAnchorInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags) override;
    void visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags) override;
    using fw::Node::draw;
    using fw::Node::visit;
    fw::Rect getBoundingBox() const override;
    void update(float delta) override;
    const fw::Mat4& getNodeToParentTransform() const override;
    using fw::Node::getNodeToParentTransform;

protected:
    // Detaches the player from this armature and lets it go.
    void dropAnimation();
    Bone* buildBone(const std::string& boneName, std::unordered_set<std::string>* building);

    ArmatureData* _armatureData = nullptr;
    BatchNode* _batchNode = nullptr;
    Bone* _parentBone = nullptr;
    float _version = 0.0f;
    mutable bool _armatureTransformDirty = true;
    fw::Map<std::string, Bone*> _boneDic;
    fw::Vector<Bone*> _rootBones;
    fw::BlendFunc _blendFunc = fw::BlendFunc::ALPHA_PREMULTIPLIED;
    fw::Vec2 _offsetPoint;
    fw::Vec2 _unshiftedAnchorInPoints;
    ArmatureAnimation* _animation = nullptr;
};

} // namespace atelier
