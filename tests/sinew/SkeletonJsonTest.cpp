// The JSON skeleton reader: each section into skeleton data, attachments
// through the loader, animations into timelines, and the failures, each
// with its message and nothing leaked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/AttachmentLoader.h"
#include "editor-support/sinew/BoundingBoxAttachment.h"
#include "editor-support/sinew/Event.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/PathAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/SkeletonJson.h"

namespace sinew_skeleton_json_test {

namespace {

using namespace sinew;

// Makes every kind without an atlas and notes the paths asked for; a path
// starting "refuse" is refused with a reason, "skip" without one.
struct RecordingLoader {
    // Must stay the first member: the callbacks get a pointer to it and cast that back to the
    // whole struct.
    snAttachmentLoader super;
    // Not owned; it points at the fixture's vector, which has to outlive the loader.
    std::vector<std::string>* paths;
};

snAttachment* createRecorded(snAttachmentLoader* loader, snSkin*, int type, const char* name, const char* path)
{
    auto* self = reinterpret_cast<RecordingLoader*>(loader);
    // Noted before any refusal, so refused and skipped paths are in the list too.
    self->paths->push_back(path);
    if (std::string(path).rfind("refuse", 0) == 0) {
        // The reason set here is what the reader reports as its own error, and the read fails.
        _spAttachmentLoader_setError(loader, "Region not found: ", path);
        return nullptr;
    }
    // Null without a reason means the attachment is simply left out and the reading goes on.
    if (std::string(path).rfind("skip", 0) == 0) {
        return nullptr;
    }
    switch (type) {
    case SN_ATTACHMENT_REGION:
        return &snRegionAttachment_create(name)->super;
    case SN_ATTACHMENT_BOUNDING_BOX:
        return &snBoundingBoxAttachment_create(name)->super.super;
    // Both kinds get a mesh object; the reader ties a linked one to its parent afterwards.
    case SN_ATTACHMENT_MESH:
    case SN_ATTACHMENT_LINKED_MESH:
        return &snMeshAttachment_create(name)->super.super;
    case SN_ATTACHMENT_PATH:
        return &snPathAttachment_create(name)->super.super;
    default:
        _spAttachmentLoader_setUnknownTypeError(loader, type);
        return nullptr;
    }
}

void disposeRecorded(snAttachmentLoader* loader)
{
    // Releases only the base part, as the path list belongs to the fixture.
    _spAttachmentLoader_deinit(loader);
}

// Holds one reader with its recording loader, and the data of the latest read. Tests call read()
// and look at data, or at error() when it returns null.
class SinewSkeletonJson : public ::testing::Test {
protected:
    SinewSkeletonJson()
    {
        loader = SN_NEW(RecordingLoader);
        _spAttachmentLoader_init(&loader->super, disposeRecorded, createRecorded, nullptr, nullptr);
        // Members are built before the constructor's body runs, so the vector already exists here.
        // Creating the reader does not fill it; only attachments asked for during a read do.
        loader->paths = &paths;
        json = snSkeletonJson_create(&loader->super);
    }
    // Data goes first, then the reader, and last the loader the reader was created with.
    ~SinewSkeletonJson() override
    {
        if (data) {
            snSkeletonData_dispose(data);
        }
        snSkeletonJson_dispose(json);
        snAttachmentLoader_dispose(&loader->super);
    }

    snSkeletonData* read(const std::string& text)
    {
        // Pointers taken from an earlier read are dead after this, so a test must not keep them
        // across calls.
        if (data) {
            snSkeletonData_dispose(data);
        }
        // A failed read stores null over the old pointer, so neither the next read nor the
        // destructor disposes the same data twice.
        data = snSkeletonJson_readSkeletonData(json, text.c_str());
        return data;
    }
    // An absent message becomes an empty string, which can be compared and printed without a null
    // check.
    std::string error() const { return json->error ? json->error : ""; }

