// The scene reader: node trees with components from JSON and binary scene
// files, the render node taking an object's place on request, and lookups in
// the last scene.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "2d/Component.h"
#include "2d/Sprite.h"
#include "AtbWriter.h"
#include "FakeScriptEngine.h"
#include "SceneTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ComRender.h"
#include "editor-support/atelier/triggers/TriggerMng.h"

namespace fw::test {
namespace atelierruntime_scene_reader_test {

namespace {

using atelier::SceneReader;
using V = AtbValue;

// Stands in for the audio component the scene reader names "ComAudio"; the
// checks hold whichever of the two the factory keeps under that name.
class StandInAudio : public Component {
public:
    // The factory expects a plain function returning a Ref. The component is autoreleased, so it
    // lives on only if something retains it, such as the node it is added to.
    static Ref* createInstance()
    {
        auto* c = new StandInAudio();
        c->init();
        c->setName("StandInAudio");
        c->autorelease();
        return c;
    }
};
// Constructed during static initialisation, so the name is registered before the first test runs.
const ObjectFactory::TInfo s_audio("ComAudio", &StandInAudio::createInstance);

class SceneReaderTest : public SceneFilesTest {
protected:
    // Writes the text into the test's folder and loads it by its bare name, which resolves because
    // SetUp put that folder on the search paths. The extension in the name decides how the file is
    // read. An attach value of 1 asks for the render node to become the object; 0 keeps it inside
    // a component.
    Node* loadJson(const std::string& text, int attach = 0, const std::string& name = "scene.json")
    {
        writeFile(name, text);
        return SceneReader::getInstance()->createNodeWithSceneFile(name, attach);
    }
    // The binary counterpart of loadJson. Each call overwrites the same file, so a test may load
    // several scenes one after another.
    Node* loadBinary(const V& root, int attach = 0)
    {
        writeFile("scene.atb", AtbWriter::write(root));
        return SceneReader::getInstance()->createNodeWithSceneFile("scene.atb", attach);
    }
};

// Tests that use this entry must write hero.png first. The component is later found under its own
// name, "look", and not under its class name.
const char* kSpriteEntry = R"({"classname": "FWSprite", "name": "look",
    "fileData": {"path": "hero.png", "resourceType": 0}})";

// "level.JSON" is read like a ".json" file, while the same text under ".txt" is turned down with
// exactly one log line.
TEST_F(SceneReaderTest, TheFormFollowsTheLowerCasedExtension)
{
    const std::string scene = R"({"classname": "FWNode", "objecttag": 4})";
    Node* upper = loadJson(scene, 0, "level.JSON");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->getTag(), 4);

    LogCapture log;
    writeFile("level.txt", scene);
    EXPECT_EQ(SceneReader::getInstance()->createNodeWithSceneFile("level.txt"), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"read file [level.txt] error!\n"});
    // A JSON scene that does not parse, or is missing, gives null as well.
    EXPECT_EQ(loadJson("{\"classname\": "), nullptr);
    EXPECT_EQ(SceneReader::getInstance()->createNodeWithSceneFile("missing.json"), nullptr);
    // The first scene had a node with tag 4. That it is no longer found shows that a failed load
    // also lets go of the scene before it.
    EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(4), nullptr);
}

// The first child gives nothing but its class and so shows the defaults, the second sets each
// property, and the last has a null canvas size, which must be tolerated.
TEST_F(SceneReaderTest, JsonObjectsTakeTheirPropertiesOrTheDefaults)
{
    Node* root = loadJson(R"({"classname": "FWNode", "name": "root", "CanvasSize": {"_width": 960, "_height": 640},
        "gameobjects": [
          {"classname": "FWNode"},
          {"classname": "FWNode", "name": "set", "x": 10.5, "y": -4, "visible": 0, "objecttag": 5, "zorder": 3,
           "scalex": 2, "scaley": 0.5, "rotation": 45},
          {"classname": "FWSprite", "name": "skipped", "gameobjects": [{"classname": "FWNode", "name": "below"}]},
          {"classname": "FWNode", "name": "last", "CanvasSize": null}
        ]})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getContentSize(), Size(960, 640));
    // Four entries make three children: an object of class FWSprite builds no node, and its own
    // child "below" is lost with it.
    ASSERT_EQ(root->getChildrenCount(), 3);
    Node* plain = root->getChildren().at(0);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->getTag(), -1);
    EXPECT_EQ(plain->getScaleX(), 1.0f);
    EXPECT_EQ(plain->getScaleY(), 1.0f);
    EXPECT_EQ(plain->getName(), "");
    Node* set = root->getChildren().at(1);
    EXPECT_EQ(set->getPosition(), Vec2(10.5f, -4.0f));
    EXPECT_FALSE(set->isVisible());
    EXPECT_EQ(set->getTag(), 5);
    EXPECT_EQ(set->getLocalZOrder(), 3);
    EXPECT_EQ(set->getScaleX(), 2.0f);
    EXPECT_EQ(set->getScaleY(), 0.5f);
    EXPECT_EQ(set->getRotation(), 45.0f);
    EXPECT_EQ(set->getName(), "set");
    EXPECT_EQ(root->getChildren().at(2)->getName(), "last");
    EXPECT_EQ(root->getChildByName("skipped"), nullptr);
    EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(5), set);
}

