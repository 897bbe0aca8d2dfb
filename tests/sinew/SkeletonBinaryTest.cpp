// The binary skeleton reader: its primitives pinned by bytes assembled by
// hand, a skeleton that reads the same in both forms, and corrupt or cut
// files that fail with a message and keep nothing.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "SkeletonBinaryWriter.h"
#include "SkeletonBuilder.h"
#include "editor-support/sinew/AtlasAttachmentLoader.h"
#include "editor-support/sinew/Event.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/SkeletonBinary.h"
#include "editor-support/sinew/SkeletonJson.h"

namespace sinew_skeleton_binary_test {

namespace {

using namespace sinew;
using sinew::test::SkeletonBinaryWriter;

snAttachment* create(snAttachmentLoader* loader, snSkin*, int type, const char* name, const char* path)
{
    if (std::string(path) == "refuse") {
        _spAttachmentLoader_setError(loader, "Region not found: ", path);
        return nullptr;
    }
    switch (type) {
    case SN_ATTACHMENT_REGION:
        return &snRegionAttachment_create(name)->super;
    case SN_ATTACHMENT_MESH:
    case SN_ATTACHMENT_LINKED_MESH:
        return &snMeshAttachment_create(name)->super.super;
    default:
        return nullptr;
    }
}

void disposeLoader(snAttachmentLoader* loader)
{
    _spAttachmentLoader_deinit(loader);
}

// Everything read, as text, so two reads compare as a whole.
std::string dump(const snSkeletonData* data)
{
    // Numbers are printed with the stream's default six significant digits, so two dumps agree if
    // the values agree to that precision.
    std::ostringstream out;
    out << "hash " << (data->hash ? data->hash : "-") << "\n";
    for (int i = 0; i < data->bonesCount; ++i) {
        const snBoneData* b = data->bones[i];
        out << "bone " << b->name << " " << (b->parent ? b->parent->name : "-") << " " << b->x << " " << b->rotation
            << " " << b->length << " " << b->scaleX << "\n";
    }
    for (int i = 0; i < data->slotsCount; ++i) {
        const snSlotData* s = data->slots[i];
        out << "slot " << s->name << " " << s->boneData->name << " " << s->r << " " << s->a << " "
            << (s->attachmentName ? s->attachmentName : "-") << " " << s->blendMode << "\n";
    }
    for (int i = 0; i < data->skinsCount; ++i) {
        out << "skin " << data->skins[i]->name;
        // Entries are printed in list order, so the comparison also requires both readers to add
        // attachments to a skin in the same order.
        for (const snSkinEntry* e = data->skins[i]->entries; e; e = e->next) {
            out << " " << e->slotIndex << ":" << e->name << ":" << e->attachment->type;
            // Only meshes have these counts, so the type is checked before the cast.
            if (e->attachment->type == SN_ATTACHMENT_MESH) {
                const auto* m = reinterpret_cast<const snMeshAttachment*>(e->attachment);
                out << ":" << m->trianglesCount << ":" << m->super.verticesCount << ":" << m->hullLength;
            }
        }
        out << "\n";
    }
    for (int i = 0; i < data->eventsCount; ++i) {
        out << "event " << data->events[i]->name << " " << data->events[i]->intValue << "\n";
    }
    for (int i = 0; i < data->animationsCount; ++i) {
        const snAnimation* a = data->animations[i];
        out << "animation " << a->name << " " << a->duration;
        for (int t = 0; t < a->timelinesCount; ++t) {
            out << " " << a->timelines[t]->type;
            if (a->timelines[t]->type == SN_TIMELINE_ROTATE) {
                const auto* r = reinterpret_cast<const snRotateTimeline*>(a->timelines[t]);
                // The frames lie in one flat array with time and angle taking turns, and
                // framesCount counts the floats, so two keys print four numbers.
                for (int f = 0; f < r->framesCount; ++f) {
                    out << "," << r->frames[f];
                }
                // Two numbers from the curve table are enough to show whether both forms stored
                // the same curve between the first two keys.
                out << ",c" << r->super.curves[0] << "," << r->super.curves[1];
            }
        }
        out << "\n";
    }
    return out.str();
}

class SinewSkeletonBinary : public ::testing::Test {
protected:
    // The loader comes first because the reader is created with it. The data stays null until a
    // read succeeds.
    SinewSkeletonBinary()
    {
        loader = SN_NEW(snAttachmentLoader);
        _spAttachmentLoader_init(loader, disposeLoader, create, nullptr, nullptr);
        binary = snSkeletonBinary_create(loader);
    }
    // Takes things down in the reverse of the order they were made: the data, then the reader,
    // then the loader.
    ~SinewSkeletonBinary() override
    {
        if (data) {
            snSkeletonData_dispose(data);
        }
        snSkeletonBinary_dispose(binary);
        snAttachmentLoader_dispose(loader);
    }
    // Frees the result of the previous read first, so pointers taken from it must not be used
    // after another call. On failure the stored pointer becomes null, which leaves the destructor
    // nothing to free twice.
    snSkeletonData* read(const std::vector<unsigned char>& bytes)
    {
        if (data) {
            snSkeletonData_dispose(data);
        }
        data = snSkeletonBinary_readSkeletonData(binary, bytes.data(), static_cast<int>(bytes.size()));
        return data;
    }
    // Gives an empty string when there is no message, so it can be printed or compared without a
    // null check.
    std::string error() const { return binary->error ? binary->error : ""; }

