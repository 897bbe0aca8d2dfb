// The studio's skeleton node and its data record from scripts: their types,
// the creators' counts and defaults, records shared between nodes, handles
// of records that are gone, and loads in the background answered on the
// main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "EventFileWriter.h"
#include "SinewScriptTest.h"
#include "SkeletonCache.h"
#include "SkeletonExtend.h"
#include "editor-support/sinew/AttachmentVertices.h"
#include "editor-support/sinew/Bone.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/Slot.h"
#include "renderer/TextureCache.h"

namespace {

using fw::test::SinewScriptTest;

// Drives the skeleton node through its Lua binding and checks it from both sides: run, value and
// errorText execute script text, while global fetches the C++ node behind a script variable, so
// that reference counts and bone data can be read directly. Scripts and nodes share data records
// by counted references, and a script gives its own back with releaseSkeletonData. Background
// loads are answered from the main thread's frames, so a test that starts one has to call
// pumpLoads before it looks at what the callbacks stored.
class SkeletonExtendScriptTest : public SinewScriptTest {
protected:
    // Runs frames until the cache has nothing left to deliver.
    void pumpLoads()
    {
        SkeletonCache* cache = SkeletonCache::getInstance();
        // The cache's own step and the scheduler both have to run, because a loader may be waiting
        // for a page that the texture cache delivers through the scheduler. With a millisecond's
        // sleep per turn, 20000 turns take at least twenty seconds, after which a stuck load fails
        // the test instead of hanging it.
        for (int i = 0; i < 20000 && cache->getRequestCount() > 0; ++i) {
            cache->update(1.0f / 60.0f);
            fw::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(cache->getRequestCount(), 0u);
    }
};

TEST_F(SkeletonExtendScriptTest, StudioNodesHaveTheirOwnTypeAndEveryAnimationNodeMethod)
{
    run("hero = sn.SkeletonExtend:createWithJson(DIR .. 'hero.json', DIR .. 'hero.atlas')");
    EXPECT_EQ(value("tolua.type(hero)"), "SkeletonExtend");
    // Methods of sn.SkeletonAnimation (generated and hand-written), of
    // sn.SkeletonRenderer and of fw.Node.
    run("hero:setMix('walk', 'idle', 0.2)\n"
        "entry = hero:setAnimation(0, 'walk', true)\n"
        "hero:setTrackCompleteListener(entry, function() end)\n"
        "hero:setTimeScale(3):setPosition(5, 6)");
    // The 3 and the 6 show that both chained calls above reached the node, so setTimeScale returns
    // it. The 2 counts the events of walk.
    EXPECT_EQ(value("hero:getTimeScale() .. ' ' .. hero:getPositionY() .. ' ' .. #hero:getAnimationEvents('walk')"),
              "3 6 2");
    EXPECT_EQ(value("table.concat(hero:getAnimations(), ',')"), "walk,idle");
}

TEST_F(SkeletonExtendScriptTest, CreatorsTakeTheirDefaultScaleAndCountTheirArguments)
{
    run("one = sn.SkeletonExtend:createWithJson(DIR .. 'hero.json', DIR .. 'hero.atlas')\n"
        "two = sn.SkeletonExtend:createWithJson(DIR .. 'hero.json', DIR .. 'hero.atlas', 2)");
    // Reads the bone's setup data and not its pose, so the number depends on the load scale alone:
    // 30 at the default scale of 1, and 30 * 2 = 60 at scale 2.
    auto xOfHand = [this](const char* name) {
        return sinew::snSkeleton_findBone(global<SkeletonExtend>(name)->getSkeleton(), "hand")->data->x;
    };
    EXPECT_FLOAT_EQ(xOfHand("one"), 30);
    EXPECT_FLOAT_EQ(xOfHand("two"), 60);
    EXPECT_EQ(errorText("sn.SkeletonExtend:createWithJson(DIR .. 'hero.json')"),
              "SkeletonExtend:createWithJson has wrong number of arguments: 1, was expecting 2\n ");
    EXPECT_EQ(errorText("sn.SkeletonExtend:createSkeletonData('a', 'b')"),
              "SkeletonExtend:createSkeletonData has wrong number of arguments: 2, was expecting 3\n ");
    // The count is right and the type is wrong, which gives the other kind of message.
    EXPECT_EQ(errorText("one:loadEvent({})"),
              "invalid arguments in function 'lua_fw_zq_sinew_SkeletonExtend_loadEvent'");
    // A skeleton that cannot be read is no script error; the creator returns nil.
    EXPECT_EQ(value("sn.SkeletonExtend:createWithBinary(DIR .. 'none.skel', DIR .. 'hero.atlas')"), "nil");
}

TEST_F(SkeletonExtendScriptTest, NodesShareARecordThatAGoneHandleCannotReach)
{
    run("data = sn.SkeletonExtend:createSkeletonData(DIR .. 'hero.json', DIR .. 'hero.atlas', 1)\n"
        "a = sn.SkeletonExtend:createWithData(data)\n"
        "b = sn.SkeletonExtend:createWithData(data)");
    EXPECT_EQ(value("tolua.type(data)"), "sinewSkeletonData");
    sinewSkeletonData* record = global<SkeletonExtend>("a")->getSkeletonDataRecord();
    EXPECT_EQ(record, global<SkeletonExtend>("b")->getSkeletonDataRecord());
    // One reference belongs to the script, from createSkeletonData, and one to each of the two
    // nodes: 1 + 2 = 3.
    EXPECT_EQ(record->refCount, 3);
    EXPECT_EQ(value("a:eventLoaded()"), "false");
    // The node gives a bone-following child that scripts use as a node.
    EXPECT_EQ(value("tolua.type(a:bindBoneNode('hand'))"), "fw.Node");
    // rawequal bypasses metamethods, so a second bind of the same bone has to give the very same
    // script object.
    EXPECT_EQ(value("rawequal(a:bindBoneNode('hand'), a:bindBoneNode('hand'))"), "true");
    run("sn.SkeletonExtend:releaseSkeletonData(data)");
    EXPECT_EQ(record->refCount, 2);

    // Once the nodes are gone the record is freed; its handle is refused.
    run("a = nil\nb = nil");
    // The pool still holds the nodes after the script has let them go. Emptying it ends them and
    // gives back the last two references, so record must not be read from here on.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    // Every call passes one argument, as it should, so each is refused by type. Only the common
    // start of the message is compared, as the calls reach two different functions.
    for (const char* call : {"sn.SkeletonExtend:createWithData(data)", "sn.SkeletonExtend:releaseSkeletonData(data)",
                             "sn.SkeletonExtend:createWithData(nil)"}) {
        EXPECT_NE(errorText(call).find("invalid arguments in function 'lua_fw_zq_sinew_SkeletonExtend_"),
                  std::string::npos)
            << call;
    }
}

TEST_F(SkeletonExtendScriptTest, BackgroundLoadsAnswerTheScriptOnTheMainThread)
{
    // The first two requests name the same file, so the second joins the load of the first; the
    // third names a file that does not exist.
    run("got = {}\n"
        "for i = 1, 2 do\n"
        "  sn.SkeletonExtend:createDataAsyn(DIR .. 'hero.skel', DIR .. 'hero.atlas', 1,\n"
        "    function(data) got[#got + 1] = data end)\n"
        "end\n"
        "sn.SkeletonExtend:createDataAsyn(DIR .. 'none.skel', DIR .. 'hero.atlas', 1,\n"
        "  function(data) missing = tostring(data) end)");
    // Taken before the first frame: nothing has been delivered yet, so all three functions are
    // still counted.
    const int references = functionReferences();
    pumpLoads();
    EXPECT_EQ(value("#got .. ' ' .. tostring(rawequal(got[1], got[2])) .. ' ' .. tolua.type(got[1])"),
              "2 true sinewSkeletonData");
    EXPECT_EQ(value("missing"), "nil");
    // Each function ran once and its reference is given back.
    EXPECT_EQ(functionReferences(), references - 3);
    // Each delivery brought a reference, so the record is released twice although got[1] and
    // got[2] are the same handle. The node is made first and the count runs 2, 3, 2, 1.
    run("node = sn.SkeletonExtend:createWithData(got[1])\n"
        "sn.SkeletonExtend:releaseSkeletonData(got[1])\n"
        "sn.SkeletonExtend:releaseSkeletonData(got[2])");
    EXPECT_EQ(global<SkeletonExtend>("node")->getSkeletonDataRecord()->refCount, 1);
}

TEST_F(SkeletonExtendScriptTest, ABackgroundLoadWithoutAFunctionStartsNothing)
{
    EXPECT_EQ(errorText("sn.SkeletonExtend:createDataAsyn(DIR .. 'hero.skel', DIR .. 'hero.atlas', 1, 'f')"),
              "invalid arguments in function 'lua_fw_zq_sinew_SkeletonExtend_createDataAsyn'");
    EXPECT_EQ(errorText("sn.SkeletonExtend:createDataAsyn(DIR .. 'hero.skel', DIR .. 'hero.atlas', 1)"),
              "SkeletonExtend:createDataAsyn has wrong number of arguments: 3, was expecting 4\n ");
    // The arguments are checked before a load is started, so neither refused call leaves a request
    // behind.
    EXPECT_EQ(SkeletonCache::getInstance()->getRequestCount(), 0u);
}

TEST_F(SkeletonExtendScriptTest, EventsLoadedThroughOneNodeAreSeenByEveryNodeOfTheRecord)
{
    sinew::test::EventFileWriter events;
    events.definition("clap").animation("walk", {{0, 0.5f}});
    const std::vector<uint8_t> bytes = events.bytes();
    fw::test::writeFile(dir + "/walk.evt", fw::test::Bytes(bytes.begin(), bytes.end()));
    // The script gives its reference back once both nodes exist, which leaves the record to them.
    // The first answer of b is stored before a loads the events, since that load changes it.
    run("data = sn.SkeletonExtend:createSkeletonData(DIR .. 'hero.json', DIR .. 'hero.atlas', 1)\n"
        "a = sn.SkeletonExtend:createWithData(data)\n"
        "b = sn.SkeletonExtend:createWithData(data)\n"
        "sn.SkeletonExtend:releaseSkeletonData(data)\n"
        "before = tostring(b:eventLoaded())\n"
        "same = rawequal(a:loadEvent(DIR .. 'walk.evt'), a)");
    EXPECT_EQ(value("before .. ' ' .. tostring(same) .. ' ' .. tostring(b:eventLoaded())"), "false true true");
    EXPECT_EQ(value("table.concat(b:getEventNames(), ',')"), "clap");
    EXPECT_EQ(value("rawequal(b:clearEvent(), b)"), "true");
}

TEST_F(SkeletonExtendScriptTest, MethodsTakeTheirArgumentsAsTheTableSays)
{
    run("hero = sn.SkeletonExtend:createWithJson(DIR .. 'hero.json', DIR .. 'hero.atlas')\n"
        "hero:setAnimation(0, 'walk', false)\n"
        "hand = hero:bindBoneNode('hand')");
    // The bound node is a node to scripts; it follows its bone once the
    // skeleton has been updated.
    global<SkeletonExtend>("hero")->update(0);
    EXPECT_EQ(value("string.format('%.1f %.1f', hand:getPositionX(), hand:getPositionY())"), "30.0 40.0");
    EXPECT_EQ(value("hero:bindBoneNode('nobody')"), "nil");
    EXPECT_EQ(value("rawequal(hero:setTimePercent(0.5), hero)"), "true");
    EXPECT_EQ(value("rawequal(hero:setAttachmentTexture('hand', DIR .. 'page.png'), hero)"), "true");
    // A point inside the 10 x 10 box of the hand's slot, and one far off.
    EXPECT_EQ(value("tostring(hero:containsPoint(30, 40)) .. ' ' .. tostring(hero:containsPoint(900, 900))"),
              "true false");
    struct Case {
        const char* call;
        const char* error;
    };
    // The texts have to match to the last blank: for creators called on the class the count
    // message ends in a line break and a space, for methods of a node in a space and a line break.
    for (const Case& c : {
             Case{"hero:containsPoint(1)", "SkeletonExtend:containsPoint has wrong number of arguments: 1, was "
                                           "expecting 2 \n"},
             Case{"hero:setTimePercent('half')", "invalid arguments in function "
                                                 "'lua_fw_zq_sinew_SkeletonExtend_setTimePercent'"},
             Case{"hero:getAnimations(1)", "SkeletonExtend:getAnimations has wrong number of arguments: 1, was "
                                           "expecting 0 \n"},
             Case{"sn.SkeletonExtend:createWithData()", "SkeletonExtend:createWithData has wrong number of "
                                                        "arguments: 0, was expecting 1\n "},
             Case{"sn.SkeletonExtend:createWithData(hero)", "invalid arguments in function "
                                                            "'lua_fw_zq_sinew_SkeletonExtend_createWithData'"},
         }) {
        EXPECT_EQ(errorText(c.call), c.error) << c.call;
    }
}

TEST_F(SkeletonExtendScriptTest, AMeshTakesAnImageFromAScriptThatKeepsTheNodeEitherWay)
{
    fw::test::writeFile(dir + "/red.png",
                        fw::test::encodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, fw::test::solidRgba(2, 2, {255, 0, 0, 255})));
    write("mesh.json",
          R"({"skeleton":{"hash":"h","sinew":"3.5"},"bones":[{"name":"root"}],)"
          R"("slots":[{"name":"m","bone":"root","attachment":"mesh"}],"skins":{"default":{"m":{"mesh":{"type":"mesh",)"
          R"("path":"box","uvs":[0,0,1,0,1,1,0,1],"triangles":[0,1,2,2,3,0],"vertices":[0,0,8,0,8,8,0,8]}}}},)"
          R"("animations":{}})");
    run("hero = sn.SkeletonExtend:createWithJson(DIR .. 'mesh.json', DIR .. 'hero.atlas')");
    // Looks the texture up anew at every call. The cast holds only while slot m carries a mesh,
    // which is why the skeleton above gives it one.
    auto drawn = [this] {
        auto* mesh =
            reinterpret_cast<sinew::snMeshAttachment*>(global<SkeletonExtend>("hero")->findSlot("m")->attachment);
        return static_cast<sinew::AttachmentVertices*>(mesh->rendererObject)->_texture;
    };
    fw::Texture2D* page = drawn();
    // An image that cannot be loaded leaves the old page in place, and the node is still returned
    // for chaining.
    EXPECT_EQ(value("rawequal(hero:setAttachmentTexture('m', DIR .. 'none.png'), hero)"), "true");
    EXPECT_EQ(drawn(), page);
    EXPECT_EQ(value("rawequal(hero:setAttachmentTexture('m', DIR .. 'red.png'), hero)"), "true");
    // The texture cache keeps one texture per path, so asking it again gives the pointer that the
    // mesh was given.
    EXPECT_EQ(drawn(), fw::Director::getInstance()->getTextureCache()->addImage(dir + "/red.png"));
}

} // namespace