// Loads one scene in both ways. The root and its child carry the same sprite entry, so the
// difference between them comes from their place in the tree and not from their data.
TEST_F(SceneReaderTest, AttachTypeMakesTheRenderNodeTheObjectItself)
{
    writePng("hero.png");
    const std::string scene = std::string(R"({"classname": "FWNode", "components": [)") + kSpriteEntry +
                              R"(], "gameobjects": [{"classname": "FWNode", "name": "hero", "x": 30,
                                  "components": [)" +
                              kSpriteEntry + R"(, {"classname": "FWComController"}]}]})";

    Node* attached = loadJson(scene, 1);
    ASSERT_NE(attached, nullptr);
    // The root is always a plain node and takes no render component.
    EXPECT_EQ(dynamic_cast<Sprite*>(attached), nullptr);
    EXPECT_EQ(attached->getComponent("look"), nullptr);
    ASSERT_EQ(attached->getChildrenCount(), 1);
    // With attach type 1 the sprite itself stands in the tree and takes over the object's name,
    // position and other components. No render component remains, so looking up "look" must fail.
    auto* hero = dynamic_cast<Sprite*>(attached->getChildren().at(0));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getName(), "hero");
    EXPECT_EQ(hero->getPositionX(), 30.0f);
    EXPECT_NE(hero->getComponent("FWComController"), nullptr);
    EXPECT_EQ(hero->getComponent("look"), nullptr);
    // The load above asked for 1, yet 0 is reported afterwards: the argument holds for that one
    // call.
    EXPECT_EQ(SceneReader::getInstance()->getAttachComponentType(), 0);

    Node* plain = loadJson(scene, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->getChildrenCount(), 1);
    // With attach type 0 the object stays a plain node. Its render component holds the sprite, and
    // the sprite is also a child of that node, so it is drawn and moved with it.
    Node* holder = plain->getChildren().at(0);
    EXPECT_EQ(dynamic_cast<Sprite*>(holder), nullptr);
    auto* render = dynamic_cast<atelier::ComRender*>(holder->getComponent("look"));
    ASSERT_NE(render, nullptr);
    ASSERT_NE(dynamic_cast<Sprite*>(render->getNode()), nullptr);
    EXPECT_EQ(render->getNode()->getParent(), holder);
    EXPECT_NE(holder->getComponent("FWComController"), nullptr);
}

// The pictures differ in width, 4 against 8, so the content size of 8 by 4 tells which entry won.
// The single child shows that the first sprite did not stay behind in the tree.
TEST_F(SceneReaderTest, OfTwoRenderEntriesOnlyTheLastIsKept)
{
    writePng("hero.png");
    writePng("wide.png", 8);
    Node* root = loadJson(R"({"classname": "FWNode", "gameobjects": [{"classname": "FWNode", "components": [
        {"classname": "FWSprite", "fileData": {"path": "hero.png", "resourceType": 0}},
        {"classname": "FWSprite", "fileData": {"path": "wide.png", "resourceType": 0}}]}]})");
    ASSERT_NE(root, nullptr);
    Node* holder = root->getChildren().at(0);
    // The entries have no name, so the component is found under its class name.
    auto* render = dynamic_cast<atelier::ComRender*>(holder->getComponent("FWSprite"));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->getNode()->getContentSize(), Size(8, 4));
    EXPECT_EQ(holder->getChildrenCount(), 1);
}

