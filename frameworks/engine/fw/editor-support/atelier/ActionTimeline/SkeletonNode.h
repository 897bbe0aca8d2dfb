// The root of a timeline skeleton: a bone that knows every bone below it by
// name. This holds what its bones maintain (the bone map, the dirty flags and
// the batched rack arrays); the skeleton's own drawing of skins and racks
// builds on it.
#pragma once

#include <string>
#include <vector>

#include "base/fwMap.h"
#include "editor-support/atelier/ActionTimeline/BoneNode.h"

namespace atelier {
namespace timeline {

class SkeletonNode : public BoneNode {
public:
    static SkeletonNode* create();

    SkeletonNode() = default;
    // Clears the root pointer of every bone in the map.
    ~SkeletonNode() override;

    bool init() override;

    BoneNode* getBoneNode(const std::string& boneName) const { return _subBonesMap.at(boneName); }
    const fw::Map<std::string, BoneNode*>& getAllSubBonesMap() const { return _subBonesMap; }

    bool isBoneMapDirty() const { return _subBonesDirty; }
    bool isBoneOrderDirty() const { return _subBonesOrderDirty; }
    int getBatchedVertexCount() const { return _batchedVertexCount; }
    const std::vector<fw::Vec3>& getBatchedRackVertices() const { return _batchedVertices; }
    const std::vector<fw::Color4F>& getBatchedRackColors() const { return _batchedColors; }

protected:
    friend class BoneNode;

    fw::Map<std::string, BoneNode*> _subBonesMap;
    bool _subBonesDirty = true;
    bool _subBonesOrderDirty = true;
    std::vector<fw::Vec3> _batchedVertices;
    std::vector<fw::Color4F> _batchedColors;
    int _batchedVertexCount = 0;
};

} // namespace timeline
} // namespace atelier
