// The bones of one skinned model: each bone keeps its rest pose from the
// model file, the weighted samples the animation writes each frame, and its
// local and model-space matrices, rebuilt once per frame from the roots
// down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "base/Ref.h"
#include "base/fwVector.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fw {

// One weighted animation value of a bone; `tag` names its writer.
struct BoneBlendSample {
    Vec3 translation{0.0f, 0.0f, 0.0f};
    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float weight = 1.0f;
    const void* tag = nullptr;
};

class Bone3D : public Ref {
public:
    // Autoreleased.
    static Bone3D* create(const std::string& id);

    const std::string& getName() const { return _name; }

    // The pose of the model file; `resetToRestPose` makes it the local matrix.
    const Mat4& getRestPose() const { return _restPose; }
    void setRestPose(const Mat4& pose) { _restPose = pose; }

    Bone3D* getParentBone() const { return _parent; }
    // Retained; a bone that is already a child is not added again. The child
    // gets this bone as its parent.
    void addChildBone(Bone3D* bone);
    ptrdiff_t getChildBoneCount() const { return _children.size(); }
    // Null for an index outside the list.
    Bone3D* getChildBoneByIndex(ptrdiff_t index) const;
    void removeAllChildBones();

    // Local matrix = rest pose, for this bone and every descendant.
    void resetToRestPose();
    // For this bone and every descendant.
    void setWorldDirty(bool dirty);
    // The model-space matrices of this bone and its descendants, top down.
    void refreshWorldMatrix();
    // Rebuilds the local matrix from the samples written since the last
    // rebuild (keeping it when there are none) and the model-space matrix
    // from the parent's, once per dirtying.
    const Mat4& getWorldMatrix();
    const Mat4& getLocalMatrix() const { return _local; }

    // Translation (x, y, z), rotation (x, y, z, w), scale (x, y, z); a null
    // part keeps the sample's earlier value (the default for a new sample).
    // One sample per tag: a second write with the same tag replaces it.
    void setAnimationSample(const float* translation, const float* rotation, const float* scale, const void* tag,
                            float weight);
    ptrdiff_t getAnimationSampleCount() const { return static_cast<ptrdiff_t>(_samples.size()); }

    ~Bone3D() override;

protected:
    explicit Bone3D(const std::string& id) : _name(id) {}

    // Blends the samples into the local matrix and drops them.
    void blendLocalMatrix();

    std::string _name;
    Mat4 _restPose = Mat4::IDENTITY;
    // Not retained: the parent owns this bone.
    Bone3D* _parent = nullptr;
    Vector<Bone3D*> _children;
    bool _worldDirty = true;
    Mat4 _world = Mat4::IDENTITY;
    Mat4 _local = Mat4::IDENTITY;
    // Cleared, keeping its capacity, at every rebuild.
    std::vector<BoneBlendSample> _samples;
};

class Skeleton3D : public Ref {
public:
    // One bone tree per record of a model's skeleton list, each at its rest
    // pose; autoreleased. Null records are skipped.
    static Skeleton3D* create(const std::vector<std::unique_ptr<NodeData>>& skeletondata);

    ptrdiff_t getBoneCount() const { return _bones.size(); }
    // Null when the index is not below the count.
    Bone3D* getBoneByIndex(size_t index) const;
    // The first bone of that name; null when none.
    Bone3D* getBoneByName(const std::string& id) const;
    ptrdiff_t getRootCount() const { return _roots.size(); }
    // Null for an index outside the list.
    Bone3D* getRootBone(ptrdiff_t index) const;
    // Position in the bone list (every bone after its descendants); -1 when
    // absent.
    ptrdiff_t getBoneIndex(Bone3D* bone) const;
    const Vector<Bone3D*>& getBones() const { return _bones; }

    // Every bone's model-space matrix for this frame, from the roots down.
    void updateBoneMatrix();

    // Appended to the bone list; it does not become a root.
    void addBone(Bone3D* bone);
    void removeAllBones();

    // Without bones; scripts construct one with new.
    Skeleton3D() = default;
    ~Skeleton3D() override { removeAllBones(); }

protected:
    // The bone of the record with its subtree, each bone appended to the
    // bone list after its descendants.
    Bone3D* createBoneTree(const NodeData* nodedata, int depth);

    Vector<Bone3D*> _bones;
    Vector<Bone3D*> _roots;
};

} // namespace fw