    snAttachmentLoader* loader;
    snSkeletonBinary* binary;
    snSkeletonData* data = nullptr;
};

// Root and child bones, one slot "a" with setup attachment "head", one
// region and one mesh in the default skin, an event, a rotate animation.
SkeletonBinaryWriter sampleFile()
{
    SkeletonBinaryWriter w;
    // The flag is false, so the file carries none of the optional fields: no images path, bone
    // colours, mesh edges or mesh size.
    w.string("hash").string("3.5").reals({100, 200}).boolean(false);
    // The arguments after the name are the parent's index, x, rotation and length. The root has no
    // parent, which is written as -1.
    w.varint(2).bone("root", -1, 0, 0, 0).bone("child", 0, 2, 45, 4);
    w.varint(1).string("a").varint(0).color(255, 0, 0, 255).string("head").varint(1);
    w.varint(0).varint(0).varint(0); // no constraints
    // Default skin: one slot, two attachments.
    w.varint(1).varint(0).varint(2);
    // The first string is the key in the skin. The attachment's own name and its path are left
    // null, so the reader has to fall back on something else. The seven reals are rotation, x, y,
    // two scales, width and height.
    w.string("head").string(nullptr).byte(0).string(nullptr).reals({0, 1, 2, 1, 1, 32, 32}).color(255, 255, 255, 255);
    w.string("body").string(nullptr).byte(2).string(nullptr).color(255, 255, 255, 255).varint(3);
    w.reals({0, 0, 1, 0, 1, 1});                                 // uvs
    // Each index takes two bytes with the high byte first, so the six bytes read as the triangle
    // 0, 1, 2.
    w.varint(3).byte(0).byte(0).byte(0).byte(1).byte(0).byte(2); // triangles
    w.boolean(false).reals({0, 0, 10, 0, 10, 10});               // vertices
    w.varint(2);                                                 // hull
    w.varint(0);                                                 // no other skins
    w.varint(1).string("hit").signedVarint(-2).real(0.5f).string(nullptr);
    w.varint(1).string("swing");
    w.varint(0);                                       // slot timelines
    w.varint(1).varint(1).varint(1).byte(0).varint(2); // bone child: rotate, 2 frames
    // The first key is time 0 and angle 10, followed by curve kind 2 with its four control values.
    // The last key, time 2 and angle 20, has no curve byte because no key comes after it to ease
    // towards.
    w.real(0).real(10).byte(2).reals({0.25f, 0, 0.75f, 1}).real(2).real(20);
    w.varint(0).varint(0).varint(0).varint(0); // ik, transform, paths, deform
    w.varint(0).varint(0);                     // draw order, events
    return w;
}

TEST_F(SinewSkeletonBinary, PrimitivesReadAsTheirBytesSay)
{
    // A name of 127 bytes: its length varint is 128, the bytes 0x80 0x01.
    std::vector<unsigned char> bytes = {0x02, 'h', 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    // One bone, then its name. A stored length is one more than the text, which leaves 0 for a
    // null string and 1 for an empty one. The varint takes seven bits per byte, low bits first:
    // 0x80 gives 0 and says that more follows, and 0x01 adds 128.
    bytes.insert(bytes.end(), {0x01, 0x80, 0x01});
    bytes.insert(bytes.end(), 127, 'n');
    bytes.insert(bytes.end(), 32, 0);                                           // eight floats of 0
    // The root's record goes straight from its name to the floats, with no parent index between
    // them.
    bytes.insert(bytes.end(), {1, 1});                                          // inherits
    bytes.insert(bytes.end(), {0x01, 0x02, 's', 0x00, 1, 2, 3, 4, 0x00, 0x02}); // a slot: no attachment, blend 2
    bytes.insert(bytes.end(), {0x00, 0x00, 0x00, 0x00, 0x00});                  // constraints, default skin, skins
    // Events: int 0x03 is -2, 0x04 is 2; a string of length 1 is "".
    bytes.insert(bytes.end(), {0x02, 0x02, 'a', 0x03, 0, 0, 0, 0, 0x00, 0x02, 'b', 0x04, 0x3F, 0x80, 0, 0, 0x01});
    bytes.push_back(0x00); // animations
    ASSERT_NE(read(bytes), nullptr) << error();
    EXPECT_STREQ(data->hash, "h");
    EXPECT_EQ(data->version, nullptr); // empty counts as none
    EXPECT_EQ(std::string(data->bones[0]->name), std::string(127, 'n'));
    EXPECT_EQ(data->bones[0]->parent, nullptr);
    EXPECT_EQ(data->slots[0]->attachmentName, nullptr);
    // Colour bytes are divided by 255, so the third of the bytes 1, 2, 3, 4 becomes 3/255.
    EXPECT_FLOAT_EQ(data->slots[0]->b, 3.0f / 255);
    EXPECT_EQ(data->slots[0]->blendMode, SN_BLEND_MODE_MULTIPLY);
    EXPECT_EQ(data->defaultSkin, nullptr); // a body of no slots makes no skin
    EXPECT_EQ(data->skinsCount, 0);
    // Signed numbers keep their sign in the lowest bit: 3 is odd, so it is negative and gives -2,
    // while the even 4 gives 2.
    EXPECT_EQ(data->events[0]->intValue, -2);
    EXPECT_EQ(data->events[0]->stringValue, nullptr);
    EXPECT_EQ(data->events[1]->intValue, 2);
    // The bytes 3F 80 00 00 are the float 1 with the highest byte first.
    EXPECT_FLOAT_EQ(data->events[1]->floatValue, 1);
    // Unlike the header's version, an event string that is present but empty stays an empty
    // string. The first event's null string shows the difference.
    EXPECT_STREQ(data->events[1]->stringValue, "");
}

TEST_F(SinewSkeletonBinary, ReadsTheSameSkeletonAsItsJsonForm)
{
    ASSERT_NE(read(sampleFile().bytes), nullptr) << error();
    const std::string fromBinary = dump(data);
    snSkeletonJson* json = snSkeletonJson_create(loader);
    // The text leaves out values that the dump does not print, such as the region's size of 32 by
    // 32 and the skeleton's own size. The hull is given as 4 here because this form counts floats,
    // while the binary file stores 2 vertices.
    snSkeletonData* fromJson = snSkeletonJson_readSkeletonData(json, R"({
        "skeleton":{"hash":"hash","sinew":"3.5"},
        "bones":[{"name":"root"},{"name":"child","parent":"root","x":2,"rotation":45,"length":4}],
        "slots":[{"name":"a","bone":"root","color":"ff0000ff","attachment":"head","blend":"additive"}],
        "skins":{"default":{"a":{"head":{"x":1,"y":2},
                                 "body":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],
                                         "vertices":[0,0,10,0,10,10],"hull":4}}}},
        "events":{"hit":{"int":-2,"float":0.5}},
        "animations":{"swing":{"bones":{"child":{"rotate":[{"time":0,"angle":10,"curve":[0.25,0,0.75,1]},
                                                           {"time":2,"angle":20}]}}}}})");
    ASSERT_NE(fromJson, nullptr) << json->error;
    EXPECT_EQ(fromBinary, dump(fromJson));
    // The hull count 2 is read as 4 floats.
    auto* body = reinterpret_cast<snMeshAttachment*>(snSkin_getAttachment(data->defaultSkin, 0, "body"));
    EXPECT_EQ(body->hullLength, 4);
    // With the header flag false the edges and the size are not in the file, so they must come out
    // as null and zero and not as leftover memory.
    EXPECT_EQ(body->edges, nullptr);
    EXPECT_FLOAT_EQ(body->width, 0);
    // This data came from the other reader, so the fixture does not know about it and it has to be
    // freed here.
    snSkeletonData_dispose(fromJson);
    snSkeletonJson_dispose(json);
}