    std::vector<std::string> paths;
    RecordingLoader* loader;
    snSkeletonJson* json;
    snSkeletonData* data = nullptr;
};

// Bones root and a child, slots a and b on root, and what the test adds.
std::string skeleton(const std::string& rest = "")
{
    // The extra text goes in right after the slots array, so it has to begin with its own comma.
    // Slots a, b and c get indexes 0, 1 and 2, with b on the child bone; bones root and child are
    // 0 and 1.
    return R"({"skeleton":{"hash":"h","sinew":"3.5"},
              "bones":[{"name":"root"},{"name":"child","parent":"root","x":2,"length":4}],
              "slots":[{"name":"a","bone":"root"},{"name":"b","bone":"child"},{"name":"c","bone":"root"}])" +
           rest + "}";
}

TEST_F(SinewSkeletonJson, AFileWithOnlyBonesGivesEmptySections)
{
    ASSERT_NE(read(R"({"bones":[{"name":"root","scaleX":2,"inheritScale":false}]})"), nullptr) << error();
    EXPECT_EQ(data->bonesCount, 1);
    EXPECT_EQ(data->slotsCount, 0);
    EXPECT_EQ(data->skinsCount, 0);
    EXPECT_EQ(data->animationsCount, 0);
    // Without a skeleton section the hash stays null rather than becoming an empty string.
    EXPECT_EQ(data->hash, nullptr);
    EXPECT_FLOAT_EQ(data->bones[0]->scaleX, 2);
    // Only scaleX was given, so scaleY shows the default of 1; the same goes for inheritRotation
    // below.
    EXPECT_FLOAT_EQ(data->bones[0]->scaleY, 1);
    EXPECT_EQ(data->bones[0]->inheritScale, 0);
    EXPECT_EQ(data->bones[0]->inheritRotation, 1);
}

TEST_F(SinewSkeletonJson, ParentsAndSlotBonesAreFoundByNameInALongChainAndTheFirstOfARepeatedNameWins)
{
    // Each bone's parent is the one before it; "twin" is named twice, and
    // its children and slot take the first.
    constexpr int kBones = 20000;
    // The chain takes indexes 0 to 19999. The two twins follow at 20000 and 20001, and "under" at
    // 20002.
    std::string bones = R"({"name":"b0"})";
    for (int i = 1; i < kBones; ++i) {
        bones += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) + R"("})";
    }
    bones += R"(,{"name":"twin","parent":"b0"},{"name":"twin","parent":"b1"},{"name":"under","parent":"twin"})";
    ASSERT_NE(read(R"({"bones":[)" + bones +
                   R"(],"slots":[{"name":"s","bone":"twin"},{"name":"s","bone":"b3"}],)"
                   R"("animations":{"a":{"bones":{"twin":{"rotate":[{"time":0,"angle":5}]}},)"
                   R"("slots":{"s":{"color":[{"time":0,"color":"ffffffff"}]}}}}})"),
              nullptr)
        << error();
    // Checked first because the indexes below rely on it; the three extra bones are the twins and
    // "under".
    ASSERT_EQ(data->bonesCount, kBones + 3);
    for (int i = 1; i < kBones; ++i) {
        ASSERT_EQ(data->bones[i]->parent, data->bones[i - 1]) << i;
    }
    // The first twin sits right behind the chain, so its index equals kBones.
    snBoneData* firstTwin = data->bones[kBones];
    EXPECT_EQ(data->bones[kBones + 2]->parent, firstTwin);
    EXPECT_EQ(data->slots[0]->boneData, firstTwin);
    ASSERT_EQ(data->animationsCount, 1);
    ASSERT_EQ(data->animations[0]->timelinesCount, 2);
    // Slot timelines come first.
    EXPECT_EQ(reinterpret_cast<snColorTimeline*>(data->animations[0]->timelines[0])->targetIndex, 0);
    // Timelines name their bone by index, so this shows that animations resolve a repeated name to
    // the first bone as well.
    EXPECT_EQ(reinterpret_cast<snRotateTimeline*>(data->animations[0]->timelines[1])->targetIndex, kBones);
}

