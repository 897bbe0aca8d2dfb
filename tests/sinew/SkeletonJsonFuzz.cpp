// Any text either reads into skeleton data whose references all point inside
// it, or fails with a message; nothing leaks either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "editor-support/sinew/AttachmentLoader.h"
#include "editor-support/sinew/BoundingBoxAttachment.h"
#include "editor-support/sinew/Extension.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/PathAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonJson.h"

namespace {

using namespace sinew;

// Feeds arbitrary bytes to the JSON skeleton reader and exercises whatever it accepts. The loader
// callbacks make attachments without an atlas, so skins can be read with no image files. An
// accepted skeleton is posed by each of its animations at several times, has its world transform
// updated and is then disposed; a refused one must have left an error. The function at the end
// supplies two well-formed texts as starting inputs.
snAttachment* create(snAttachmentLoader* loader, snSkin*, int type, const char* name, const char*)
{
    // Each kind embeds its base as a member, so the result is the address of the innermost one:
    // one level down for a region, two for the others. A linked mesh is made as an ordinary mesh.
    switch (type) {
    case SN_ATTACHMENT_REGION:
        return &snRegionAttachment_create(name)->super;
    case SN_ATTACHMENT_BOUNDING_BOX:
        return &snBoundingBoxAttachment_create(name)->super.super;
    case SN_ATTACHMENT_MESH:
    case SN_ATTACHMENT_LINKED_MESH:
        return &snMeshAttachment_create(name)->super.super;
    case SN_ATTACHMENT_PATH:
        return &snPathAttachment_create(name)->super.super;
    default:
        // Null alone would say nothing about the cause, so the unknown type is noted on the loader
        // as well.
        _spAttachmentLoader_setUnknownTypeError(loader, type);
        return nullptr;
    }
}

void dispose(snAttachmentLoader* loader)
{
    _spAttachmentLoader_deinit(loader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    snAttachmentLoader* loader = SN_NEW(snAttachmentLoader);
    _spAttachmentLoader_init(loader, dispose, create, nullptr, nullptr);
    snSkeletonJson* json = snSkeletonJson_create(loader);
    // The input has no terminating zero, so it is copied into a string that adds one. A zero byte
    // inside the input ends the text early for the reader.
    const std::string text(reinterpret_cast<const char*>(data), size);
    snSkeletonData* skeletonData = snSkeletonJson_readSkeletonData(json, text.c_str());
    // A null result without a message breaks the reader's contract, and the abort makes the fuzzer
    // report it.
    if (!skeletonData && !json->error) {
        std::abort();
    }
    if (skeletonData) {
        // A read skeleton poses and plays every animation at a few times.
        snSkeleton* skeleton = snSkeleton_create(skeletonData);
        // A skeleton without skins is posed with a null skin.
        snSkin* skin = skeletonData->skinsCount > 0 ? skeletonData->skins[0] : nullptr;
        snSkeleton_setSkin(skeleton, skin);
        for (int i = 0; i < skeletonData->animationsCount; ++i) {
            // Room for every key of the animation, twice over for a wrap.
            size_t keys = 1;
            const snAnimation* animation = skeletonData->animations[i];
            for (int t = 0; t < animation->timelinesCount; ++t) {
                if (animation->timelines[t] && animation->timelines[t]->type == SN_TIMELINE_EVENT) {
                    // Starting from 1 keeps the buffer from being empty when there are no event
                    // keys; three keys give room for 7. The count is widened before it is doubled,
                    // so the product is not computed in int.
                    keys += 2 * static_cast<size_t>(
                                    reinterpret_cast<snEventTimeline*>(animation->timelines[t])->framesCount);
                }
            }
            std::vector<snEvent*> events(keys);
            // The times cover a point before the start, the start itself, the first second and one
            // far beyond short animations.
            for (float time : {-1.0f, 0.0f, 0.5f, 1.0f, 100.0f}) {
                // Set back for each time, so the check below measures the events of this round
                // alone.
                int count = 0;
                // This call passes no event array, while the next one passes the buffer; both are
                // given the same counter.
                snAnimation_apply(skeletonData->animations[i], skeleton, -1, time, 1, nullptr, &count);
                snAnimation_mix(skeletonData->animations[i], skeleton, time, time + 0.25f, 0, events.data(), &count,
                                0.5f);
                // A count above the buffer's size means more events were reported than the keys
                // allow for.
                if (static_cast<size_t>(count) > keys) {
                    std::abort();
                }
            }
        }
        snSkeleton_updateWorldTransform(skeleton);
        // The skeleton was made from the data, so it goes first. Likewise the reader goes before
        // the loader it was created with.
        snSkeleton_dispose(skeleton);
        snSkeletonData_dispose(skeletonData);
    }
    snSkeletonJson_dispose(json);
    snAttachmentLoader_dispose(loader);
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // The first text has a weighted mesh, a linked mesh, a curve, deform keys and two events at
    // the same time. The second has a path with its constraint, a null attachment name, a negative
    // draw order offset and keys that leave out their time.
    for (const char* text : {
             R"({"skeleton":{"hash":"h","sinew":"3"},"bones":[{"name":"root"},{"name":"c","parent":"root"}],
                "slots":[{"name":"a","bone":"c","attachment":"m","color":"ff00ff80"}],
                "ik":[{"name":"i","bones":["root","c"],"target":"c"}],
                "skins":{"default":{"a":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],
                  "vertices":[1,0,1,1,1, 1,1,2,2,1, 2,0,3,3,0.5,1,3,3,0.5],"hull":3},
                  "l":{"type":"linkedmesh","parent":"m"}}}},
                "events":{"e":{"int":1}},
                "animations":{"go":{"bones":{"c":{"rotate":[{"time":0,"angle":0,"curve":[0.1,0.2,0.3,0.4]},
                  {"time":1,"angle":90}]}},"ik":{"i":[{"time":0,"mix":0.5,"bendPositive":false}]},
                  "deform":{"default":{"a":{"m":[{"time":0,"offset":1,"vertices":[1,2]},{"time":1}]}}},
                  "drawOrder":[{"time":0,"offsets":[{"slot":"a","offset":0}]}],
                  "events":[{"time":0.5,"name":"e"},{"time":0.5,"name":"e"}]}}})",
             R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r"},{"name":"t","bone":"r"}],
                "path":[{"name":"p","bones":["r"],"target":"s","positionMode":"fixed"}],
                "skins":{"default":{"s":{"p":{"type":"path","vertexCount":3,"vertices":[0,0,1,1,2,2],"lengths":[1]}}}},
                "animations":{"a":{"paths":{"p":{"position":[{"position":2}],"mix":[{}]}},
                  "slots":{"t":{"attachment":[{"name":null}]}},
                  "drawOrder":[{"offsets":[{"slot":"t","offset":-1}]}]}}})",
         }) {
        const std::string s(text);
        // The seed holds the characters without the terminating zero, just as the fuzzer hands
        // over its input.
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
