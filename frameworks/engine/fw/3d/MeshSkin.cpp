/*
 * Keeps a mesh's bones and inverse bind poses in two parallel lists and turns them into rows of
 * skinning matrices. create gives both lists the same length, and getInvBindPose and
 * getMatrixPalette rely on that shared index. The palette is recomputed from the bones' current
 * world matrices on each call, into the same storage.
 */
#include "3d/MeshSkin.h"

#include <new>

#include "3d/Skeleton3D.h"
#include "base/fwCreate.h"
#include "base/fwMacros.h"

namespace fw {

MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& invBindPose)
{
    if (!skeleton) {
        return nullptr;
    }
    return initAutoreleased(new (std::nothrow) MeshSkin(), [&](MeshSkin* skin) {
        skeleton->retain();
        skin->_skeleton = skeleton;
        skin->_skinBones.reserve(boneNames.size());
        for (const std::string& name : boneNames) {
            Bone3D* bone = skeleton->getBoneByName(name);
            FW_SAFE_RETAIN(bone);
            skin->_skinBones.push_back(bone);
        }
        skin->_invBindPoses = invBindPose;
        // Gives each bone exactly one pose, since getMatrixPalette indexes this list without a
        // check: three names with two poses get an identity third, and with five poses the last
        // two are dropped.
        skin->_invBindPoses.resize(boneNames.size(), Mat4::IDENTITY);
        return true;
    });
}

MeshSkin::~MeshSkin()
{
    removeAllBones();
    FW_SAFE_RELEASE(_skeleton);
}

Bone3D* MeshSkin::getBoneByIndex(ptrdiff_t index) const
{
    return (index >= 0 && index < getBoneCount()) ? _skinBones[static_cast<size_t>(index)] : nullptr;
}

ptrdiff_t MeshSkin::getBoneIndex(const Bone3D* bone) const
{
    if (!bone) {
        return -1;
    }
    for (size_t i = 0; i < _skinBones.size(); ++i) {
        if (_skinBones[i] == bone) {
            return static_cast<ptrdiff_t>(i);
        }
    }
    return -1;
}

const Mat4& MeshSkin::getInvBindPose(const Bone3D* bone) const
{
    const ptrdiff_t index = getBoneIndex(bone);
    return index >= 0 ? _invBindPoses[static_cast<size_t>(index)] : Mat4::IDENTITY;
}

const Vec4* MeshSkin::getMatrixPalette()
{
    if (_matrixPalette.size() != static_cast<size_t>(getMatrixPaletteSize())) {
        _matrixPalette.resize(static_cast<size_t>(getMatrixPaletteSize()));
    }
    for (size_t i = 0; i < _skinBones.size(); ++i) {
        Mat4 t = Mat4::IDENTITY;
        if (Bone3D* bone = _skinBones[i]) {
            // The inverse bind pose applies first, taking a vertex into the bone's own space; the
            // world matrix then carries it to where the bone is now.
            t = bone->getWorldMatrix() * _invBindPoses[i];
        }
        // Mat4 is stored column by column: these are its first three rows.
        _matrixPalette[i * 3].set(t.m[0], t.m[4], t.m[8], t.m[12]);
        _matrixPalette[i * 3 + 1].set(t.m[1], t.m[5], t.m[9], t.m[13]);
        _matrixPalette[i * 3 + 2].set(t.m[2], t.m[6], t.m[10], t.m[14]);
    }
    return _matrixPalette.data();
}

void MeshSkin::removeAllBones()
{
    for (Bone3D* bone : _skinBones) {
        FW_SAFE_RELEASE(bone);
    }
    _skinBones.clear();
    _invBindPoses.clear();
    // clear would keep the capacity; the swap frees it, so pointers from getMatrixPalette end
    // here.
    std::vector<Vec4>().swap(_matrixPalette);
}

} // namespace fw
