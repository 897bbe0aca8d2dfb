/*
 * Decodes small JSON texts and checks the records that end up in the shared armature data manager.
 * One helper decodes with a fresh context, another builds the usual text of one armature, one bone
 * and one movement, and two more find the results again by the fixed names in that text. The
 * manager is a singleton, so a test that decodes more than once destroys it in between; otherwise
 * records of an earlier text could answer the later lookups. Expected values that the text does
 * not give are the decoder's defaults.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"

namespace armature_armature_json_test {

namespace {

using namespace armaturetest;

using JsonTest = ManagerTest<fw::test::DirectorTest>;

ArmatureDataManager* manager()
{
    return ArmatureDataManager::getInstance();
}

// Returns the scale the decode left in the context, which is 1 when the text names none. The base
// path is put before plist names, so "fire.plist" is stored as "art/fire.plist".
float readJson(const std::string& text, const std::string& fileName = "art/test.json")
{
    ArmatureLoadContext context;
    context.fileName = fileName;
    context.basePath = "art/";
    DataReaderHelper::readJsonData(text, context);
    return context.contentScale;
}

// Armature "hero" of the given version with one bone, and its movement
// "run" moving that bone through the given frames.
std::string heroFile(const std::string& version, const std::string& bone, const std::string& frames,
                     const std::string& top = "")
{
    // The pieces are pasted in unquoted and unchecked. The version can therefore be a number or a
    // quoted string, bone has to start with a comma, top has to end with one, and frames is a
    // comma-separated list of objects.
    return "{" + top + "\"armature_data\":[{\"name\":\"hero\",\"version\":" + version +
           ",\"bone_data\":[{\"name\":\"body\"" + bone +
           "}]}],"
           "\"animation_data\":[{\"name\":\"hero\",\"mov_data\":[{\"name\":\"run\",\"dr\":30,"
           "\"mov_bone_data\":[{\"name\":\"body\",\"frame_data\":[" +
           frames + "]}]}]}]}";
}

// Looks the record up anew on each call, so it stays correct after the manager has been destroyed
// and filled again; a pointer kept from before would not.
BoneData* body()
{
    ArmatureData* hero = manager()->getArmatureData("hero");
    return hero ? hero->getBoneData("body") : nullptr;
}

// Gives null when the animation or the movement is missing, so a failed decode shows up as a
// failed assertion and not as a crash.
MovementBoneData* bodyMovement()
{
    AnimationData* hero = manager()->getAnimationData("hero");
    return hero && hero->getMovement("run") ? hero->getMovement("run")->getMovementBoneData("body") : nullptr;
}

TEST_F(JsonTest, AByteOrderMarkIsSkipped)
{
    readJson("\xEF\xBB\xBF" + heroFile("1.0", "", ""));
    EXPECT_NE(body(), nullptr);
    ArmatureDataManager::destroyInstance();
    // A mark with nothing after it counts as empty text: the scale keeps its default and no
    // armature is added.
    EXPECT_EQ(readJson("\xEF\xBB\xBF"), 1.0f);
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
}

TEST_F(JsonTest, TheContentScaleMultipliesPositions)
{
    EXPECT_EQ(readJson(heroFile("1.0", ",\"x\":10,\"y\":-5", "", "\"content_scale\":2,")), 2.0f);
    ASSERT_NE(body(), nullptr);
    // With scale 2, x goes from 10 to 20 and y from -5 to -10. The second text has no scale, so x
    // stays 10.
    EXPECT_EQ(body()->x, 20);
    EXPECT_EQ(body()->y, -10);
    ArmatureDataManager::destroyInstance();
    EXPECT_EQ(readJson(heroFile("1.0", ",\"x\":10", "")), 1.0f);
    EXPECT_EQ(body()->x, 10);
}

TEST_F(JsonTest, TheEditorVersionDecidesIndicesClosingFramesAndFolding)
{
    struct Case {
        const char* version;
        std::vector<int> indices;
        float duration;
        bool folded;
    };
    // At 0.25 the "fi" keys are ignored: the first frame sits at 0, the second at 0 + 2 = 2, and a
    // closing frame follows at 3 because a frame without "dr" counts as 1. That sum is also the
    // bone's duration. From 0.3 the indices are taken as written, 5 and 9, with no closing frame
    // and a duration of 0.
    const Case cases[] = {
        {"0.25", {0, 2, 3}, 3.0f, true},
        {"0.3", {5, 9}, 0.0f, true},
        {"1.0", {5, 9}, 0.0f, false},
    };
    const std::string frames = "{\"dr\":2,\"fi\":5,\"kX\":3.0},{\"fi\":9,\"kX\":-3.0}";
    for (const Case& c : cases) {
        ArmatureDataManager::destroyInstance();
        readJson(heroFile(c.version, "", frames));
        MovementBoneData* bone = bodyMovement();
        ASSERT_NE(bone, nullptr) << c.version;
        std::vector<int> indices;
        for (FrameData* frame : bone->frames) {
            indices.push_back(frame->frameIndex);
        }
        EXPECT_EQ(indices, c.indices) << c.version;
        EXPECT_EQ(bone->duration, c.duration) << c.version;
        // The skews 3 and -3 lie 6 apart, so folding moves the first frame's skew away from 3.
        // Version 1.0 keeps it as read.
        EXPECT_EQ(bone->getFrameData(0)->skewX != 3.0f, c.folded) << c.version;
    }
}

// Old files place frames by summing their durations; a sum past the int
// range leaves the later indices at the largest int instead of undefined.
TEST_F(JsonTest, OldFrameIndicesStopAtTheLargestInt)
{
    // The first two frames land on 0 and 2000000000. The closing frame would be at 4000000000,
    // past the largest int of 2147483647, so it is held there.
    readJson(heroFile("0.25", "", "{\"dr\":2000000000},{\"dr\":2000000000}"));
    MovementBoneData* bone = bodyMovement();
    ASSERT_NE(bone, nullptr);
    std::vector<int> indices;
    for (FrameData* frame : bone->frames) {
        indices.push_back(frame->frameIndex);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 2000000000, std::numeric_limits<int>::max()}));
}

TEST_F(JsonTest, ColourIsReadFromEditorVersionOnePointOne)
{
    struct Case {
        const char* version;
        bool hasColor;
        int a, r;
    };
    // At 1.0 the colour object is skipped and red stays 255. At 1.1 red becomes 10, while alpha
    // keeps 255 because the text gives none.
    const Case cases[] = {{"1.0", false, 255, 255}, {"1.1", true, 255, 10}};
    for (const Case& c : cases) {
        ArmatureDataManager::destroyInstance();
        readJson(heroFile(c.version, ",\"color\":{\"r\":10,\"g\":20,\"b\":30}", ""));
        ASSERT_NE(body(), nullptr) << c.version;
        EXPECT_EQ(body()->hasColor, c.hasColor) << c.version;
        EXPECT_EQ(body()->a, c.a) << c.version;
        EXPECT_EQ(body()->r, c.r) << c.version;
    }
}

// "sc" is read only beside a "dr" key; a null "dr" is a key too.
TEST_F(JsonTest, AMovementScaleIsReadOnlyBesideADurationKey)
{
    readJson("{\"armature_data\":[{\"name\":\"hero\",\"version\":1.0}],"
             "\"animation_data\":[{\"name\":\"hero\",\"mov_data\":["
             "{\"name\":\"none\",\"sc\":2},{\"name\":\"some\",\"sc\":2,\"dr\":30},"
             "{\"name\":\"null\",\"sc\":2,\"dr\":null}]}]}");
    AnimationData* hero = manager()->getAnimationData("hero");
    ASSERT_NE(hero, nullptr);
    // A movement keeps scale 1 and duration 0 unless they are read. The null "dr" lets the scale
    // of 2 through but leaves the duration at 0.
    const struct {
        const char* movement;
        float scale;
        int duration;
    } cases[] = {{"none", 1.0f, 0}, {"some", 2.0f, 30}, {"null", 2.0f, 0}};
    for (const auto& c : cases) {
        MovementData* movement = hero->getMovement(c.movement);
        ASSERT_NE(movement, nullptr) << c.movement;
        EXPECT_EQ(movement->scale, c.scale) << c.movement;
        EXPECT_EQ(movement->duration, c.duration) << c.movement;
    }
}

TEST_F(JsonTest, MovementAndFrameFieldsAreStoredAsRead)
{
    readJson("{\"armature_data\":[{\"name\":\"hero\",\"version\":1.0}],"
             "\"animation_data\":[{\"name\":\"hero\",\"mov_data\":["
             "{\"name\":\"a\",\"sc\":2},{\"name\":\"b\",\"sc\":2,\"dr\":30,\"twE\":2,\"lp\":false,\"to\":3},"
             "{\"name\":\"c\",\"mov_bone_data\":[{\"name\":\"x\",\"dl\":0.5,\"frame_data\":["
             "{\"twE\":2,\"twEP\":[0.1,0.2,0.3,0.4],\"bd_src\":770,\"tweenFrame\":false,\"evt\":\"hit\",\"dI\":-1}"
             "]}]}]}]}");
    AnimationData* hero = manager()->getAnimationData("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getMovement("a")->scale, 1.0f);
    MovementData* b = hero->getMovement("b");
    EXPECT_EQ(b->scale, 2.0f);
    EXPECT_EQ(b->duration, 30);
    EXPECT_EQ(b->easing, 2);
    EXPECT_FALSE(b->loop);
    EXPECT_EQ(b->transitionFrames, 3);
    // Movement "a" has no "lp" key, so this shows that looping is the default, while "b" turns it
    // off.
    EXPECT_TRUE(hero->getMovement("a")->loop);
    MovementBoneData* x = hero->getMovement("c")->getMovementBoneData("x");
    EXPECT_EQ(x->delay, 0.5f);
    FrameData* frame = x->getFrameData(0);
    EXPECT_EQ(frame->easing, 2);
    EXPECT_EQ(frame->easingParams, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // The text gives only the source factor; the destination factor keeps its default of 0x0303.
    EXPECT_EQ(frame->blendFunc, (fw::BlendFunc{770, 0x0303}));
    EXPECT_FALSE(frame->tweened);
    EXPECT_EQ(frame->eventName, "hit");
    EXPECT_EQ(frame->displayIndex, -1);
}

TEST_F(JsonTest, DisplaysOfEachKind)
{
    readJson(heroFile("1.0",
                      ",\"display_data\":[{\"name\":\"a.png\",\"skin_data\":[{\"x\":3,\"cX\":2}]},"
                      "{\"name\":\"b.png\"},{\"displayType\":1,\"name\":\"cape\"},"
                      "{\"displayType\":2,\"plist\":\"fire.plist\"},{\"displayType\":2},{\"displayType\":7}]",
                      ""));
    ASSERT_NE(body(), nullptr);
    ASSERT_EQ(body()->displayDataList.size(), 6);
    // The static casts rely on an entry without a "displayType" being decoded as a sprite display.
    auto* skinned = static_cast<SpriteDisplayData*>(body()->getDisplayData(0));
    EXPECT_EQ(skinned->skinData.x, 3);
    EXPECT_EQ(skinned->skinData.scaleX, 2);
    EXPECT_EQ(skinned->skinData.skewX, 0);
    auto* plain = static_cast<SpriteDisplayData*>(body()->getDisplayData(1));
    EXPECT_EQ(plain->skinData.x, 0);
    // An entry without "skin_data" keeps a scale of 1; a scale of 0 would make the skin vanish.
    EXPECT_EQ(plain->skinData.scaleX, 1);
    EXPECT_EQ(body()->getDisplayData(2)->displayType, ARMATURE_DISPLAY);
    EXPECT_EQ(body()->getDisplayData(2)->displayName, "cape");
    EXPECT_EQ(body()->getDisplayData(3)->displayName, "art/fire.plist");
    // Without a plist the name stays empty, so the base path is not stored alone as if it were a
    // file.
    EXPECT_EQ(body()->getDisplayData(4)->displayName, "");
    EXPECT_EQ(body()->getDisplayData(5)->displayType, 7);
    // An unknown type keeps its number but is held in a sprite record, so code that reads the list
    // has to choose by class as well as by number.
    EXPECT_NE(dynamic_cast<SpriteDisplayData*>(body()->getDisplayData(5)), nullptr);
}

TEST_F(JsonTest, TexturesKeepPivotAsReadAndContoursReversed)
{
    readJson("{\"texture_data\":[{\"name\":\"arm\",\"width\":40,\"height\":60,\"pX\":0.25,"
             "\"contour_data\":[{\"vertex\":[{\"x\":0,\"y\":0},{\"x\":10,\"y\":0},{\"x\":10,\"y\":10}]}]}]}");
    TextureData* arm = manager()->getTextureData("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->width, 40);
    EXPECT_EQ(arm->pivotX, 0.25f);
    EXPECT_EQ(arm->pivotY, 0.0f);
    // The vertices are read as (0,0), (10,0), (10,10) and stored from last to first. The missing
    // "pY" above gives a pivot of 0.
    EXPECT_EQ(arm->getContourData(0)->vertices, (std::vector<fw::Vec2>{{10, 10}, {10, 0}, {0, 0}}));
}

TEST_F(JsonTest, BadTextAndWrongTypesAddNothingOrTheDefaults)
{
    for (const char* text : {"", "{", "[1,2]", "{\"armature_data\":5}", "{\"armature_data\":[7,null]}"}) {
        ArmatureDataManager::destroyInstance();
        readJson(text);
        // An array of non-objects may or may not leave an armature behind; either is accepted as
        // long as it has no bones.
        for (const auto& entry : manager()->getArmatureDatas()) {
            EXPECT_TRUE(entry.second->bones.empty()) << text;
        }
    }
    ArmatureDataManager::destroyInstance();
    // Each wrong value falls back alone and the rest is still decoded: the text version becomes
    // 0.1, the text x becomes 0, and 1e300 is held at the largest 32-bit integer.
    readJson(heroFile("\"new\"", ",\"x\":\"far\",\"z\":1e300,\"display_data\":{}", "{\"twEP\":7}"));
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(body()->x, 0);
    EXPECT_EQ(body()->zOrder, INT32_MAX);
    EXPECT_FLOAT_EQ(manager()->getArmatureData("hero")->dataVersion, 0.1f);
}

} // namespace

} // namespace armature_armature_json_test
