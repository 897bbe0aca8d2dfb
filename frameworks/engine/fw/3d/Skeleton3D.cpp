/*
 * Builds trees of bones from a model's node records and turns weighted animation samples into
 * matrices. Skeleton3D::create walks the records through createBoneTree, which links each bone to
 * its children and lists it. Later, setAnimationSample stores samples on a bone, and
 * updateBoneMatrix marks each root's tree dirty and refreshes it. getWorldMatrix then blends the
 * samples into the local matrix and multiplies it by the parent's. Samples must be written before
 * that pass, because a bone that is no longer dirty returns its stored matrix.
 */
#include "3d/Skeleton3D.h"

#include "base/fwCreate.h"

#include <new>

namespace fw {

namespace {

// Deeper trees than this are not built: the recursion stays bounded whatever
// the records hold.
constexpr int kMaxBoneDepth = 256;

} // namespace

// ---------------------------------------------------------------- Bone3D

Bone3D* Bone3D::create(const std::string& id)
{
    return autoreleased(new (std::nothrow) Bone3D(id));
}

Bone3D::~Bone3D()
{
    removeAllChildBones();
}

void Bone3D::addChildBone(Bone3D* bone)
{
    // Only this bone's own list is checked. A bone taken from another parent stays in that
    // parent's list while its _parent moves here, which is why removeAllChildBones compares
    // _parent before clearing it.
    if (!bone || bone == this || _children.contains(bone)) {
        return;
    }
    _children.pushBack(bone);
    bone->_parent = this;
}

Bone3D* Bone3D::getChildBoneByIndex(ptrdiff_t index) const
{
    return (index >= 0 && index < _children.size()) ? _children.at(index) : nullptr;
}

void Bone3D::removeAllChildBones()
{
    // A child that lives on elsewhere must not point at this bone.
    for (Bone3D* child : _children) {
        if (child->_parent == this) {
            child->_parent = nullptr;
        }
    }
    _children.clear();
}

void Bone3D::resetToRestPose()
{
    // Samples already waiting are kept, so the next rebuild replaces the rest pose with their
    // blend.
    _local = _restPose;
    for (Bone3D* child : _children) {
        child->resetToRestPose();
    }
}

void Bone3D::setWorldDirty(bool dirty)
{
    _worldDirty = dirty;
    for (Bone3D* child : _children) {
        child->setWorldDirty(dirty);
    }
}

void Bone3D::refreshWorldMatrix()
{
    getWorldMatrix();
    for (Bone3D* child : _children) {
        child->refreshWorldMatrix();
    }
}

const Mat4& Bone3D::getWorldMatrix()
{
    if (_worldDirty) {
        blendLocalMatrix();
        // A dirty parent rebuilds itself first through the same call, so the result is right
        // whichever bone of the chain is asked first.
        _world = _parent ? _parent->getWorldMatrix() * _local : _local;
        _worldDirty = false;
    }
    return _world;
}

void Bone3D::setAnimationSample(const float* translation, const float* rotation, const float* scale, const void* tag,
                                float weight)
{
    BoneBlendSample* sample = nullptr;
    for (BoneBlendSample& existing : _samples) {
        if (existing.tag == tag) {
            sample = &existing;
            break;
        }
    }
    if (!sample) {
        _samples.emplace_back();
        // The pointer is taken after the append, since growing the vector can move the samples.
        sample = &_samples.back();
        sample->tag = tag;
    }
    if (translation) {
        sample->translation.set(translation[0], translation[1], translation[2]);
    }
    if (rotation) {
        sample->rotation = Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]);
    }
    if (scale) {
        sample->scale.set(scale[0], scale[1], scale[2]);
    }
    sample->weight = weight;
}