TEST_F(SinewSkeletonJson, BonesSlotsAndConstraintsTakeTheirValuesAndTheScale)
{
    // The scale is set on the reader before the read, as it is applied while the values are taken
    // in.
    json->scale = 2;
    ASSERT_NE(read(skeleton(R"(,
        "ik":[{"name":"ik","bones":["child"],"target":"root","bendPositive":false,"mix":0.5}],
        "transform":[{"name":"tc","bones":["root"],"target":"child","x":3,"rotateMix":0.25}],
        "path":[{"name":"pc","bones":["root"],"target":"a","positionMode":"fixed","position":5,
                 "spacingMode":"percent","spacing":7,"rotateMode":"chainScale"}])")),
              nullptr)
        << error();
    EXPECT_STREQ(data->version, "3.5");
    snBoneData* child = data->bones[1];
    EXPECT_EQ(child->parent, data->bones[0]);
    // The text gives x 2 and length 4; a scale of 2 makes them 4 and 8.
    EXPECT_FLOAT_EQ(child->x, 4);
    EXPECT_FLOAT_EQ(child->length, 8);
    EXPECT_EQ(data->slots[1]->boneData, child);
    // This slot gives no colour, so its channels start at full.
    EXPECT_FLOAT_EQ(data->slots[0]->r, 1);
    // The flag turns into a sign: false gives -1.
    EXPECT_EQ(data->ikConstraints[0]->bendDirection, -1);
    EXPECT_FLOAT_EQ(data->ikConstraints[0]->mix, 0.5f);
    // Offsets are lengths, so 3 becomes 6, while mixes such as 0.25 are ratios and stay as
    // written.
    EXPECT_FLOAT_EQ(data->transformConstraints[0]->offsetX, 6);
    EXPECT_FLOAT_EQ(data->transformConstraints[0]->rotateMix, 0.25f);
    // A mix left out of the text counts as full.
    EXPECT_FLOAT_EQ(data->transformConstraints[0]->shearMix, 1);
    const snPathConstraintData* path = data->pathConstraints[0];
    EXPECT_EQ(path->target, data->slots[0]);
    EXPECT_FLOAT_EQ(path->position, 10); // fixed: scaled
    EXPECT_FLOAT_EQ(path->spacing, 7);   // percent: not
    EXPECT_EQ(path->rotateMode, SN_ROTATE_MODE_CHAIN_SCALE);
}

TEST_F(SinewSkeletonJson, SlotColoursAndBlendModes)
{
    // Colours are eight hex digits, two for each of red, green, blue and alpha: 80 is 128, hence
    // 128/255. A channel that cannot be read is -1.
    const struct {
        const char* color;
        float r, g, b, a;
    } cases[] = {
        {"ff000080", 1, 0, 0, 128.0f / 255},
        {"ff0000", -1, -1, -1, -1}, // six digits: all four unknown
        {"zz00ff00", -1, 0, 1, 0},  // one bad pair: that channel only
    };
    for (const auto& c : cases) {
        ASSERT_NE(read(std::string(R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","color":")") + c.color +
                       R"(","blend":"screen","attachment":null}]})"),
                  nullptr)
            << error();
        const snSlotData* slot = data->slots[0];
        EXPECT_FLOAT_EQ(slot->r, c.r) << c.color;
        EXPECT_FLOAT_EQ(slot->g, c.g) << c.color;
        EXPECT_FLOAT_EQ(slot->b, c.b) << c.color;
        EXPECT_FLOAT_EQ(slot->a, c.a) << c.color;
        EXPECT_EQ(slot->blendMode, SN_BLEND_MODE_SCREEN);
        // An explicit null in the text gives no name at all, not an empty string.
        EXPECT_EQ(slot->attachmentName, nullptr);
    }
}

