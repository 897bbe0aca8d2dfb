// The animation cache: adding and replacing, animations files of formats 1
// and 2, the sheets they name, and what is logged for missing files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "SheetTestSupport.h"

namespace fw::test {
namespace {

using AnimationCacheTest = NoGLSheetTest;
using AnimationCacheSheetTest = SheetTest;

// Asks for the instance on each call and keeps no pointer, since the last test resets the director
// and needs the cache that exists afterwards.
AnimationCache* animations()
{
    return AnimationCache::getInstance();
}

// Registers the frames "run-1" and "run-2", which have no texture: the lookups go by name, so no
// GL is needed. Names such as "gone" are left unregistered on purpose of the tests that need a
// missing frame.
class AnimationCacheWithFrames : public AnimationCacheTest {
protected:
    void SetUp() override
    {
        AnimationCacheTest::SetUp();
        for (const char* name : {"run-1", "run-2"}) {
            SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 1, 1)),
                                                            name);
        }
    }
};

// Has no "properties" entry, which is what makes a dictionary format 1.
ValueMap format1(ValueMap animationList)
{
    return ValueMap{{"animations", Value(std::move(animationList))}};
}

// The format number is a parameter so that the same wrapper can also carry format 1 or an unknown
// one. By default it names no sheets.
ValueMap format2(ValueMap animationList, int format = 2, Value sheets = texts({}))
{
    ValueMap properties{{"format", Value(format)}, {"spritesheets", sheets}};
    return ValueMap{{"animations", Value(std::move(animationList))}, {"properties", Value(properties)}};
}

Value v2Frame(const char* name, float units, ValueMap notification = {})
{
    ValueMap f{{"spriteframe", Value(name)}, {"delayUnits", Value(units)}};
    // The key is left out when there is nothing to say, so a frame without a notification can be
    // told by its empty user info.
    if (!notification.empty()) {
        f["notification"] = Value(notification);
    }
    return Value(f);
}

TEST_F(AnimationCacheWithFrames, AddingUnderAUsedNameReplacesAndReleases)
{
    Animation* first = Animation::create();
    // Keeps the animation alive after the cache lets go of it, so its count can still be read.
    first->retain();
    animations()->addAnimation(first, "jump");
    // Taken after the add, so it includes the cache's hold. Replacing the entry must lower it by
    // exactly one.
    const unsigned int held = first->getReferenceCount();
    animations()->addAnimation(Animation::create(), "jump");
    EXPECT_EQ(first->getReferenceCount(), held - 1);
    EXPECT_NE(animations()->getAnimation("jump"), first);
    first->release();

    animations()->removeAnimation("jump");
    EXPECT_EQ(animations()->getAnimation("jump"), nullptr);
}

TEST_F(AnimationCacheWithFrames, Format1FramesOfOneUnitAndNothingWhenAllMissing)
{
    ValueMap list;
    // The missing name in the middle is dropped without a gap: run-2 becomes frame 1 of two.
    list["run"] = Value(ValueMap{{"frames", texts({"run-1", "gone", "run-2"})}, {"delay", Value(0.2f)}});
    // This entry and the three after it each lack one thing: a frame that exists, a delay, a frame
    // list, or being a dictionary at all. None of them may keep "run" from being added.
    list["ghost"] = Value(ValueMap{{"frames", texts({"gone"})}, {"delay", Value(0.2f)}});
    list["nodelay"] = Value(ValueMap{{"frames", texts({"run-1"})}});
    list["noframes"] = Value(ValueMap{{"delay", Value(0.2f)}});
    list["notadict"] = Value(3);
    animations()->addAnimationsWithDictionary(format1(list), "anims.plist");

    Animation* run = animations()->getAnimation("run");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->getFrames().size(), 2);
    EXPECT_EQ(run->getFrames().at(1)->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("run-2"));
    EXPECT_FLOAT_EQ(run->getDelayPerUnit(), 0.2f);
    EXPECT_EQ(run->getLoops(), 1u);
    for (const char* skipped : {"ghost", "nodelay", "noframes", "notadict"}) {
        EXPECT_EQ(animations()->getAnimation(skipped), nullptr) << skipped;
    }
}