TEST_F(SinewSkeletonBinary, EveryCutOfAFileFailsWithAMessageAndKeepsNothing)
{
    const std::vector<unsigned char> whole = sampleFile().bytes;
    // Installed after the fixture has made its loader and reader, so the counts cover only what
    // the reads allocate.
    sinew::test::AllocationHooks hooks;
    // Stops one byte short of the whole file, which would read successfully. Length 0 is included,
    // so the reader must also fail on no bytes at all.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        ASSERT_EQ(read(cut), nullptr) << length;
        EXPECT_FALSE(error().empty()) << length;
    }
    // After the last failure the reader still holds its latest message, and it may keep its list
    // of linked meshes for reuse. These two blocks are the only ones allowed to remain, so the
    // messages of earlier cuts must have been freed as new ones replaced them.
    const long kept = binary->error ? 1 : 0;
    EXPECT_EQ(hooks.allocations(), hooks.releases() + kept + (binary->linkedMeshes ? 1 : 0));
}

TEST_F(SinewSkeletonBinary, BadIndicesAndRefusedAttachmentsFail)
{
    const struct {
        const char* what;
        // Writes only as much of a file as is needed to reach the fault. Because the exact message
        // is compared, a reader that missed the fault and ran into the end of the bytes instead
        // would not pass.
        std::function<void(SkeletonBinaryWriter&)> write;
        std::string error;
    } cases[] = {
        {"parent after the bone",
         [](SkeletonBinaryWriter& w) {
             // Bone "b" has index 1 and names 1 as its parent, that is, itself. Only 0 would do,
             // since a parent has to be read before its children.
             w.string("h")
                 .string("v")
                 .reals({0, 0})
                 .boolean(false)
                 .varint(2)
                 .bone("a", -1, 0, 0, 0)
                 .bone("b", 1, 0, 0, 0);
         },
         "Invalid skeleton binary: a bone's parent comes after it"},
        {"slot on no bone",
         [](SkeletonBinaryWriter& w) {
             // There is one bone, so 0 is the only valid index and 5 is out of range.
             w.string("h").string("v").reals({0, 0}).boolean(false).varint(1).bone("a", -1, 0, 0, 0);
             w.varint(1).string("s").varint(5);
         },
         "Invalid skeleton binary: a slot's bone"},
        {"refused region",
         [](SkeletonBinaryWriter& w) {
             w.string("h").string("v").reals({0, 0}).boolean(false).varint(1).bone("a", -1, 0, 0, 0);
             w.varint(1).string("s").varint(0).color(0, 0, 0, 0).string(nullptr).varint(0);
             w.varint(0).varint(0).varint(0);
             // The attachment carries the path that the stub loader refuses. Its remaining fields
             // are written in full, so the read cannot fail for lack of bytes, and the message
             // expected is the loader's own.
             w.varint(1).varint(0).varint(1).string("x").string(nullptr).byte(0).string("refuse");
             w.reals({0, 0, 0, 1, 1, 1, 1}).color(0, 0, 0, 0);
         },
         "Region not found: refuse"},
        {"missing header hash", [](SkeletonBinaryWriter& w) { w.string(nullptr).string("v"); },
         "Invalid skeleton binary: the header's hash or version is missing"},
    };
    for (const auto& c : cases) {
        // A new writer per case keeps the bytes of one file out of the next, while the reader is
        // shared, so each failure must replace the message of the one before.
        SkeletonBinaryWriter w;
        c.write(w);
        EXPECT_EQ(read(w.bytes), nullptr) << c.what;
        EXPECT_EQ(error(), c.error) << c.what;
    }
}