TEST_F(SinewSkeletonJson, AttachmentsAreMadeThroughTheLoaderAndFilled)
{
    ASSERT_NE(read(skeleton(R"(,"skins":{
        "extra":{"a":{"late":{"type":"linkedmesh","parent":"body","skin":"default","deform":false}}},
        "default":{
          "a":{"head":{"x":1,"width":10},
               "body":{"type":"mesh","path":"img/body","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],
                       "vertices":[0,0,10,0,10,10],"hull":3},
               "weighted":{"type":"mesh","uvs":[0,0,1,1],"triangles":[0,1,0],
                           "vertices":[1, 0,2,3,1, 2, 0,4,5,0.5, 1,6,7,0.5]}},
          "b":{"box":{"type":"boundingbox","vertexCount":2,"vertices":[1,2,3,4]},
               "curve":{"type":"path","vertexCount":6,"vertices":[0,0,1,1,2,2,3,3,4,4,5,5],"lengths":[9,10]},
               "gone":{"path":"skip/it"}}}})")),
              nullptr)
        << error();
    // Without name or path the key is asked for; "path" wins over the name.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "head"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "img/body"), paths.end());
    // The skin named "default" is also reached through defaultSkin, although it comes second in
    // the text.
    snSkin* skin = data->defaultSkin;
    ASSERT_NE(skin, nullptr);
    auto* head = reinterpret_cast<snRegionAttachment*>(snSkin_getAttachment(skin, 0, "head"));
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->width, 10);
    // The text gives only a width, so the height falls back to 32.
    EXPECT_FLOAT_EQ(head->height, 32);
    // The key is stored as the path when the text has none.
    EXPECT_STREQ(head->path, "head");

    auto* body = reinterpret_cast<snMeshAttachment*>(snSkin_getAttachment(skin, 0, "body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->trianglesCount, 3);
    EXPECT_EQ(body->hullLength, 3);
    // Null bones mark an unweighted mesh, whose vertices are plain x, y pairs: three points make a
    // length of 6.
    EXPECT_EQ(body->super.bones, nullptr);
    EXPECT_EQ(body->super.worldVerticesLength, 6);

    auto* weighted = reinterpret_cast<snMeshAttachment*>(snSkin_getAttachment(skin, 0, "weighted"));
    ASSERT_NE(weighted, nullptr);
    // Each vertex lists its bone count and then bone, x, y and weight per influence. The counts
    // and bone indexes go into one array, here 1,0,2,0,1, which is five entries. The three
    // influences leave x, y and weight each in the other, which makes nine.
    EXPECT_EQ(weighted->super.bonesCount, 5);
    EXPECT_EQ(weighted->super.verticesCount, 9);
    // The last entry is the second vertex's second bone, the child.
    EXPECT_EQ(weighted->super.bones[4], 1);

    // Declared in a skin read before its parent's, and still resolved.
    auto* late =
        reinterpret_cast<snMeshAttachment*>(snSkin_getAttachment(snSkeletonData_findSkin(data, "extra"), 0, "late"));
    ASSERT_NE(late, nullptr);
    // The link is made to the very object in the default skin, so both skins must live as long as
    // each other.
    EXPECT_EQ(late->parentMesh, body);
    EXPECT_EQ(late->inheritDeform, 0);
    // Compares pointers, not contents: the linked mesh shares its parent's triangles and does not
    // own them.
    EXPECT_EQ(late->triangles, body->triangles);

    auto* box = reinterpret_cast<snBoundingBoxAttachment*>(snSkin_getAttachment(skin, 1, "box"));
    ASSERT_NE(box, nullptr);
    // Two vertices with x and y each give four floats.
    EXPECT_EQ(box->super.verticesCount, 4);
    auto* curve = reinterpret_cast<snPathAttachment*>(snSkin_getAttachment(skin, 1, "curve"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->lengthsLength, 2);
    EXPECT_FLOAT_EQ(curve->lengths[1], 10);
    // Not given in the text, so this is the default.
    EXPECT_EQ(curve->constantSpeed, 1);
    // The loader skipped it without a reason: no entry, no failure.
    EXPECT_EQ(snSkin_getAttachment(skin, 1, "gone"), nullptr);
}

TEST_F(SinewSkeletonJson, AnimationsBecomeTimelinesWithCurvesAndTheirDuration)
{
    ASSERT_NE(read(skeleton(R"(,"skins":{"default":{"a":{"mesh":{"type":"mesh","uvs":[0,0,1,0,1,1,0,1,0,0],
        "triangles":[0,1,2],"vertices":[0,1,2,3,4,5,6,7,8,9]}}}},
        "events":{"hit":{"int":7,"string":"ow"}},
        "animations":{
          "empty":{},
          "walk":{
            "slots":{"a":{"color":[{"time":0,"color":"ffffffff","curve":"stepped"},{"time":1,"color":"00000000"}],
                          "attachment":[{"time":0.5,"name":null}]}},
            "bones":{"child":{"rotate":[{"time":0,"angle":10,"curve":[0.25,0,0.75,1]},{"time":2,"angle":20}],
                              "translate":[{"x":1}]}},
            "deform":{"default":{"a":{"mesh":[{"time":0,"offset":4,"vertices":[100,200]},{"time":3}]}}},
            "drawOrder":[{"time":0.25,"offsets":[{"slot":"a","offset":2}]},{"time":0.75}],
            "events":[{"time":1.5,"name":"hit"},{"time":1.5,"name":"hit","int":1}]}}})")),
              nullptr)
        << error();
    ASSERT_EQ(data->animationsCount, 2);
    snAnimation* empty = snSkeletonData_findAnimation(data, "empty");
    // An animation without any sections is still kept and can be found by name.
    EXPECT_EQ(empty->timelinesCount, 0);
    EXPECT_FLOAT_EQ(empty->duration, 0);

    snAnimation* walk = snSkeletonData_findAnimation(data, "walk");
    ASSERT_EQ(walk->timelinesCount, 7);
    // The longest timeline decides: deform ends at 3, after rotate at 2 and the events at 1.5.
    EXPECT_FLOAT_EQ(walk->duration, 3);
    std::vector<int> types;
    for (int i = 0; i < walk->timelinesCount; ++i) {
        types.push_back(walk->timelines[i]->type);
    }
    // The order is by section, slots first and events last, and the casts below depend on it.
    EXPECT_EQ(types,
              (std::vector<int>{SN_TIMELINE_COLOR, SN_TIMELINE_ATTACHMENT, SN_TIMELINE_ROTATE, SN_TIMELINE_TRANSLATE,
                                SN_TIMELINE_DEFORM, SN_TIMELINE_DRAWORDER, SN_TIMELINE_EVENT}));
    auto* color = reinterpret_cast<snColorTimeline*>(walk->timelines[0]);
    // Curves are stored per key, and index 0 is the stretch from the first key to the second.
    EXPECT_EQ(color->super.curves[0], SN_CURVE_STEPPED);
    auto* rotate = reinterpret_cast<snRotateTimeline*>(walk->timelines[2]);
    EXPECT_EQ(rotate->super.curves[0], SN_CURVE_BEZIER);
    EXPECT_EQ(rotate->targetIndex, 1);

    // Offset 4 with two numbers on ten setup floats changes floats 4 and 5.
    auto* deform = reinterpret_cast<snDeformTimeline*>(walk->timelines[4]);
    // Each key holds all ten floats of the mesh, not just the two that the text changes.
    ASSERT_EQ(deform->frameVerticesCount, 10);
    const std::vector<float> changed(deform->frameVertices[0], deform->frameVertices[0] + 10);
    // On an unweighted mesh the given numbers are added to the setup values: 4 + 100 is 104 and 5
    // + 200 is 205.
    EXPECT_EQ(changed, (std::vector<float>{0, 1, 2, 3, 104, 205, 6, 7, 8, 9}));
    const std::vector<float> setup(deform->frameVertices[1], deform->frameVertices[1] + 10);
    // A key without vertices returns the mesh to its setup shape.
    EXPECT_EQ(setup, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Three slots, slot 0 moved on by 2.
    auto* order = reinterpret_cast<snDrawOrderTimeline*>(walk->timelines[5]);
    // Slot 0 goes to place 0 + 2, and the slots not mentioned, 1 and 2, fill the free places in
    // their old order.
    EXPECT_EQ(std::vector<int>(order->drawOrders[0], order->drawOrders[0] + 3), (std::vector<int>{1, 2, 0}));
    // A key without offsets stores null instead of writing out the order 0, 1, 2.
    EXPECT_EQ(order->drawOrders[1], nullptr);

    auto* events = reinterpret_cast<snEventTimeline*>(walk->timelines[6]);
    EXPECT_EQ(events->events[0]->intValue, 7); // the definition's
    // The second key gives its own int, which wins over the 7 of the definition.
    EXPECT_EQ(events->events[1]->intValue, 1);
    EXPECT_STREQ(events->events[0]->stringValue, "ow");
    // Two events at the same time stay two separate keys.
    EXPECT_FLOAT_EQ(events->frames[1], 1.5f);
}

