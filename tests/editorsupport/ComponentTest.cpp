/*
 * Checks how controller and extension data components behave when they are added to, entered with
 * and removed from a node. The controller tests call the scheduler by hand and count updates, so
 * an update that is missing or doubled shows up as a wrong count. The remaining tests create the
 * components by name through the object factory and follow the removal hook of the extension data.
 * Nodes and components are mostly autoreleased; the one made with a plain new is released by its
 * test.
 */
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "TimelineTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ComController.h"
#include "editor-support/atelier/ComExtensionData.h"

namespace fw::test {
namespace editorsupport_component_test {

namespace {

using atelier::ComController;
using atelier::ComExtensionData;

// Counts the updates that its owner passes on. It follows the usual create pattern of init and
// then autorelease, so a test must not release it.
class CountingController : public ComController {
public:
    static CountingController* create()
    {
        auto* c = new CountingController();
        c->init();
        c->autorelease();
        return c;
    }
    // Replaces the base update, so the count shows calls that arrived and nothing else happens in
    // them.
    void update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(TimelineTest, ControllerSchedulesItsOwnersUpdateOnAddAndOnEnter)
{
    auto* node = TimelineRecordingNode::create();
    node->onEnter(); // running, so that its scheduled update is not paused
    auto* controller = CountingController::create();
    EXPECT_EQ(controller->getName(), "FWComController");
    node->addComponent(controller);
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(controller->updates, 1);

    // Takes away the schedule made by adding the controller, so the next update can come just from
    // the controller's onEnter.
    node->unscheduleUpdate();
    controller->onEnter();
    director->getScheduler()->update(0.1f);
    // Exactly one more update: entering again scheduled the owner once, not twice.
    EXPECT_EQ(controller->updates, 2);

    node->removeComponent(controller);
    // Removing the controller does not undo the owner's schedule, so the node's own counter still
    // rises by one.
    const int before = node->updates;
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(node->updates, before + 1); // still scheduled
    node->onExit();
}

// Adding and entering without an owner must simply do nothing, as there is no node to schedule.
// The switches start off and, without an owner, still keep what is set.
TEST_F(TimelineTest, ControllerWithoutOwnerAndItsInputSwitches)
{
    auto* controller = ComController::create();
    controller->onAdd();
    controller->onEnter();
    EXPECT_FALSE(controller->isTouchEnabled());
    EXPECT_FALSE(controller->isKeyboardEnabled());
    EXPECT_FALSE(controller->isAccelerometerEnabled());
    controller->setTouchEnabled(true);
    controller->setKeyboardEnabled(true);
    EXPECT_TRUE(controller->isTouchEnabled());
    EXPECT_TRUE(controller->isKeyboardEnabled());
}

TEST_F(TimelineTest, TheFactoryMakesBothComponentsByName)
{
    Ref* controller = ObjectFactory::getInstance()->createObject("ComController");
    Ref* data = ObjectFactory::getInstance()->createObject("ComExtensionData");
    EXPECT_NE(dynamic_cast<ComController*>(controller), nullptr);
    ASSERT_NE(dynamic_cast<ComExtensionData*>(data), nullptr);
    // The unchecked cast relies on the assertion above, which has already stopped the test for any
    // other type.
    EXPECT_EQ(static_cast<ComExtensionData*>(data)->getActionTag(), 0);
}

TEST_F(TimelineTest, ExtensionDataExitRunsItsRemovalHook)
{
    struct Hooked : ComExtensionData {
        void onRemove() override { ++removals; }
        int removals = 0;
    };
    // Created with new and not autoreleased, so the test holds the one reference and releases it
    // at the end.
    auto* hooked = new Hooked();
    hooked->init();
    hooked->onExit();
    EXPECT_EQ(hooked->removals, 1);
    hooked->release();

    auto* node = Node::create();
    node->addComponent(ComExtensionData::create());
    auto* newer = ComExtensionData::create();
    newer->setActionTag(8);
    // Removal works by component name. The old component goes before the new one is added, because
    // both carry the same name and the lookup below has to find the newer.
    node->removeComponent(ComExtensionData::COMPONENT_NAME);
    node->addComponent(newer);
    EXPECT_EQ(node->getComponent("ComExtensionData"), newer);
}

} // namespace
} // namespace editorsupport_component_test

} // namespace fw::test
