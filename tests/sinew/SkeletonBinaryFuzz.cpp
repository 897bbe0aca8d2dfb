// Any bytes either read into skeleton data that poses and plays, or fail
// with a message; nothing is read past the end and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSeeds.h"
#include "SkeletonBinaryWriter.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/BoundingBoxAttachment.h"
#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/PathAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonBinary.h"

namespace {

using namespace sinew;

// Allocates by type alone and ignores the skin and the path, so no atlas is needed. A linked mesh
// is created as an ordinary mesh, and the types not listed become paths. Regions embed the common
// part directly, the other kinds one level deeper, hence the second super.
snAttachment* create(snAttachmentLoader*, snSkin*, int type, const char* name, const char*)
{
    switch (type) {
    case SN_ATTACHMENT_REGION:
        return &snRegionAttachment_create(name)->super;
    case SN_ATTACHMENT_BOUNDING_BOX:
        return &snBoundingBoxAttachment_create(name)->super.super;
    case SN_ATTACHMENT_MESH:
    case SN_ATTACHMENT_LINKED_MESH:
        return &snMeshAttachment_create(name)->super.super;
    default:
        return &snPathAttachment_create(name)->super.super;
    }
}

// The loader is the plain base struct with nothing added, so undoing the base initialisation is
// all this hook has to do.
void dispose(snAttachmentLoader* loader)
{
    _spAttachmentLoader_deinit(loader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    snAttachmentLoader* loader = SN_NEW(snAttachmentLoader);
    // The loader must be set up before the reader is created with it. The dispose hook comes
    // before the create hook in the argument list, and the two optional hooks are left null.
    _spAttachmentLoader_init(loader, dispose, create, nullptr, nullptr);
    snSkeletonBinary* binary = snSkeletonBinary_create(loader);
    snSkeletonData* skeletonData = snSkeletonBinary_readSkeletonData(binary, data, static_cast<int>(size));
    // A failed read has to explain itself: null without a message counts as a failure of the
    // reader.
    if (!skeletonData && !binary->error) {
        std::abort();
    }
    if (skeletonData) {
        // Played through an animation state, every animation in turn.
        snSkeleton* skeleton = snSkeleton_create(skeletonData);
        snSkeleton_setSkin(skeleton, skeletonData->defaultSkin);
        snAnimationStateData* stateData = snAnimationStateData_create(skeletonData);
        snAnimationState* state = snAnimationState_create(stateData);
        // The last argument alternates between 0 and 1, so files with several animations play with
        // both settings. Four steps of 0.4 advance the time to 1.6, past the last key of the seed
        // file, which is at 1.
        for (int i = 0; i < skeletonData->animationsCount; ++i) {
            snAnimationState_setAnimation(state, 0, skeletonData->animations[i], i % 2);
            for (int frame = 0; frame < 4; ++frame) {
                snAnimationState_update(state, 0.4f);
                snAnimationState_apply(state, skeleton);
                snSkeleton_updateWorldTransform(skeleton);
            }
        }
        // Users are disposed before what they use: the state before its state data, and both of
        // them and the skeleton before the skeleton data.
        snAnimationState_dispose(state);
        snAnimationStateData_dispose(stateData);
        snSkeleton_dispose(skeleton);
        snSkeletonData_dispose(skeletonData);
    }
    // Reached after a failed read too. The reader was created with the loader, so it is disposed
    // first.
    snSkeletonBinary_dispose(binary);
    snAttachmentLoader_dispose(loader);
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    // The format has no separators or field names, so the order of these calls is the file layout.
    // Leaving out one value shifts the meaning of the bytes that follow.
    sinew::test::SkeletonBinaryWriter w;
    // The true flag adds optional fields later on: the images path here, a colour after each bone,
    // edges and a size for the mesh, and colours for the path and the box.
    w.string("hash").string("3.5").reals({100, 200}).boolean(true).string("images/");
    w.varint(2).bone("root", -1, 0, 0, 0).color(1, 2, 3, 4).bone("child", 0, 2, 45, 4).color(1, 2, 3, 4);
    w.varint(2).string("a").varint(1).color(255, 0, 0, 255).string("body").varint(1);
    w.string("b").varint(0).color(255, 255, 255, 255).string(nullptr).varint(0);
    w.varint(1).string("ik").varint(1).varint(1).varint(0).real(1).byte(0xFF);
    w.varint(0);
    w.varint(1).string("p").varint(1).varint(0).varint(1).varint(0).varint(0).varint(0).reals({0, 5, 10, 1, 1});
    // Default skin: a weighted mesh, a linked mesh, a path and a box.
    w.varint(2).varint(0).varint(2);
    w.string("body").string(nullptr).byte(2).string(nullptr).color(255, 255, 255, 255).varint(2);
    w.reals({0, 0, 1, 1}).varint(3).byte(0).byte(0).byte(0).byte(1).byte(0).byte(1);
    // Two vertices, each a count of bones followed by a bone index, a position and a weight per
    // bone. The first hangs on bone 0 alone, the second on bones 0 and 1 with half the weight
    // each.
    w.boolean(true)
        .varint(1)
        .varint(0)
        .reals({1, 1, 1})
        .varint(2)
        .varint(0)
        .reals({2, 2, 0.5f})
        .varint(1)
        .reals({3, 3, 0.5f});
    w.varint(1).varint(2).byte(0).byte(0).byte(0).byte(1).reals({16, 16});
    // Names "body" as its parent mesh and no skin of its own, so the parent is the weighted mesh
    // written just before it.
    w.string("linked").string(nullptr).byte(3).string(nullptr).color(0, 0, 0, 255).string(nullptr).string("body");
    w.boolean(true).reals({8, 8});
    w.varint(1).varint(2);
    w.string("path").string(nullptr).byte(4).boolean(false).boolean(true).varint(3).boolean(false);
    w.reals({0, 0, 1, 1, 2, 2}).real(3).color(0, 0, 0, 0);
    w.string("box").string(nullptr).byte(1).varint(2).boolean(false).reals({0, 0, 1, 1}).color(0, 0, 0, 0);
    w.varint(0);
    w.varint(1).string("hit").signedVarint(3).real(0.5f).string("s");
    w.varint(1).string("go");
    w.varint(1).varint(1).varint(2).byte(0).varint(1).real(0).string("body").byte(1).varint(2);
    w.real(0).color(1, 1, 1, 1).byte(1).real(1).color(0, 0, 0, 0);
    w.varint(1).varint(1).varint(1).byte(1).varint(2).reals({0, 1, 1}).byte(0).reals({1, 2, 2});
    w.varint(1).varint(0).varint(1).reals({0, 0.5f}).byte(0xFF);
    w.varint(0);
    w.varint(1).varint(0).varint(2).byte(0).varint(1).reals({0, 3}).byte(2).varint(1).reals({0, 1, 1});
    w.varint(1).varint(0).varint(1).varint(0).varint(1).string("body").varint(2);
    w.real(0).varint(2).varint(1).reals({5, 5}).byte(0).real(1).varint(0);
    // At time 0.5 slot 1 moves by -1 and so is drawn first. The offset is written unsigned, so -1
    // wraps to the largest 32-bit value and has to wrap back on reading.
    w.varint(1).real(0.5f).varint(1).varint(1).varint(static_cast<uint32_t>(-1));
    // The two events share the time 0.25, so one step has to fire both. The first leaves out its
    // string and the second brings its own.
    w.varint(2).real(0.25f).varint(0).signedVarint(1).real(0).boolean(false);
    w.real(0.25f).varint(0).signedVarint(2).real(1).boolean(true).string("own");
    return {w.bytes};
}

} // namespace fw::test
