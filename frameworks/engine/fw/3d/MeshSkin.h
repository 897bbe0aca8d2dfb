// Ties one mesh to the bones that deform it: the skin bones in the vertex
// data's blend-index order, their inverse bind poses, and the matrix palette
// the skinning shaders read (three rows per bone).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec4.h"

namespace fw {

class Bone3D;
class Skeleton3D;

class MeshSkin : public Ref {
public:
    // Retains the skeleton and, per name, its bone of that name. A name the
    // skeleton lacks keeps its place (and its palette rows, those of the
    // identity), so the vertices' bone indices stay right. Missing poses
    // count as the identity. Autoreleased; null without a skeleton.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            const std::vector<Mat4>& invBindPose);

    Skeleton3D* getSkeleton() const { return _skeleton; }
    // One per name given to create.
    ptrdiff_t getBoneCount() const { return static_cast<ptrdiff_t>(_skinBones.size()); }
    // Null for an index outside the list or a name the skeleton lacked.
    Bone3D* getBoneByIndex(ptrdiff_t index) const;
    // Position among the skin bones; -1 when absent.
    ptrdiff_t getBoneIndex(const Bone3D* bone) const;
    // The bone's inverse bind pose; the identity for a bone not of this skin.
    const Mat4& getInvBindPose(const Bone3D* bone) const;

    // 3 × the number of skin bones.
    int getMatrixPaletteSize() const { return static_cast<int>(_skinBones.size() * 3); }
    // Row i × 3 + r is row r of (bone i's world matrix × its inverse bind
    // pose). Allocated on the first call, refilled in place after that.
    const Vec4* getMatrixPalette();

    // Drops the skin bones and frees the palette.
    void removeAllBones();

    ~MeshSkin() override;

protected:
    MeshSkin() = default;

    // Retained; null where the skeleton lacked the name.
    std::vector<Bone3D*> _skinBones;
    std::vector<Mat4> _invBindPoses;
    Skeleton3D* _skeleton = nullptr;
    std::vector<Vec4> _matrixPalette;
};

} // namespace fw