// The target is called with null for a class that makes no component, so positions in the list of
// seen components match the entries up to FWScene.
TEST_F(SceneReaderTest, ComponentsAreMadeByClassNameAndOnlyReadOnesAttached)
{
    std::vector<Ref*> seen;
    // The lambda refers to a local vector, so no scene may be loaded once this test has ended;
    // TearDown destroys the reader and its target with it. For a JSON scene the data pointer is
    // null.
    SceneReader::getInstance()->setTarget([&seen](Ref* component, void* data) {
        EXPECT_EQ(data, nullptr);
        seen.push_back(component);
    });
    Node* root = loadJson(R"({"classname": "FWNode", "components": [
        {"classname": "FWBackgroundAudio"}, {"classname": "FWMystery"}, {"classname": "FWSprite", "name": "unread"},
        {"classname": "FWComController"}, {"classname": "FWScene"}, null, {"classname": "FWComController"}]})");
    ASSERT_NE(root, nullptr);
    // Seven entries give five calls: neither the null entry nor the FWComController after it
    // reaches the target.
    ASSERT_EQ(seen.size(), 5u);
    // The audio entry made whatever the factory knows as "ComAudio".
    auto* audio = dynamic_cast<Component*>(seen[0]);
    ASSERT_NE(audio, nullptr);
    Ref* probe = ObjectFactory::getInstance()->createObject("ComAudio");
    EXPECT_EQ(typeid(*audio), typeid(*probe));
    EXPECT_EQ(seen[1], nullptr);
    // A component that fails to read its entry is seen but not attached.
    ASSERT_NE(seen[2], nullptr);
    EXPECT_NE(root->getComponent("FWComController"), nullptr);
    EXPECT_EQ(seen[4], nullptr);
    EXPECT_EQ(root->getComponent("unread"), nullptr);
    EXPECT_EQ(root->getComponent("FWComRender"), nullptr);
}

// Tag 3 is used twice. "deep" lies one level lower than "later" but is met first, because the
// search goes through all of "a" before moving on to its sibling.
TEST_F(SceneReaderTest, LookupByTagFindsTheRootOrTheFirstMatchDepthFirst)
{
    Node* root = loadJson(R"({"classname": "FWNode", "objecttag": 1, "gameobjects": [
        {"classname": "FWNode", "objecttag": 2, "name": "a",
         "gameobjects": [{"classname": "FWNode", "objecttag": 3, "name": "deep"}]},
        {"classname": "FWNode", "objecttag": 3, "name": "later"}]})");
    ASSERT_NE(root, nullptr);
    SceneReader* reader = SceneReader::getInstance();
    EXPECT_EQ(reader->getNodeByTag(1), root);
    ASSERT_NE(reader->getNodeByTag(3), nullptr);
    EXPECT_EQ(reader->getNodeByTag(3)->getName(), "deep");
    EXPECT_EQ(reader->getNodeByTag(9), nullptr);
    // The reader keeps the last scene until the next one is read, so a
    // lookup after the caller let it go meets no freed node.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(reader->getNodeByTag(2)->getName(), "a");
}

// A binary object: "classname" at position 1, children at 12, components at
// 13, then any properties.
V binaryObject(const char* className, std::vector<V> children, std::vector<V> components,
               std::vector<std::pair<std::string, V>> properties)
{
    // The reader finds these members by position, so the filler from 2 to 11 is needed even though
    // its values are plain zeros. Properties come after position 13 and may be given in differing
    // numbers and order.
    std::vector<std::pair<std::string, V>> members{{"pad", V::num(0)}, {"classname", V::str(className)}};
    for (int i = 2; i < 12; ++i) {
        members.push_back({"p" + std::to_string(i), V::num(0)});
    }
    members.push_back({"gameobjects", V::array(std::move(children))});
    members.push_back({"components", V::array(std::move(components))});
    for (auto& property : properties) {
        members.push_back(std::move(property));
    }
    return V::object(std::move(members), std::string("object-") + className);
}

// A binary scene root: children at 11, triggers at 13, components at 15.
V binaryRoot(std::vector<V> children, std::vector<V> components, std::vector<std::pair<std::string, V>> properties)
{
    // Unlike an object, the root has no class name at position 1, only a number, and must still
    // make a node. Its lists also sit at other positions than an object's.
    std::vector<std::pair<std::string, V>> members;
    for (int i = 0; i < 11; ++i) {
        members.push_back({"p" + std::to_string(i), V::num(0)});
    }
    members.push_back({"gameobjects", V::array(std::move(children))});
    members.push_back({"p12", V::num(0)});
    members.push_back({"Triggers", V::array({})});
    members.push_back({"p14", V::num(0)});
    members.push_back({"components", V::array(std::move(components))});
    for (auto& property : properties) {
        members.push_back(std::move(property));
    }
    return V::object(std::move(members), "root");
}

// The smallest component entry: the class name has to be the second member, as in an object, hence
// the pad before it.
V binaryComponent(const char* className)
{
    return V::object({{"pad", V::num(0)}, {"classname", V::str(className)}}, std::string("component-") + className);
}

// The binary form of the sprite entry above. The filler keeps fileData at position 4, after the
// name at 2.
V binarySprite()
{
    return V::object(
        {{"pad", V::num(0)},
         {"classname", V::str("FWSprite")},
         {"name", V::str("look")},
         {"p3", V::num(0)},
         {"fileData",
          V::object({{"path", V::str("hero.png")}, {"plistFile", V::str("")}, {"resourceType", V::num(0)}}, "file")}},
        "sprite");
}

