// The root of a timeline skeleton: a bone that knows every bone below it by
// name, switches their skins by named groups, draws all their skins in one
// order sorted by Z order and, with debug drawing on, all their racks with
// one batched command beside its own cross-shaped rack.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/fwMap.h"
#include "base/fwVector.h"
#include "editor-support/atelier/ActionTimeline/BoneNode.h"

namespace atelier {
namespace timeline {

class SkeletonNode : public BoneNode {
public:
    // Bone name to skin name.
    using SkinGroup = std::map<std::string, std::string>;

    static SkeletonNode* create();

    SkeletonNode();
    // Clears the root pointer of every bone in the map.
    ~SkeletonNode() override;

    bool init() override;

    // Null for a name the skeleton does not hold.
    BoneNode* getBoneNode(const std::string& boneName) const { return _subBonesMap.at(boneName); }
    const fw::Map<std::string, BoneNode*>& getAllSubBonesMap() const { return _subBonesMap; }

    // A group name already held keeps its first map.
    void addSkinGroup(const std::string& groupName, const SkinGroup& boneSkinNameMap);
    // Nothing for an unknown group.
    void changeSkins(const std::string& groupName);
    // In ascending bone-name order, each known bone shows the named skin
    // alone; unknown bones are skipped.
    void changeSkins(const SkinGroup& boneSkinNameMap);
    const std::map<std::string, SkinGroup>& getSkinGroups() const { return _skinGroups; }

    void visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags) override;
    using BoneNode::draw;
    using BoneNode::visit;
    // The visible skins of the skeleton and of every bone below it.
    fw::Rect getBoundingBox() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const fw::Color3B& parentColor) override;

    // What the batched command draws: every draw bone's rack, in view
    // coordinates, one fan of four vertices each.
    void drawBatchedRacks();

    // The bones whose skins and racks the skeleton draws, in draw order; the
    // list is brought up to date first.
    const fw::Vector<BoneNode*>& getDrawBones();
    bool isBoneMapDirty() const { return _subBonesDirty; }
    bool isBoneOrderDirty() const { return _subBonesOrderDirty; }
    int getBatchedVertexCount() const { return _batchedVertexCount; }
    const std::vector<fw::Vec3>& getBatchedRackVertices() const { return _batchedVertices; }
    const std::vector<fw::Color4F>& getBatchedRackColors() const { return _batchedColors; }
    // The skeleton's own rack: a tall and a flat diamond crossing at the anchor.
    const fw::Vec2* getSkeletonRackVertices() const { return _rackVertices; }
    const fw::Color4F* getSkeletonRackColors() const { return _rackColors; }

protected:
    friend class BoneNode;

    static constexpr int kRackPoints = 8;

    void updateColor() override;
    void rebuildRackVertices() override;
    void drawRack(const fw::Mat4& transform, uint32_t flags) override;
    void refreshDrawBones();

    fw::Map<std::string, BoneNode*> _subBonesMap;
    fw::Vec2 _rackVertices[kRackPoints];
    fw::Color4F _rackColors[kRackPoints] = {};
    fw::Vec3 _rackViewVertices[kRackPoints];
    std::map<std::string, SkinGroup> _skinGroups;
    bool _subBonesDirty = true;
    bool _subBonesOrderDirty = true;
    fw::Vector<BoneNode*> _subDrawBones;
    std::vector<fw::Vec3> _batchedVertices;
    std::vector<fw::Color4F> _batchedColors;
    int _batchedVertexCount = 0;
    // Its function is set once and draws with the transform captured at the
    // visit, so queueing it allocates nothing.
    fw::CustomCommand _batchBonesCommand;
    fw::Mat4 _batchTransform;
};

} // namespace timeline
} // namespace atelier
