// The armature data manager, armatures and skins from scripts: the
// dictionaries as tables, the forms of their calls, and armatures that keep
// working whatever player or bones a script gives them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ArmatureScriptTest.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"

namespace {

using fw::test::ArmatureScriptTest;

// Armature data of a class that has no Lua type.
class PrivateArmatureData : public atelier::ArmatureData {};

// Snippets of Lua are run against the registered classes, and the results are compared as text or
// through the native object behind a Lua global. Statements go through run, which fails the test
// if they raise; value turns an expression into text, and errorText gives the message of a call
// that is meant to raise. Snippets of one test share the Lua globals, so a later line relies on
// what earlier ones assigned. Script objects are held by the autorelease pool, so a test that
// clears the pool must first retain what it still needs. The manager is a singleton, destroyed
// before the Lua context closes.
class ArmatureBindingsTest : public ArmatureScriptTest {
protected:
    // The keys of a table, sorted and joined.
    std::string keys(const std::string& table)
    {
        // The argument is Lua source, pasted in as the argument of an anonymous function, so the
        // expression is evaluated once. Sorting is needed because pairs gives no fixed order:
        // entries hero and extra come out as "extra,hero" whichever is met first. An empty table
        // gives an empty string.
        return value("(function(t) local k = {} for name in pairs(t) do k[#k + 1] = name end "
                     "table.sort(k) return table.concat(k, ',') end)(" +
                     table + ")");
    }
};

TEST_F(ArmatureBindingsTest, DictionariesHoldTheEntriesScriptsCanSee)
{
    run("manager = atl.ArmatureDataManager:getInstance()");
    // A dictionary with no entries arrives as an empty table, not as nil, so scripts can loop over
    // it without a check.
    EXPECT_EQ(value("type(manager:getArmatureDatas()) .. ' ' .. tostring(next(manager:getArmatureDatas()))"),
              "table nil");
    registerHero();
    // Added from C++ because no script could make one. The autorelease hands the reference from
    // new to the pool.
    auto* hidden = new PrivateArmatureData();
    hidden->autorelease();
    atelier::ArmatureDataManager::getInstance()->addArmatureData("hidden", hidden);
    run("manager:addArmatureData('extra', atl.ArmatureData:create())\n"
        "manager:addTextureData('skin', atl.TextureData:create(), 'hero.json')");
    // The manager was given three armature entries, hero, hidden and extra. The one whose class
    // has no Lua type is left out of the table instead of raising an error.
    EXPECT_EQ(keys("manager:getArmatureDatas()"), "extra,hero");
    EXPECT_EQ(keys("manager:getAnimationDatas()"), "hero");
    EXPECT_EQ(keys("manager:getTextureDatas()"), "skin");
    EXPECT_EQ(value("tolua.type(manager:getArmatureDatas().hero)"), "atl.ArmatureData");
    // Compares identity, not content: reaching one native object by two routes must give the same
    // Lua value.
    EXPECT_EQ(value("rawequal(manager:getArmatureDatas().extra, manager:getArmatureData('extra'))"), "true");
    EXPECT_EQ(value("manager:getTextureData('none')"), "nil");
    // The chain works only because the remove calls return the manager.
    run("manager:removeArmatureData('extra'):removeTextureData('skin'):removeAnimationData('hero')");
    // The bar separates the two lists, so nothing after it means that the texture dictionary is
    // empty again.
    EXPECT_EQ(keys("manager:getArmatureDatas()") + "|" + keys("manager:getTextureDatas()"), "hero|");
    EXPECT_EQ(value("manager:isAutoLoadSpriteFile()"), "false");

    // The animation data named hero was removed above, so this armature is made with only its
    // armature data registered.
    run("hero = atl.Armature:create('hero')");
    EXPECT_EQ(keys("hero:getBoneDic()"), "arm,body");
    EXPECT_EQ(value("tolua.type(hero:getBoneDic().arm)"), "atl.Bone");
}

TEST_F(ArmatureBindingsTest, ArmatureFilesAreLoadedAndForgottenByPath)
{
    // mkdtemp writes the final name over the X characters in place, so this has to be a writable
    // string. Afterwards it holds the real directory name, which the cleanup uses.
    std::string pattern = (std::filesystem::temp_directory_path() / "fwatllua.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern + "/";
    for (const char* name : {"hero", "other"}) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before Lua loads it. The armature and the animation are named after their file,
        // which lets the key lists show which file an entry came from.
        std::ofstream(dir + name + ".json")
            << "{\"armature_data\":[{\"name\":\"" << name << "\",\"version\":1.0,\"bone_data\":[{\"name\":\"body\"}]}],"
            << "\"animation_data\":[{\"name\":\"" << name << "\",\"mov_data\":[{\"name\":\"run\",\"dr\":30,"
            << "\"mov_bone_data\":[{\"name\":\"body\",\"frame_data\":[]}]}]}]}";
    }
    // The path is pasted into a Lua literal in single quotes, so it must hold no quote or
    // backslash. Both forms are used: the data file alone, and an image, a plist and the data
    // file. The image and plist named here are never written.
    run("DIR = '" + dir +
        "'\nmanager = atl.ArmatureDataManager:getInstance()\n"
        "manager:addArmatureFileInfo(DIR .. 'hero.json')\n"
        "manager:addArmatureFileInfo(DIR .. 'none.png', DIR .. 'none.plist', DIR .. 'other.json')");
    EXPECT_EQ(keys("manager:getArmatureDatas()"), "hero,other");
    EXPECT_EQ(keys("manager:getAnimationDatas()"), "hero,other");
    run("hero = atl.Armature:create('hero')");
    // One bone name and one movement, "run", show that both halves of the file were read.
    EXPECT_EQ(value("hero:getBone('body'):getName() .. ' ' .. hero:getAnimation():getMovementCount()"), "body 1");
    // Only what the named file brought in is dropped; the entries of other.json must stay.
    run("manager:removeArmatureFileInfo(DIR .. 'hero.json')");
    EXPECT_EQ(keys("manager:getArmatureDatas()"), "other");
    // A file that is not there loads nothing.
    run("manager:addArmatureFileInfo(DIR .. 'missing.json')");
    EXPECT_EQ(keys("manager:getArmatureDatas()"), "other");
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // cannot fail the test.
    std::filesystem::remove_all(pattern, ec);
}

TEST_F(ArmatureBindingsTest, TheManagerIsMadeAnewAfterItIsDestroyed)
{
    run("old = atl.ArmatureDataManager:getInstance()");
    // A static call with nothing to give back returns the class table itself, so calls can be
    // chained.
    EXPECT_EQ(value("rawequal(atl.ArmatureDataManager:destroyInstance(), atl.ArmatureDataManager)"), "true");
    // The Lua variable outlives the native manager. A call through it must raise an error and not
    // reach the destroyed object.
    EXPECT_NE(errorText("old:getArmatureDatas()").find("invalid 'self'"), std::string::npos);
    run("fresh = atl.ArmatureDataManager:getInstance()");
    // The second half checks that the new manager is again shared: two getInstance calls give one
    // Lua value.
    EXPECT_EQ(value("tolua.type(fresh) .. ' ' .. tostring(rawequal(fresh, atl.ArmatureDataManager:getInstance()))"),
              "atl.ArmatureDataManager true");
    EXPECT_EQ(value("fresh:init()"), "true");
}

TEST_F(ArmatureBindingsTest, ArmaturesAreMadeFromTheirDataOrLeftForInit)
{
    registerHero();
    run("hero = atl.Armature:create('hero')");
    EXPECT_EQ(value("tolua.type(hero) .. ' ' .. hero:getName()"), "atl.Armature hero");
    EXPECT_EQ(value("rawequal(hero:getBone('arm'):getParentBone(), hero:getBone('body'))"), "true");
    EXPECT_EQ(value("hero:getBone('leg')"), "nil");
    EXPECT_EQ(value("tolua.type(hero:getArmatureData())"), "atl.ArmatureData");
    // new makes the object without running init, so there is no animation until the init call
    // below.
    run("late = atl.Armature:new()");
    EXPECT_EQ(value("late:getAnimation()"), "nil");
    // Made without init, it still takes frames.
    global<atelier::Armature>("late")->update(0.1f);
    EXPECT_EQ(value("late:init('hero')"), "true");
    EXPECT_EQ(value("tolua.type(late:getAnimation()) .. ' ' .. tostring(late:getBone('arm') ~= nil)"),
              "atl.ArmatureAnimation true");
    // A child armature under a bone of another.
    run("child = atl.Armature:create('hero', hero:getBone('arm'))");
    EXPECT_EQ(value("rawequal(child:getParentBone(), hero:getBone('arm'))"), "true");
    EXPECT_EQ(value("atl.Armature:create():init('hero', hero:getBone('body'))"), "true");
    // Plain accessors.
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Setters return their object, which lets a row set and read back in one expression. 0.5 has
    // an exact binary form, so it keeps its text even through single precision. For the dirty flag
    // only the type is checked, as either value is acceptable.
    for (const Case& c :
         {Case{"hero:setVersion(0.5):getVersion()", "0.5"},
          Case{"hero:setBlendFunc({src = 1, dst = 0}):getBlendFunc().src", "1"},
          Case{"hero:updateOffsetPoint():getOffsetPoints().x == 0", "true"},
          Case{"hero:setBatchNode(atl.BatchNode:create()):getBatchNode() ~= nil", "true"},
          Case{"hero:getBoneAtPoint(1000, 1000)", "nil"}, Case{"type(hero:getArmatureTransformDirty())", "boolean"}}) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ArmatureBindingsTest, BonesAreAddedMovedAndRemovedByScripts)
{
    registerHero();
    // The second argument of addBone is the name of the parent bone, not the bone itself.
    run("hero = atl.Armature:create('hero')\nleg = atl.Bone:create('leg')\nhero:addBone(leg, 'body')");
    EXPECT_EQ(value("rawequal(hero:getBone('leg'), leg) and rawequal(leg:getArmature(), hero)"), "true");
    run("hero:changeBoneParent(leg, 'arm')");
    EXPECT_EQ(value("leg:getParentBone():getName()"), "arm");
    // A number is not taken as the boolean flag. The next line shows that the call was refused
    // before the bone was touched.
    EXPECT_EQ(errorText("hero:removeBone(leg, 1)"), invalidArguments("lua_fw_studio_Armature_removeBone"));
    EXPECT_EQ(value("rawequal(hero:getBone('leg'), leg)"), "true");
    // nil is accepted where 1 was not, and the bone is removed.
    run("hero:removeBone(leg, nil)");
    EXPECT_EQ(value("hero:getBone('leg')"), "nil");
    global<atelier::Armature>("hero")->update(0.1f);
}

TEST_F(ArmatureBindingsTest, AGivenPlayerIsKeptAndDrivesTheBones)
{
    registerHero();
    // The animation data is taken from the old player before setAnimation replaces it. The retain
    // keeps the armature alive when the pool is cleared.
    run("hero = atl.Armature:create('hero')\nold = hero:getAnimation()\n"
        "player = atl.ArmatureAnimation:create(hero)\nplayer:setAnimationData(old:getAnimationData())\n"
        "hero:setAnimation(player)\nhero:retain()");
    // Nothing but the armature holds the player now.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(value("rawequal(hero:getAnimation(), player)"), "true");
    // Replacing the player must also redirect the tweens of bones that already exist, or they
    // would go on pointing at the old one.
    EXPECT_EQ(value("rawequal(hero:getBone('arm'):getTween():getAnimation(), player)"), "true");
    // The player it replaced is gone.
    EXPECT_NE(errorText("old:getSpeedScale()").find("invalid 'self'"), std::string::npos);
    run("player:play('walk')");
    auto* hero = global<atelier::Armature>("hero");
    ASSERT_NE(hero, nullptr);
    hero->update(0.1f);
    EXPECT_EQ(value("player:getCurrentMovementID()"), "walk");
    EXPECT_EQ(errorText("hero:setAnimation(nil)"), invalidArguments("lua_fw_studio_Armature_setAnimation"));
    run("hero:release()");
}

TEST_F(ArmatureBindingsTest, APlayerOutlivingItsArmatureTurnsToNothing)
{
    registerHero();
    run("hero = atl.Armature:create('hero')\nplayer = hero:getAnimation()\narm = hero:getBone('arm')\narm:retain()");
    auto* player = global<atelier::ArmatureAnimation>("player");
    ASSERT_NE(player, nullptr);
    // Must come before the pool is cleared. The player and the arm are then held while the
    // armature is not, so only the armature dies.
    player->retain();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(global<atelier::Armature>("hero"), nullptr);
    // Neither call may raise, although the armature that the player and the tween worked for is
    // gone.
    run("player:play('walk'):gotoAndPlay(2)\narm:getTween():gotoAndPlay(1)");
    // The player is still retained here, so nil means that the armature cut the link when it died,
    // not that the player was destroyed.
    EXPECT_EQ(value("arm:getTween():getAnimation()"), "nil");
    EXPECT_EQ(value("arm:getArmature()"), "nil");
    player->release();
    run("arm:release()");
}

TEST_F(ArmatureBindingsTest, AnArmatureOutlivesTheBoneItWasMadeUnder)
{
    registerHero();
    // Under a bone nothing else holds, and under one whose init never ran.
    run("gone = atl.Armature:create('hero', atl.Bone:create('hand'))\ngone:retain()\n"
        "bare = atl.Armature:create('hero', atl.Bone:new())\nbare:retain()\n"
        "gone:getAnimation():play('walk')\nbare:getAnimation():play('walk')");
    auto* gone = global<atelier::Armature>("gone");
    auto* bare = global<atelier::Armature>("bare");
    ASSERT_TRUE(gone && bare);
    // The first round updates while the pool still holds the parent bones, then clears it. The
    // second updates after that, when an armature that kept a stale parent pointer would read
    // freed memory.
    for (int drained = 0; drained < 2; ++drained) {
        gone->update(0.1f);
        bare->update(0.1f);
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(value("gone:getParentBone()"), "nil");
    run("gone:release()\nbare:release()");
}

TEST_F(ArmatureBindingsTest, SkinsAreSpritesThatKnowTheirBone)
{
    run("skin = atl.Skin:create()\nbone = atl.Bone:create('arm')\nskin:setBone(bone)");
    EXPECT_EQ(value("tolua.type(skin) .. ' ' .. tolua.type(atl.Skin:new())"), "atl.Skin atl.Skin");
    EXPECT_EQ(value("rawequal(skin:getBone(), bone) and skin:getDisplayName() == ''"), "true");
    run("skin:updateArmatureTransform()\na = skin:getNodeToWorldTransformAR()\nb = skin:getNodeToWorldTransformAR()");
    // The matrix is a table of 16 numbers, built anew by each call, so a script may change one
    // result without affecting another.
    EXPECT_EQ(value("#a .. ' ' .. tostring(rawequal(a, b)) .. ' ' .. a[1]"), "16 false 1");
    // A missing image or frame gives nil, not an empty skin.
    EXPECT_EQ(value("atl.Skin:create('none.png')"), "nil");
    EXPECT_EQ(value("atl.Skin:createWithSpriteFrameName('none')"), "nil");
    // Setting a sprite method through the base.
    EXPECT_EQ(value("skin:setOpacity(10):getOpacity()"), "10");
}

TEST_F(ArmatureBindingsTest, CallsThatCannotBeTakenRaiseErrors)
{
    run("manager = atl.ArmatureDataManager:getInstance()\nhero = atl.Armature:create()");
    struct Case {
        const char* code;
        std::string error;
    };
    // Texts are compared whole, including the different line ends of methods and statics. A wrong
    // count gives the count message, a wrong type the invalid arguments one. Calls with several
    // forms differ: create({}) has an acceptable count, yet reports 1 against 2 because no form
    // takes a table.
    const Case cases[] = {
        {"manager:addArmatureData('x')",
         "atl.ArmatureDataManager:addArmatureData has wrong number of arguments: 1, was expecting 2 \n"},
        {"manager:addArmatureData('x', nil)", invalidArguments("lua_fw_studio_ArmatureDataManager_addArmatureData")},
        {"manager:addArmatureData('x', atl.BoneData:create())",
         invalidArguments("lua_fw_studio_ArmatureDataManager_addArmatureData")},
        {"manager:addTextureData('x', nil, 'a.json')",
         invalidArguments("lua_fw_studio_ArmatureDataManager_addTextureData")},
        {"manager:addArmatureFileInfo('a', 'b')",
         "atl.ArmatureDataManager:addArmatureFileInfo has wrong number of arguments: 2, was expecting 1 \n"},
        {"atl.ArmatureDataManager:getInstance(1)",
         "atl.ArmatureDataManager:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"atl.Armature:create('a', nil, 1)", "atl.Armature:create has wrong number of arguments: 3, was expecting 2"},
        {"atl.Armature:create({})", "atl.Armature:create has wrong number of arguments: 1, was expecting 2"},
        {"hero:init()", "atl.Armature:init has wrong number of arguments: 0, was expecting 1 \n"},
        {"hero:getBone({})", invalidArguments("lua_fw_studio_Armature_getBone")},
        {"hero:removeBone(nil, true)", invalidArguments("lua_fw_studio_Armature_removeBone")},
        {"hero:addBone(nil, '')", invalidArguments("lua_fw_studio_Armature_addBone")},
        {"hero:addBone(atl.Bone:new(), '')", invalidArguments("lua_fw_studio_Armature_addBone")},
        {"hero:changeBoneParent(nil, 'body')", invalidArguments("lua_fw_studio_Armature_changeBoneParent")},
        {"atl.Skin:create('a', 'b')", "atl.Skin:create has wrong number of arguments: 2, was expecting 0"},
        {"atl.Skin:createWithSpriteFrameName()",
         "atl.Skin:createWithSpriteFrameName has wrong number of arguments: 0, was expecting 1\n "},
        {"atl.Armature.getBone(atl.Bone:create(), 'arm')",
         "invalid 'self' in function 'lua_fw_studio_Armature_getBone'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // The three refused addArmatureData calls used the key x, so finding nothing there shows that
    // they stored nothing.
    EXPECT_EQ(value("manager:getArmatureData('x')"), "nil");
}

} // namespace