TEST_F(AnimationCacheWithFrames, Format2ReadsUnitsLoopsRestoreAndNotifications)
{
    ValueMap list;
    // The missing frame and the string are passed over and their units aren't counted: 2 + 3 = 5
    // units, and 5 * 0.05 = 0.25 seconds.
    list["walk"] =
        Value(ValueMap{{"frames", Value(ValueVector{v2Frame("run-1", 2, {{"step", Value("left")}}), v2Frame("gone", 1),
                                                    v2Frame("run-2", 3), Value("not a frame")})},
                       {"delayPerUnit", Value(0.05f)},
                       {"restoreOriginalFrame", Value(true)}});
    // A loop count of 0 is kept as given. It isn't replaced by the 1 used when "loops" is absent.
    list["ghost"] = Value(ValueMap{{"frames", Value(ValueVector{v2Frame("gone", 1)})}, {"loops", Value(0)}});
    list["empty"] = Value(ValueMap{{"frames", Value(ValueVector{})}});
    animations()->addAnimationsWithDictionary(format2(list), "anims.plist");

    Animation* walk = animations()->getAnimation("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 2);
    EXPECT_FLOAT_EQ(walk->getTotalDelayUnits(), 5.0f);
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.25f);
    EXPECT_EQ(walk->getLoops(), 1u); // no "loops": plays once
    EXPECT_TRUE(walk->getRestoreOriginalFrame());
    EXPECT_EQ(walk->getFrames().at(0)->getUserInfo().at("step").asString(), "left");
    EXPECT_TRUE(walk->getFrames().at(1)->getUserInfo().empty());

    // Every frame missing still makes an (empty) animation in this format.
    Animation* ghost = animations()->getAnimation("ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->getFrames().empty());
    EXPECT_EQ(ghost->getLoops(), 0u);
    // An empty frame list adds no animation, unlike a list whose frames are all missing.
    EXPECT_EQ(animations()->getAnimation("empty"), nullptr);
}

TEST_F(AnimationCacheWithFrames, UnknownFormatsAndBadPropertiesAddNothing)
{
    ValueMap list{{"run", Value(ValueMap{{"frames", texts({"run-1"})}, {"delay", Value(0.1f)}})}};
    // Properties without a format number add nothing, while a dictionary with no properties at all
    // is read as format 1.
    ValueMap noFormat = format1(list);
    noFormat["properties"] = Value(ValueMap{{"spritesheets", texts({})}});
    ValueMap notADict = format1(list);
    notADict["properties"] = Value("2");
    ValueMap animationsNotADict{{"animations", texts({"run"})}};
    for (const ValueMap& dictionary : {format2(list, 3), noFormat, notADict, animationsNotADict, ValueMap()}) {
        animations()->addAnimationsWithDictionary(dictionary, "anims.plist");
        EXPECT_EQ(animations()->getAnimation("run"), nullptr);
    }
    // The same list is accepted under format 1, so the refusals above come from the wrapper and
    // not from the list. This has to be last, because "run" then stays in the cache.
    animations()->addAnimationsWithDictionary(format2(list, 1), "anims.plist");
    EXPECT_NE(animations()->getAnimation("run"), nullptr);
}

TEST_F(AnimationCacheTest, FileNamesThatLeadNowhereAreLogged)
{
    LogCapture capture;
    animations()->addAnimationsWithFile("");
    animations()->addAnimationsWithFile("nowhere.plist");
    const Log& lines = LogCapture::lines();
    // Looks for the text anywhere in a line, so whatever else a log line contains doesn't matter.
    auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("addAnimationsWithFile error:file name is empty!"));
    EXPECT_TRUE(logged("AnimationCache::addAnimationsWithFile error:nowhere.plist not exist!"));
}