TEST_F(SinewSkeletonJson, BonesSlotsAndConstraintsWithoutANameHaveTheEmptyOne)
{
    // The empty names used as parent and targets are looked up like any other, so the read
    // succeeds only if the unnamed bone and slot can be found.
    ASSERT_NE(read(R"({"bones":[{"x":1},{"name":"arm","parent":""}],"slots":[{"bone":"arm"}],
                       "ik":[{"bones":["arm"],"target":""}],"transform":[{"bones":["arm"],"target":""}],
                       "path":[{"bones":["arm"],"target":""}]})"),
              nullptr)
        << error();
    ASSERT_EQ(data->bonesCount, 2);
    EXPECT_STREQ(data->bones[0]->name, "");
    EXPECT_FLOAT_EQ(data->bones[0]->x, 1);
    // The unnamed bone is found under the empty name.
    EXPECT_EQ(data->bones[1]->parent, data->bones[0]);
    ASSERT_EQ(data->slotsCount, 1);
    EXPECT_STREQ(data->slots[0]->name, "");
    EXPECT_EQ(data->slots[0]->boneData, data->bones[1]);
    ASSERT_EQ(data->ikConstraintsCount, 1);
    EXPECT_STREQ(data->ikConstraints[0]->name, "");
    ASSERT_EQ(data->transformConstraintsCount, 1);
    EXPECT_STREQ(data->transformConstraints[0]->name, "");
    ASSERT_EQ(data->pathConstraintsCount, 1);
    EXPECT_STREQ(data->pathConstraints[0]->name, "");
    // The path constraint's empty target is searched among the slots, not the bones.
    EXPECT_EQ(data->pathConstraints[0]->target, data->slots[0]);
}