void Bone3D::blendLocalMatrix()
{
    if (_samples.empty()) {
        return;
    }
    Vec3 t(0.0f, 0.0f, 0.0f);
    Vec3 s(0.0f, 0.0f, 0.0f);
    // Starts at all zeros, not at the identity rotation, so that the sum holds nothing but the
    // samples.
    Quaternion q(0.0f, 0.0f, 0.0f, 0.0f);
    float total = 0.0f;
    for (const BoneBlendSample& sample : _samples) {
        total += sample.weight;
    }
    if (total != 0.0f) {
        // A lone sample is taken at full strength whatever its nonzero weight: 0.3 gives the same
        // pose as 1.
        if (_samples.size() == 1) {
            const BoneBlendSample& only = _samples.front();
            t = only.translation;
            q = only.rotation;
            s = only.scale;
        } else {
            // Weights need not add up to 1. Weights 1 and 3 become 0.25 and 0.75, so x
            // translations of 0 and 8 blend to 6.
            const float invTotal = 1.0f / total;
            for (const BoneBlendSample& sample : _samples) {
                const float w = sample.weight * invTotal;
                t += sample.translation * w;
                s.x += sample.scale.x * w;
                s.y += sample.scale.y * w;
                s.z += sample.scale.z * w;
                // q and -q are one rotation: a sample on the far side of the
                // sum so far is added flipped, or the two would cancel.
                const Quaternion& r = sample.rotation;
                const float dot = r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w;
                const float wq = (!q.isZero() && dot < 0.0f) ? -w : w;
                q.x += r.x * wq;
                q.y += r.y * wq;
                q.z += r.z * wq;
                q.w += r.w * wq;
            }
            q.normalize();
        }
    }
    Mat4::createTranslation(t, &_local);
    _local.rotate(q);
    _local.scale(s);
    // Each sample counts for one rebuild. A bone that gets no new one holds its last local matrix.
    _samples.clear();
}

// ---------------------------------------------------------------- Skeleton3D

Skeleton3D* Skeleton3D::create(const std::vector<std::unique_ptr<NodeData>>& skeletondata)
{
    return createInitialized<Skeleton3D>([&](Skeleton3D* skeleton) {
        for (const auto& record : skeletondata) {
            if (Bone3D* root = skeleton->createBoneTree(record.get(), 0)) {
                // Done once the whole tree is linked, because the reset reaches the descendants
                // through the child lists.
                root->resetToRestPose();
                skeleton->_roots.pushBack(root);
            }
        }
        return true;
    });
}

Bone3D* Skeleton3D::createBoneTree(const NodeData* nodedata, int depth)
{
    // The root has depth 0, so levels 0 to 255 are built and anything below them is left out.
    if (!nodedata || depth >= kMaxBoneDepth) {
        return nullptr;
    }
    Bone3D* bone = Bone3D::create(nodedata->id);
    if (!bone) {
        return nullptr;
    }
    for (const auto& child : nodedata->children) {
        if (Bone3D* childBone = createBoneTree(child.get(), depth + 1)) {
            bone->addChildBone(childBone);
        }
    }
    // Appending after the recursion puts descendants first: a root A with children B and C is
    // listed as B, C, A.
    _bones.pushBack(bone);
    bone->setRestPose(nodedata->transform);
    return bone;
}

Bone3D* Skeleton3D::getBoneByIndex(size_t index) const
{
    return index < static_cast<size_t>(_bones.size()) ? _bones.at(static_cast<ptrdiff_t>(index)) : nullptr;
}

Bone3D* Skeleton3D::getBoneByName(const std::string& id) const
{
    for (Bone3D* bone : _bones) {
        if (bone->getName() == id) {
            return bone;
        }
    }
    return nullptr;
}

Bone3D* Skeleton3D::getRootBone(ptrdiff_t index) const
{
    return (index >= 0 && index < _roots.size()) ? _roots.at(index) : nullptr;
}

ptrdiff_t Skeleton3D::getBoneIndex(Bone3D* bone) const
{
    return _bones.getIndex(bone);
}

void Skeleton3D::updateBoneMatrix()
{
    for (Bone3D* root : _roots) {
        // The whole tree is marked before the refresh, or getWorldMatrix would hand back the last
        // frame's matrices.
        root->setWorldDirty(true);
        root->refreshWorldMatrix();
    }
}

void Skeleton3D::addBone(Bone3D* bone)
{
    if (bone) {
        // updateBoneMatrix starts at the roots, so it does not mark a bone added here that hangs
        // under none of them.
        _bones.pushBack(bone);
    }
}

void Skeleton3D::removeAllBones()
{
    _bones.clear();
    _roots.clear();
}

} // namespace fw