TEST_F(AnimationCacheSheetTest, SheetsNamedByTheFileAreLoadedFirst)
{
    writePng("anim/hero.png", 4, 4);
    // The sheet and its picture lie next to the animations files, which name it simply as
    // "hero.plist": the name is taken relative to the folder of the file that holds it.
    writePlist("anim/hero.plist", sheet({{"hero-1", frame1(0, 0, 2, 2)}}, metadata(1)));
    ValueMap list{{"hero", Value(ValueMap{{"frames", Value(ValueVector{v2Frame("hero-1", 1)})}})}};
    writePlist("anim/hero-anims.plist", format2(list, 2, texts({"hero.plist"})));
    writePlist("anim/later.plist", format2(list, 3, texts({"hero.plist"})));

    // The format 3 file goes first, while no animation called "hero" exists, so the null checked
    // below shows that it added none although its sheet was loaded.
    animations()->addAnimationsWithFile(full("anim/later.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(full("anim/hero.plist")));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero-1"), nullptr);
    EXPECT_EQ(animations()->getAnimation("hero"), nullptr); // format 3: sheets only

    animations()->addAnimationsWithFile(full("anim/hero-anims.plist"));
    ASSERT_NE(animations()->getAnimation("hero"), nullptr);
    EXPECT_EQ(animations()->getAnimation("hero")->getFrames().size(), 1);
}

TEST_F(AnimationCacheSheetTest, SheetNamesThatLeaveTheGameFoldersAreRefused)
{
    // The sheet exists inside the game's folder and in a folder beside it,
    // so only the refusal keeps the outside one from being loaded.
    writePng("secret.png", 4, 4);
    writePlist("secret.plist", sheet({{"secret-1", frame1(0, 0, 2, 2)}}, metadata(1)));
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fw_outside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    // Copies the picture as well as the sheet, so the outside sheet is complete and would load if
    // it were reached.
    std::filesystem::copy_file(full("secret.png"), outside + "/secret.png");
    std::filesystem::copy_file(full("secret.plist"), outside + "/secret.plist");
    // The cases show what decides. A name that climbs out and comes back into the game's folder is
    // accepted, so ".." alone isn't the reason. An absolute path is refused even though it points
    // inside, and so is one with a backslash.
    const struct {
        std::string named;
        bool loaded;
    } cases[] = {
        {"../" + std::filesystem::path(outside).filename().string() + "/secret.plist", false},
        {full("secret.plist"), false},
        {"..\\secret.plist", false},
        {"secret.plist", true},
        {"../" + std::filesystem::path(folder).filename().string() + "/secret.plist", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Forgets the sheet loaded by the case before, or "secret-1" would still be found and a
        // refused name would look loaded.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        // Format 3 with an empty list loads sheets and adds no animations, so the sheet name is
        // the one thing each case changes.
        writePlist("anims.plist", format2({}, 3, texts({c.named.c_str()})));
        LogCapture logs;
        animations()->addAnimationsWithFile("anims.plist");
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("secret-1") != nullptr, c.loaded);
        // A refusal must be logged exactly once, and an accepted name must not be logged as
        // refused.
        EXPECT_EQ(logs.countContaining("is refused"), c.loaded ? 0u : 1u);
    }
    std::filesystem::remove_all(outside);
}

TEST_F(AnimationCacheTest, DirectorResetDropsTheCache)
{
    animations()->addAnimation(Animation::create(), "kept");
    purgeDirector();
    // The fixture's pointer is renewed, since the one it held belongs to the director that was
    // just purged.
    director = Director::getInstance();
    // The name is looked up in the cache as it stands after the reset, where "kept" must be
    // unknown.
    EXPECT_EQ(animations()->getAnimation("kept"), nullptr);
}

} // namespace
} // namespace fw::test