TEST_F(SinewSkeletonJson, FailuresSayWhyAndKeepNothing)
{
    // Each text breaks one rule. A parent must come before its child, so naming a later bone
    // fails. One vertex leaves triangle index 1 out of range, and bone 9 is beyond the two there
    // are. Slot a moved by 5 leaves the three places, and offsets must be listed in slot order, so
    // b before a fails. A linked mesh that names no skin looks in the default one, which gives an
    // empty name in the message when there is none.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}]})", "Parent bone not found: b"},
        {R"({"bones":[{"name":"a"}],"x":[1,2,)", "Invalid skeleton JSON: "},
        {R"({"slots":[]})", "Required member missing: bones"},
        {skeleton(R"(,"skins":{"default":{"a":{"x":{"type":"sprite"}}}})"), "Unknown attachment type: sprite"},
        {skeleton(R"(,"skins":{"default":{"a":{"x":{"path":"refuse/me"}}}})"), "Region not found: refuse/me"},
        {R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"q"}]})", "Slot bone not found: q"},
        {skeleton(R"(,"ik":[{"name":"i","bones":["nobody"],"target":"root"}])"), "IK bone not found: nobody"},
        {skeleton(R"(,"transform":[{"name":"t","bones":["root"],"target":"x"}])"), "Target bone not found: x"},
        {skeleton(R"(,"path":[{"name":"p","bones":["root"],"target":"x"}])"), "Target slot not found: x"},
        {skeleton(R"(,"skins":{"default":{"a":{"l":{"type":"mesh","parent":"none"}}}})"),
         "Parent mesh not found: none"},
        {skeleton(R"(,"skins":{"s":{"a":{"l":{"type":"mesh","parent":"none"}}}})"), "Skin not found: "},
        {skeleton(R"(,"skins":{"default":{"a":{"m":{"type":"mesh","uvs":[0,0],"triangles":[0,1,0],
                     "vertices":[0,0]}}}})"),
         "Invalid triangles: m"},
        {skeleton(R"(,"skins":{"default":{"a":{"m":{"type":"mesh","uvs":[0,0],"triangles":[0],
                     "vertices":[1, 9,0,0,1]}}}})"),
         "Invalid vertices: m"},
        {skeleton(R"(,"skins":{"default":{"a":{"m":{"type":"mesh","triangles":[0],"vertices":[0,0]}}}})"),
         "Required member missing: uvs"},
        {skeleton(R"(,"animations":{"a":{"slots":{"zz":{"color":[]}}}})"), "Slot not found: zz"},
        {skeleton(R"(,"animations":{"a":{"slots":{"a":{"tint":[]}}}})"), "Invalid timeline type for a slot: tint"},
        {skeleton(R"(,"animations":{"a":{"bones":{"root":{"spin":[]}}}})"), "Invalid timeline type for a bone: spin"},
        {skeleton(R"(,"animations":{"a":{"bones":{"zz":{"rotate":[]}}}})"), "Bone not found: zz"},
        {skeleton(R"(,"animations":{"a":{"ik":{"zz":[{"time":0}]}}})"), "IK constraint not found: zz"},
        {skeleton(R"(,"animations":{"a":{"transform":{"zz":[]}}})"), "Transform constraint not found: zz"},
        {skeleton(R"(,"animations":{"a":{"paths":{"zz":{"mix":[]}}}})"), "Path constraint not found: zz"},
        {skeleton(R"(,"animations":{"a":{"deform":{"zz":{"a":{"m":[]}}}}})"), "Skin not found: zz"},
        {skeleton(R"(,"skins":{"default":{}},"animations":{"a":{"deform":{"default":{"a":{"m":[]}}}}})"),
         "Attachment not found: m"},
        {skeleton(R"(,"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"zz","offset":1}]}]}})"),
         "Slot not found: zz"},
        {skeleton(R"(,"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"a","offset":5}]}]}})"),
         "Invalid draw order offset: a"},
        {skeleton(
             R"(,"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"b","offset":0},{"slot":"a","offset":0}]}]}})"),
         "Invalid draw order offset: a"},
        {skeleton(R"(,"animations":{"a":{"events":[{"name":"boom"}]}})"), "Event not found: boom"},
        {skeleton(R"(,"animations":{"a":{"slots":{"a":{"color":[{"time":0}]}}}})"), "Required member missing: color"},
    };
    // Starts after the fixture has made its loader and reader, so their own blocks are not in the
    // counts. It ends with the test body, before the fixture's destructor runs.
    sinew::test::AllocationHooks hooks;
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text), nullptr) << c.text;
        // Compares only the beginning, because a parse failure goes on with the rest of the text.
        EXPECT_EQ(error().substr(0, c.error.size()), c.error) << c.text;
    }
    // A second reader is made and disposed under the hooks, so its own blocks have to balance too.
    snSkeletonJson* other = snSkeletonJson_create(&loader->super);
    snSkeletonJson_dispose(other);
    // All that stays is what the reader keeps between reads: the last
    // message and its linked-mesh list.
    EXPECT_EQ(hooks.allocations(), hooks.releases() + (json->error ? 1 : 0) + (json->linkedMeshes ? 1 : 0));
}