TEST_F(SinewSkeletonBinary, DeformAndEventKeysFillInWhatTheyLeaveOut)
{
    SkeletonBinaryWriter w;
    w.string("h").string("v").reals({0, 0}).boolean(false).varint(1).bone("root", -1, 0, 0, 0);
    w.varint(1).string("s").varint(0).color(0, 0, 0, 0).string(nullptr).varint(0);
    w.varint(0).varint(0).varint(0);
    // A weighted mesh of two vertices, each on the root bone.
    w.varint(1).varint(0).varint(1).string("m").string(nullptr).byte(2).string(nullptr).color(0, 0, 0, 0);
    w.varint(2).reals({0, 0, 1, 1}).varint(3).byte(0).byte(0).byte(0).byte(1).byte(0).byte(0);
    // Each vertex has one bone, index 0, with a position and the full weight 1. The final 2 is the
    // hull.
    w.boolean(true).varint(1).varint(0).reals({1, 2, 1}).varint(1).varint(0).reals({3, 4, 1}).varint(2);
    w.varint(0);
    w.varint(1).string("e").signedVarint(5).real(0).string("def");
    // After the animation's name come five empty groups: slots, bones, and the ik, transform and
    // path constraints.
    w.varint(1).string("a").varint(0).varint(0).varint(0).varint(0).varint(0);
    // Deform: end 0, then two values from float 1.
    w.varint(1).varint(0).varint(1).varint(0).varint(1).string("m").varint(2);
    // The key at time 0 stores a count of 0 and then its curve byte, with no start index. The key
    // at time 1 stores count 2, start 1 and the values 7 and 8, and has no curve byte because it
    // is the last.
    w.real(0).varint(0).byte(0).real(1).varint(2).varint(1).reals({7, 8});
    w.varint(0);
    // An event key without a string of its own, one with.
    w.varint(2).real(0.5f).varint(0).signedVarint(1).real(0).boolean(false);
    w.real(0.75f).varint(0).signedVarint(-1).real(0).boolean(true).string("own");
    ASSERT_NE(read(w.bytes), nullptr) << error();
    const snAnimation* animation = data->animations[0];
    // The deform timeline comes before the event timeline, and the casts below depend on that
    // order.
    ASSERT_EQ(animation->timelinesCount, 2);
    // The last deform key, at 1, sets the duration, since it is later than the last event at 0.75.
    EXPECT_FLOAT_EQ(animation->duration, 1);
    const auto* deform = reinterpret_cast<const snDeformTimeline*>(animation->timelines[0]);
    // Two vertices with one bone each need an x and a y per bone, so a frame has 4 floats however
    // few of them the file stores.
    ASSERT_EQ(deform->frameVerticesCount, 4);
    EXPECT_EQ(std::vector<float>(deform->frameVertices[0], deform->frameVertices[0] + 4),
              (std::vector<float>{0, 0, 0, 0}));
    // The stored 7 and 8 go to positions 1 and 2, and the positions on either side are filled with
    // zero.
    EXPECT_EQ(std::vector<float>(deform->frameVertices[1], deform->frameVertices[1] + 4),
              (std::vector<float>{0, 7, 8, 0}));
    const auto* events = reinterpret_cast<const snEventTimeline*>(animation->timelines[1]);
    // The first key has no string, so it takes "def" from the event, but its int is its own 1 and
    // not the event's 5.
    EXPECT_STREQ(events->events[0]->stringValue, "def");
    EXPECT_EQ(events->events[0]->intValue, 1);
    EXPECT_STREQ(events->events[1]->stringValue, "own");
    EXPECT_EQ(events->events[1]->intValue, -1);
}

} // namespace

} // namespace sinew_skeleton_binary_test