// One scene tree is loaded with attach type 1 and then 0, and should match what the JSON tests
// expect of each type.
TEST_F(SceneReaderTest, BinaryScenesBuildObjectsFromTheirPositions)
{
    writePng("hero.png");
    int calls = 0;
    int dataGiven = 0;
    SceneReader::getInstance()->setTarget([&](Ref*, void* data) {
        ++calls;
        // The comparison adds 1 for each call that carries data, so it can be held against the
        // number of calls.
        dataGiven += data != nullptr;
    });
    const V root = binaryRoot(
        {binaryObject("FWNode",
                      {binaryObject("FWNode", {}, {}, {{"name", V::str("grandchild")}, {"objecttag", V::num(8)}})},
                      {binarySprite(), binaryComponent("FWComController"), binaryComponent("FWMystery")},
                      {{"name", V::str("child")},
                       {"x", V::scalar(6, "12.5")},
                       {"visible", V::num(0)},
                       {"zorder", V::num(2)},
                       {"scaley", V::scalar(6, "3")}}),
         binaryObject("FWSprite", {}, {}, {{"name", V::str("not a node")}})},
        {binaryComponent("FWComController"), binarySprite()}, {{"objecttag", V::num(7)}, {"name", V::str("root")}});

    Node* scene = loadBinary(root, 1);
    ASSERT_NE(scene, nullptr);
    // Three components of the child and two of the root; the unknown FWMystery counts, since the
    // target is called for it too. Each call carries data here, unlike in a JSON scene.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(dataGiven, 5);
    EXPECT_EQ(scene->getTag(), 7);
    EXPECT_EQ(scene->getName(), "root");
    EXPECT_NE(scene->getComponent("FWComController"), nullptr);
    // The root's sprite entry was reported to the target but not attached, as the root takes no
    // render component under attach type 1.
    EXPECT_EQ(scene->getComponent("look"), nullptr);
    // The second object is an FWSprite, which is no node class, so one child remains.
    ASSERT_EQ(scene->getChildrenCount(), 1);
    auto* child = dynamic_cast<Sprite*>(scene->getChildren().at(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getName(), "child");
    EXPECT_EQ(child->getPositionX(), 12.5f);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(child->getLocalZOrder(), 2);
    EXPECT_EQ(child->getScaleY(), 3.0f);
    EXPECT_NE(child->getComponent("FWComController"), nullptr);
    // The grandchild must survive although its parent was replaced by a sprite.
    EXPECT_EQ(SceneReader::getInstance()->getNodeByTag(8)->getName(), "grandchild");

    Node* plain = loadBinary(root, 0);
    ASSERT_NE(plain, nullptr);
    Node* holder = plain->getChildren().at(0);
    EXPECT_EQ(dynamic_cast<Sprite*>(holder), nullptr);
    EXPECT_NE(holder->getComponent("look"), nullptr);
}

// Covers a root that is a list, a root without members, and a sound file cut short at several
// lengths.
TEST_F(SceneReaderTest, BinaryScenesThatAreNotObjectsWithMembersGiveNull)
{
    EXPECT_EQ(loadBinary(V::array({V::num(1)})), nullptr);
    EXPECT_EQ(loadBinary(V::object({}, "empty")), nullptr);
    std::vector<uint8_t> file = AtbWriter::write(binaryRoot({binaryObject("FWNode", {}, {}, {})}, {}, {}));
    // The lengths run from an empty file to one that lacks just its last byte. Even that one must
    // give null and not a partly built scene.
    for (size_t keep : {size_t{0}, size_t{10}, size_t{88}, file.size() / 2, file.size() - 1}) {
        writeFile("cut.atb", std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(keep)));
        EXPECT_EQ(SceneReader::getInstance()->createNodeWithSceneFile("cut.atb"), nullptr) << keep;
    }
    EXPECT_EQ(SceneReader::getInstance()->createNodeWithSceneFile("absent.atb"), nullptr);
    // A root with fewer members than the fixed positions still makes a node.
    Node* small = loadBinary(V::object({{"name", V::str("small")}}, "small"));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getName(), "small");
}

// The fake engine has to be in place before the scenes are loaded, since it records each trigger
// configuration as it is handed over.
TEST_F(SceneReaderTest, SceneTriggersGoToTheTriggerManager)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    ASSERT_NE(loadJson(R"({"classname": "FWNode", "Triggers": [{"id": 1}]})"), nullptr);
    ASSERT_EQ(engine->configs.size(), 1u);
    // The array alone is passed on, written out again without spaces, and not the scene around it.
    EXPECT_EQ(engine->configs[0].text, R"([{"id":1}])");
    // A scene whose root is no node still hands its triggers on.
    loadJson(R"({"classname": "Other", "Triggers": [{"id": 2}]})");
    // The count runs on over both loads, so 2 means that the second scene added exactly one.
    EXPECT_EQ(engine->configs.size(), 2u);
}

} // namespace
} // namespace atelierruntime_scene_reader_test

} // namespace fw::test
