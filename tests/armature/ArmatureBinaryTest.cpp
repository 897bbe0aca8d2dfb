/*
 * Builds small armature files as AtbValue trees, encodes them with AtbWriter, decodes them with
 * readBinaryData and checks the records that arrive in ArmatureDataManager. The helpers stack up:
 * num, str, obj and arr make values, heroFile joins them into a whole file, readBinary feeds it
 * in, and body, run and bodyMovement look up the results. The manager is shared state, so a test
 * that decodes several files destroys the instance between them unless nothing was added. Member
 * order in the trees matters, since parts of armatures, displays and colours are taken by
 * position.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArmatureRecordDump.h"
#include "ArmatureTestSupport.h"
#include "AtbJson.h"
#include "AtbWriter.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/DataReaderHelperBinary.h"

namespace armature_armature_binary_test {

namespace {

using namespace armaturetest;
using fw::test::AtbValue;
using fw::test::AtbWriter;
using Members = std::vector<std::pair<std::string, AtbValue>>;

using BinaryTest = ManagerTest<fw::test::DirectorTest>;

// Asks for the instance on each call instead of keeping a pointer, because tests destroy the
// manager halfway and go on with a new one.
ArmatureDataManager* manager()
{
    return ArmatureDataManager::getInstance();
}

// The number stays text up to the writer, so a test controls its exact spelling.
AtbValue num(const std::string& text)
{
    return AtbValue::scalar(6, text);
}
AtbValue str(const std::string& text)
{
    return AtbValue::str(text);
}
// Members is a vector of pairs and not a map, so the order given by a test is kept when the object
// is built. Tests of positional reading depend on that.
AtbValue obj(Members members)
{
    return AtbValue::object(std::move(members));
}
AtbValue arr(std::vector<AtbValue> elements)
{
    return AtbValue::array(std::move(elements));
}

// Copies by iterator range, so zero bytes in the encoded file survive in the string.
std::string bytesOf(const AtbValue& root)
{
    const std::vector<uint8_t> bytes = AtbWriter::write(root);
    return std::string(bytes.begin(), bytes.end());
}

// Decodes with a context whose base path is "art/". That prefix shows up in results: a particle
// display with the plist "fire.plist" ends up named "art/fire.plist".
void readBinary(const std::string& bytes)
{
    ArmatureLoadContext context;
    context.fileName = "art/hero.atb";
    context.basePath = "art/";
    readBinaryData(bytes, context);
}

void readBinary(const AtbValue& root)
{
    readBinary(bytesOf(root));
}

// The armature object is read by position: a tag, the version, the name,
// the bones.
AtbValue armature(const std::string& version, std::vector<AtbValue> bones)
{
    return obj({{"__type", str("ArmatureData")},
                {"version", num(version)},
                {"name", str("hero")},
                {"bone_data", arr(std::move(bones))}});
}

// The name comes first and the extra members follow in the order given. With no extras the bone
// has just its name.
AtbValue bone(Members extra = {})
{
    Members members{{"name", str("body")}};
    members.insert(members.end(), extra.begin(), extra.end());
    return obj(std::move(members));
}

// Armature "hero" of that version with one bone "body", and its movement
// "run" moving the bone through the frames.
AtbValue heroFile(const std::string& version, std::vector<AtbValue> frames, Members movementExtra = {},
                  Members rootBefore = {})
{
    Members movement{{"name", str("run")}, {"dr", num("30")}};
    movement.insert(movement.end(), movementExtra.begin(), movementExtra.end());
    movement.push_back({"mov_bone_data", arr({obj({{"name", str("body")}, {"frame_data", arr(std::move(frames))}})})});
    // Members in rootBefore go ahead of the armatures. Their place counts, because a root member
    // such as content_scale affects just what comes after it.
    Members root = std::move(rootBefore);
    // The x of 10 is what the content scale test measures.
    root.push_back({"armature_data", arr({armature(version, {bone({{"x", num("10")}})})})});
    root.push_back({"animation_data", arr({obj({{"name", str("hero")}, {"mov_data", arr({obj(movement)})}})})});
    return obj(std::move(root));
}

// Gives null when either the armature or the bone is missing, so a test can assert on the result
// instead of crashing on the way to it.
BoneData* body()
{
    ArmatureData* hero = manager()->getArmatureData("hero");
    return hero ? hero->getBoneData("body") : nullptr;
}

// Null when the animation or its movement was not added, like body().
MovementData* run()
{
    AnimationData* hero = manager()->getAnimationData("hero");
    return hero ? hero->getMovement("run") : nullptr;
}

// Goes through run(), so a missing animation, movement or bone gives null here too.
MovementBoneData* bodyMovement()
{
    return run() ? run()->getMovementBoneData("body") : nullptr;
}

// The same file is decoded with content_scale as its first and as its last root member. First, the
// bone's x of 10 becomes 10 * 2 = 20; last, the bone has already been read and keeps 10.
TEST_F(BinaryTest, TheContentScaleAppliesOnlyToWhatFollowsIt)
{
    struct Case {
        bool scaleFirst;
        float x;
    };
    for (const Case& c : {Case{true, 20.0f}, Case{false, 10.0f}}) {
        SCOPED_TRACE(c.scaleFirst);
        AtbValue file = heroFile("1.2", {});
        auto scale = std::make_pair(std::string("content_scale"), num("2"));
        file.members.insert(c.scaleFirst ? file.members.begin() : file.members.end(), scale);
        readBinary(file);
        ASSERT_NE(body(), nullptr);
        EXPECT_EQ(body()->x, c.x);
        // Without this the second case could find the "hero" of the first one.
        ArmatureDataManager::destroyInstance();
    }
}

// One pair of frames is decoded under two versions. Under 0.2 the "dr" durations place the frames
// and "fi" is ignored: the first starts at 0, the second at 0 + 5 = 5, and an added closing frame
// stands at 5 + 3 = 8, which is also the bone's duration. Under 1.2 the "fi" values 7 and 9 are
// taken as they are, "dr" leaves the duration at 1, the skews stay unfolded and no closing frame
// is added.
TEST_F(BinaryTest, OldVersionsReadDurationsAndAppendADistinctClosingFrame)
{
    const std::vector<AtbValue> frames{obj({{"dr", num("5")}, {"fi", num("7")}, {"kX", num("3.0")}}),
                                       obj({{"dr", num("3")}, {"fi", num("9")}, {"kX", num("-3.0")}})};
    readBinary(heroFile("0.2", frames));
    MovementBoneData* bones = bodyMovement();
    ASSERT_NE(bones, nullptr);
    ASSERT_EQ(bones->frames.size(), 3u);
    EXPECT_EQ(bones->frames.at(0)->frameIndex, 0);
    EXPECT_EQ(bones->frames.at(1)->frameIndex, 5);
    EXPECT_EQ(bones->frames.at(2)->frameIndex, 8);
    EXPECT_EQ(bones->duration, 8.0f);
    // Folded: the first skew moved a turn towards the second.
    EXPECT_FLOAT_EQ(bones->frames.at(0)->skewX, 3.0f - 2.0f * 3.14159265f);
    FrameData* last = bones->frames.at(1);
    FrameData* closing = bones->frames.at(2);
    EXPECT_NE(closing, last);
    // Writing to the closing frame and then reading the last one shows that they are two records
    // with their own values, not one record listed twice.
    closing->skewX = 42.0f;
    EXPECT_EQ(last->skewX, -3.0f);
    ArmatureDataManager::destroyInstance();

    readBinary(heroFile("1.2", frames));
    bones = bodyMovement();
    ASSERT_NE(bones, nullptr);
    ASSERT_EQ(bones->frames.size(), 2u);
    EXPECT_EQ(bones->frames.at(0)->frameIndex, 7);
    EXPECT_EQ(bones->frames.at(1)->frameIndex, 9);
    EXPECT_EQ(bones->frames.at(0)->duration, 1);
    EXPECT_EQ(bones->frames.at(0)->skewX, 3.0f);
}

// The movement's "lp" and the frame's "tweenFrame" follow one rule: the text "1" is true, other
// text is false, even "true", and a missing member leaves the default, which is true for both.
TEST_F(BinaryTest, BooleansAreFalseOnlyForATextOtherThanOne)
{
    struct Case {
        const char* text; // null: absent
        bool value;
    };
    // A null text stands for an absent member, so the last case adds neither key and checks the
    // defaults.
    for (const Case& c : {Case{"0", false}, Case{"1", true}, Case{"true", false}, Case{nullptr, true}}) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        Members movement;
        Members frame{{"dr", num("1")}};
        if (c.text) {
            movement.push_back({"lp", AtbValue::scalar(2, c.text)});
            frame.push_back({"tweenFrame", AtbValue::scalar(2, c.text)});
        }
        readBinary(heroFile("1.2", {obj(frame)}, movement));
        ASSERT_NE(run(), nullptr);
        EXPECT_EQ(run()->loop, c.value);
        EXPECT_EQ(bodyMovement()->frames.at(0)->tweened, c.value);
        ArmatureDataManager::destroyInstance();
    }
}

// With version 1.2 the four channels are taken in the order alpha, red, green, blue, whatever
// their keys are. An object with three channels still sets hasColor, but its values are not used
// and the channels stay at 255. With version 1.0 a "color" member that is not first in the frame
// is ignored, and hasColor stays false.
TEST_F(BinaryTest, ColoursAreReadByPositionFromVersionOneOne)
{
    struct Case {
        const char* version;
        std::vector<AtbValue> channels;
        bool hasColor;
        std::vector<int> argb;
    };
    const std::vector<Case> cases{
        {"1.2", {num("10"), num("20"), num("30"), num("40")}, true, {10, 20, 30, 40}},
        {"1.2", {num("10"), num("20"), num("30")}, true, {255, 255, 255, 255}},
        {"1.0", {num("10"), num("20"), num("30"), num("40")}, false, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Members color;
        const char* keys[] = {"w", "x", "y", "z"}; // keys are not looked at
        for (size_t i = 0; i < c.channels.size(); ++i) {
            color.push_back({keys[i], c.channels[i]});
        }
        readBinary(heroFile(c.version, {obj({{"kX", num("0")}, {"color", obj(color)}})}));
        FrameData* frame = bodyMovement()->frames.at(0);
        EXPECT_EQ(frame->hasColor, c.hasColor);
        EXPECT_EQ((std::vector<int>{frame->a, frame->r, frame->g, frame->b}), c.argb);
        ArmatureDataManager::destroyInstance();
    }
}

// The colour object stands first in the frame here, which is where version 1.0 finds it. Moved
// behind "dr" it would no longer be the first member.
TEST_F(BinaryTest, OldVersionsTakeTheColourFromTheFirstMember)
{
    readBinary(heroFile("1.0", {obj({{"c", obj({{"a", num("1")}, {"r", num("2")}, {"g", num("3")}, {"b", num("4")}})},
                                     {"dr", num("1")}})}));
    FrameData* frame = bodyMovement()->frames.at(0);
    EXPECT_TRUE(frame->hasColor);
    EXPECT_EQ((std::vector<int>{frame->a, frame->r, frame->g, frame->b}), (std::vector<int>{1, 2, 3, 4}));
}

// The easing parameters 0.25 and 0.75 have exact float values, so the whole vector can be compared
// for equality.
TEST_F(BinaryTest, FrameFieldsAndEasingParameters)
{
    readBinary(heroFile("1.2", {obj({{"twE", num("-1")},
                                     {"dI", num("2")},
                                     {"bd_src", num("770")},
                                     {"bd_dst", num("771")},
                                     {"evt", str("step")},
                                     {"twEP", arr({num("0.25"), num("0.75")})}})}));
    FrameData* frame = bodyMovement()->frames.at(0);
    EXPECT_EQ(frame->easing, -1);
    EXPECT_EQ(frame->displayIndex, 2);
    EXPECT_EQ(frame->blendFunc.src, 770u);
    EXPECT_EQ(frame->blendFunc.dst, 771u);
    EXPECT_EQ(frame->eventName, "step");
    EXPECT_EQ(frame->easingParams, (std::vector<float>{0.25f, 0.75f}));
}

// The file gives "pY" but no "pX", so the horizontal pivot keeps its default of 0.5 while the
// vertical one becomes 0.25. The contour goes in as (0,0), (10,0), (10,10) and comes out back to
// front. The root has no armatures at all, which is no obstacle to adding the texture.
TEST_F(BinaryTest, TexturesKeepTheirDefaultPivotAndReverseContours)
{
    auto point = [](const char* x, const char* y) { return obj({{"x", num(x)}, {"y", num(y)}}); };
    readBinary(
        obj({{"texture_data",
              arr({obj({{"name", str("arm")},
                        {"width", num("40")},
                        {"pY", num("0.25")},
                        {"contour_data",
                         arr({obj({{"vertex", arr({point("0", "0"), point("10", "0"), point("10", "10")})}})})}})})}}));
    TextureData* texture = manager()->getTextureData("arm");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 40.0f);
    EXPECT_EQ(texture->pivotX, 0.5f);
    EXPECT_EQ(texture->pivotY, 0.25f);
    ASSERT_EQ(texture->contours.size(), 1u);
    const std::vector<fw::Vec2> expected{{10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(texture->contours.at(0)->vertices, expected);
}

// Six displays go in and four come out. The second member's value picks the kind: 0 a sprite, 1 an
// armature, 2 a particle. An unknown value such as 7 still adds a display, with that type and an
// empty name. The last two add nothing: one has its members swapped, so its second member is a
// name, and the other has no second member.
TEST_F(BinaryTest, DisplaysAreChosenByTheSecondMember)
{
    const AtbValue skin = arr({obj({{"x", num("3")}, {"cX", num("2")}})});
    readBinary(obj(
        {{"armature_data",
          arr({armature("1.2",
                        {bone({{"display_data",
                                arr({obj({{"name", str("a.png")}, {"displayType", num("0")}, {"skin_data", skin}}),
                                     obj({{"name", str("sub")}, {"displayType", num("1")}}),
                                     obj({{"name", str("p")}, {"displayType", num("2")}, {"plist", str("fire.plist")}}),
                                     obj({{"name", str("odd")}, {"displayType", num("7")}}),
                                     obj({{"displayType", num("0")}, {"name", str("no")}}),
                                     obj({{"name", str("lone")}})})}})})})}}));
    ASSERT_NE(body(), nullptr);
    // Dropped displays leave no gap in the list, so the index here matches the input order just
    // because the dropped ones come last.
    const auto& displays = body()->displayDataList;
    ASSERT_EQ(displays.size(), 4u);
    auto* sprite = dynamic_cast<SpriteDisplayData*>(displays.at(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->displayName, "a.png");
    EXPECT_EQ(sprite->skinData.x, 3.0f);
    EXPECT_EQ(sprite->skinData.scaleX, 2.0f);
    EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(displays.at(1)), nullptr);
    EXPECT_EQ(displays.at(1)->displayName, "sub");
    EXPECT_NE(dynamic_cast<ParticleDisplayData*>(displays.at(2)), nullptr);
    EXPECT_EQ(displays.at(2)->displayName, "art/fire.plist");
    EXPECT_EQ(displays.at(3)->displayType, 7);
    EXPECT_EQ(displays.at(3)->displayName, "");
}

// Decoding is all or nothing in these cases. The texture is well formed and stands before the
// broken armature, yet it must not reach the manager either.
TEST_F(BinaryTest, AFileMissingPositionalMembersAddsNothing)
{
    const AtbValue texture = obj({{"name", str("arm")}});
    auto spriteBone = [](AtbValue display) { return bone({{"display_data", arr({std::move(display)})}}); };
    // Has the tag, the version and the name, but lacks the fourth member, the bones.
    const AtbValue shortArmature = obj({{"t", str("ArmatureData")}, {"version", num("1.2")}, {"name", str("hero")}});
    const std::vector<std::pair<const char*, AtbValue>> cases{
        {"armature of three members", shortArmature},
        {"sprite display without skins",
         armature("1.2", {spriteBone(obj({{"name", str("a.png")}, {"displayType", num("0")}}))})},
        {"empty skin array",
         armature("1.2",
                  {spriteBone(obj({{"name", str("a.png")}, {"displayType", num("0")}, {"skin_data", arr({})}}))})},
    };
    // The manager is not destroyed between cases, because each one has just shown that it is still
    // without armatures and textures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        readBinary(obj({{"texture_data", arr({texture})}, {"armature_data", arr({c.second})}}));
        EXPECT_TRUE(manager()->getArmatureDatas().empty());
        EXPECT_TRUE(manager()->getTextureDatas().empty());
    }
}

// The inputs are an empty string, the first ten bytes of a good file, the same file without its
// last byte, and a complete container whose root is an array instead of an object. The third shows
// that losing a single byte is enough to reject a file.
TEST_F(BinaryTest, BytesThatAreNoContainerOrNoObjectAddNothing)
{
    const std::string whole = bytesOf(heroFile("1.2", {}));
    for (const std::string& bytes :
         {std::string(), whole.substr(0, 10), whole.substr(0, whole.size() - 1), bytesOf(arr({num("1")}))}) {
        readBinary(bytes);
        EXPECT_TRUE(manager()->getArmatureDatas().empty());
        EXPECT_TRUE(manager()->getAnimationDatas().empty());
    }
}

// One tree is encoded as binary and as JSON, each form is decoded into an empty manager, and the
// two text dumps of the records must be equal. A field that one reader handles differently from
// the other shows up as a difference in the dumps.
TEST_F(BinaryTest, TheJsonAndBinaryFormsOfOneArmatureDecodeAlike)
{
    auto point = [](const char* x, const char* y) { return obj({{"x", num(x)}, {"y", num(y)}}); };
    // The colour members keep the order a, r, g, b, since the binary reader takes them by position
    // under version 1.2.
    auto frame = [](const char* fi, const char* x, const char* kX, const char* alpha) {
        return obj({{"x", num(x)},
                    {"y", num("-4.5")},
                    {"z", num("2")},
                    {"kX", num(kX)},
                    {"kY", num("0.5")},
                    {"cX", num("1.5")},
                    {"cY", num("0.75")},
                    {"color", obj({{"a", num(alpha)}, {"r", num("10")}, {"g", num("20")}, {"b", num("30")}})},
                    {"fi", num(fi)},
                    {"twE", num("3")},
                    {"dI", num("0")},
                    {"tweenFrame", AtbValue::scalar(2, "1")},
                    {"evt", str("hit")},
                    {"twEP", arr({num("0.1"), num("0.9")})}});
    };
    const AtbValue skin = arr({obj({{"x", num("1.5")},
                                    {"y", num("-2")},
                                    {"cX", num("1")},
                                    {"cY", num("1")},
                                    {"kX", num("0.25")},
                                    {"kY", num("0")}})});
    const AtbValue bones =
        arr({obj({{"name", str("body")},
                  {"x", num("12.5")},
                  {"y", num("7")},
                  {"display_data",
                   arr({obj({{"name", str("body.png")}, {"displayType", num("0")}, {"skin_data", skin}})})}}),
             obj({{"name", str("arm")},
                  {"parent", str("body")},
                  {"kX", num("1.25")},
                  {"display_data", arr({obj({{"name", str("hand")}, {"displayType", num("1")}})})}})});
    const AtbValue movementBone =
        obj({{"name", str("arm")},
             {"dl", num("0.5")},
             {"frame_data", arr({frame("0", "1", "0.5", "128"), frame("10", "3.25", "-0.5", "255")})}});
    const AtbValue movement = obj({{"name", str("run")},
                                   {"dr", num("20")},
                                   {"sc", num("1.5")},
                                   {"to", num("4")},
                                   {"drTW", num("6")},
                                   {"lp", AtbValue::scalar(1, "0")},
                                   {"twE", num("2")},
                                   {"mov_bone_data", arr({movementBone})}});
    const AtbValue texture =
        obj({{"name", str("body")},
             {"width", num("32")},
             {"height", num("48")},
             {"pX", num("0.5")},
             {"pY", num("0.25")},
             {"contour_data", arr({obj({{"vertex", arr({point("0", "0"), point("10", "0"), point("10", "10")})}})})}});
    const AtbValue file = obj({{"content_scale", num("1")},
                               {"armature_data", arr({obj({{"__type", str("ArmatureData")},
                                                           {"version", num("1.2")},
                                                           {"name", str("hero")},
                                                           {"bone_data", bones}})})},
                               {"animation_data", arr({obj({{"name", str("hero")}, {"mov_data", arr({movement})}})})},
                               {"texture_data", arr({texture})}});

    readBinary(file);
    // The dump is a string of its own, so it outlives the records that the next lines destroy.
    const std::string binary = dumpRecords();
    // Without this check two empty dumps would also compare equal, and the test would pass with
    // nothing decoded.
    ASSERT_NE(body(), nullptr);
    // The second dump has to hold what the JSON form added and nothing left over from the binary
    // one.
    ArmatureDataManager::destroyInstance();

    ArmatureLoadContext context;
    context.fileName = "art/hero.json";
    context.basePath = "art/";
    DataReaderHelper::readJsonData(toJson(file), context);
    EXPECT_EQ(dumpRecords(), binary);
}

// Goes through the manager's file loading instead of calling readBinaryData, so it also covers
// finding the binary reader for a path that ends in ".atb".
TEST_F(BinaryTest, TheLoaderReadsAtbFiles)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("armature-binary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "hero.atb").string();
    const std::string bytes = bytesOf(heroFile("1.2", {}));
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the manager opens it. Binary mode keeps the bytes untranslated.
    std::ofstream(path, std::ios::binary) << bytes;
    manager()->addArmatureFileInfo(path);
    // An expectation and not an assertion: after a failure the test goes on and still removes the
    // directory.
    EXPECT_NE(body(), nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace

} // namespace armature_armature_binary_test