TEST_F(SinewSkeletonJson, AParseFailureQuotesTheRestOfTheTextAndLongMessagesAreCut)
{
    EXPECT_EQ(read(R"({"bones":[{"name":"r"} oops here})"), nullptr);
    // After the first bone the parser wants a comma or a bracket. The quote starts at the text it
    // could not take, without the space before it.
    EXPECT_EQ(error(), "Invalid skeleton JSON: oops here}");
    const std::string longName(400, 'n');
    EXPECT_EQ(read(R"({"bones":[{"name":"a","parent":")" + longName + R"("}]})"), nullptr);
    // The name alone has 400 characters, so the full message would be far longer; the cut leaves
    // 255.
    EXPECT_EQ(error().size(), 255u);
    // The same reader is used again, so this message has to replace the long one.
    EXPECT_EQ(snSkeletonJson_readSkeletonDataFile(json, "nowhere.json"), nullptr);
    EXPECT_EQ(error(), "Unable to read skeleton file: nowhere.json");
}

} // namespace

namespace {

// A process locale whose decimal separator is a comma changes nothing: the
// locale is built into a folder of the test's own, never system-wide.
TEST(SinewSkeletonJsonLocale, NumbersReadTheSameUnderACommaDecimalLocale)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "sinew-locale-" + std::to_string(::getpid());
    const std::string command =
        "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    // Without the tool or the locale's sources there is nothing to test, so the test is skipped,
    // not failed.
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
    }
    const char* oldPath = std::getenv("LOCPATH");
    // Copied at once, because setting the variable may make the pointer from getenv invalid. Later
    // oldPath serves only to tell whether the variable was set.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("LOCPATH", folder.c_str(), 1);
    // A null name only asks for the current locale. The answer is copied because a later setlocale
    // call may overwrite it.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Proves that the comma is really in force; otherwise the numbers below would read correctly
    // without testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // No loader is needed, as the text has no skins and so asks for no attachments.
    snSkeletonJson* json = snSkeletonJson_create(nullptr);
    snSkeletonData* data =
        snSkeletonJson_readSkeletonData(json, R"({"bones":[{"name":"r","x":1.5,"rotation":-2.25e1}]})");
    // The locale, the variable and the folder are put back before the result is checked, so a
    // failed read does not affect later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (oldPath) {
        ::setenv("LOCPATH", savedPath.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_NE(data, nullptr) << json->error;
    // A parser that followed the locale would stop at the point and read 1 here.
    EXPECT_FLOAT_EQ(data->bones[0]->x, 1.5f);
    // Covers the sign, the fraction and the exponent together: -2.25 times ten is -22.5.
    EXPECT_FLOAT_EQ(data->bones[0]->rotation, -22.5f);
    snSkeletonData_dispose(data);
    snSkeletonJson_dispose(json);
}

} // namespace

} // namespace sinew_skeleton_json_test
