// One bone of an editor skeleton: a node whose children are child bones and
// skins. It shows one skin at a time, hands its colour, opacity and blend
// function to its skins and can draw a kite-shaped debug rack. Inside a
// skeleton the skeleton draws the skins and the racks of all its bones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "base/fwVector.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"

namespace atelier {
namespace timeline {

class SkeletonNode;

class BoneNode : public fw::Node, public fw::BlendProtocol {
public:
    static BoneNode* create();
    static BoneNode* create(int length);

    BoneNode();
    ~BoneNode() override;

    bool init() override;

    void setLocalZOrder(int localZOrder) override;
    void setAnchorPoint(const fw::Vec2& anchorPoint) override;
    void setContentSize(const fw::Size& contentSize) override;
    void setVisible(bool visible) override;
    using fw::Node::addChild;
    void addChild(fw::Node* child, int localZOrder, int tag) override;
    void addChild(fw::Node* child, int localZOrder, const std::string& name) override;
    void removeChild(fw::Node* child, bool cleanup = true) override;
    // Keeps the lists and the skeleton's bone map in step with the children.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void setName(const std::string& name) override;
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags) override;
    void visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags) override;
    using fw::Node::draw;
    using fw::Node::visit;
    fw::Rect getBoundingBox() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const fw::Color3B& parentColor) override;

    virtual fw::Vector<BoneNode*>& getChildBones() { return _childBones; }
    virtual const fw::Vector<BoneNode*>& getChildBones() const { return _childBones; }
    virtual SkeletonNode* getRootSkeletonNode() const { return _rootSkeleton; }

    virtual void addSkin(fw::Node* skin, bool display);
    // With hideOthers every skin held so far is hidden first.
    virtual void addSkin(fw::Node* skin, bool display, bool hideOthers);
    virtual void displaySkin(fw::Node* skin, bool hideOthers);
    // Shows every skin of that name.
    virtual void displaySkin(const std::string& skinName, bool hideOthers);
    virtual fw::Vector<fw::Node*> getVisibleSkins() const;
    virtual fw::Vector<fw::Node*>& getSkins() { return _boneSkins; }
    virtual const fw::Vector<fw::Node*>& getSkins() const { return _boneSkins; }

    void setBlendFunc(const fw::BlendFunc& blendFunc) override;
    const fw::BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void setDebugDrawEnabled(bool enabled) { _isRackShow = enabled; }
    virtual bool isDebugDrawEnabled() const { return _isRackShow; }
    // Length and width are whole points: the setters truncate toward zero.
    virtual void setDebugDrawLength(float length);
    virtual float getDebugDrawLength() const { return static_cast<float>(_rackLength); }
    virtual void setDebugDrawWidth(float width);
    virtual float getDebugDrawWidth() const { return static_cast<float>(_rackWidth); }
    virtual void setDebugDrawColor(const fw::Color4F& color);
    virtual fw::Color4F getDebugDrawColor() const { return _rackColor; }

    // The bounding rectangle of the visible skins in the bone's own space;
    // (0, 0, 0, 0) without one.
    virtual fw::Rect getVisibleSkinsRect() const;

    // Every bone below this one, depth first, last child first.
    fw::Vector<BoneNode*> getAllSubBones() const;
    // The skins of every bone of getAllSubBones, bone by bone.
    fw::Vector<fw::Node*> getAllSubSkins() const;

    // The rack polygon in the node's own coordinates, and its colours.
    const fw::Vec2* getRackVertices() const { return _squareVertices; }
    const fw::Color4F* getRackColors() const { return _squareColors; }

protected:
    // The skeleton sets and clears its bones' root pointer.
    friend class SkeletonNode;

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    void updateColor() override;

    virtual void addToChildLists(fw::Node* child);
    virtual void removeFromChildLists(fw::Node* child);
    // A child bone joins or leaves the bone list, any other child the skins.
    void updateChildLists(fw::Node* child, bool adding);
    virtual void addChildBone(BoneNode* bone);
    virtual void removeChildBone(BoneNode* bone);
    virtual void addSkinEntry(fw::Node* skin);
    virtual void removeSkinEntry(fw::Node* skin);
    virtual void rebuildRackVertices();
    virtual void drawRack(const fw::Mat4& transform, uint32_t flags);
    // Draws a rack's triangles (strips or a fan, `count` vertices from each
    // first one) from view-space positions and colours, and counts them as
    // one batch of `vertices`; nothing without a program.
    void drawRackTriangles(const fw::Mat4& transform, const void* positions, const void* colors, unsigned mode,
                           std::initializer_list<int> firsts, int count, int vertices);
    // Run on the skeleton, once per bone in its order.
    virtual void appendRackToSkeletonBatch(BoneNode* bone);
    virtual void visitBoneSkins(fw::Renderer* renderer, BoneNode* bone);

    bool isVisitableByVisitingCamera() const;
    // The rack's corners in view coordinates, from the bone's model view.
    void computeViewRack(fw::Vec3 out[4]) const;
    void markSkeletonDirty(bool boneMap, bool boneOrder) const;

    fw::CustomCommand _customCommand;
    fw::BlendFunc _blendFunc = fw::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _isRackShow = false;
    fw::Color4F _rackColor{1.0f, 1.0f, 1.0f, 1.0f};
    int _rackLength = 50;
    int _rackWidth = 20;
    fw::Vector<BoneNode*> _childBones;
    fw::Vector<fw::Node*> _boneSkins;
    SkeletonNode* _rootSkeleton = nullptr;
    fw::Vec2 _squareVertices[4];
    fw::Color4F _squareColors[4];
    fw::Vec3 _noMVPVertices[4];
    // What the queued rack command draws with; its function is set once,
    // so queueing it allocates nothing.
    fw::Mat4 _rackTransform;
    uint32_t _rackFlags = 0;
};

} // namespace timeline
} // namespace atelier
