// What the director hands the scene graph: the services every new node takes,
// and the running scene the dispatchers order listeners and touches by.
#include <gtest/gtest.h>

#include "2d/ActionManager.h"
#include "2d/core/FrameServices.h"
#include "DirectorTestSupport.h"
#include "base/Scheduler.h"

namespace fw::test {
namespace {

// Checks which services a new node receives and which running scene the dispatchers report. The
// tests replace the director's services, or end the director, and compare what nodes and
// FrameServices::published() hold with what the director holds. A node takes its services when it
// is created, so the position of Node::create() relative to the setters decides the outcome. A
// test that ends the director has to store the new one in the director field and enable its
// dispatcher again, since SetUp() has already run.
class FrameServicesTest : public DirectorTest {};

TEST_F(FrameServicesTest, ANodeTakesTheServicesPublishedWhenItIsMade)
{
    Node* before = Node::create();
    auto* scheduler = new Scheduler();
    auto* actions = new ActionManager();
    auto* dispatcher = new EventDispatcher();
    director->setScheduler(scheduler);
    director->setActionManager(actions);
    director->setEventDispatcher(dispatcher);
    Node* after = Node::create();

    EXPECT_EQ(after->getScheduler(), scheduler);
    EXPECT_EQ(after->getActionManager(), actions);
    EXPECT_EQ(after->getEventDispatcher(), dispatcher);
    EXPECT_NE(before->getScheduler(), scheduler) << "a node keeps what it took";
    EXPECT_NE(before->getEventDispatcher(), dispatcher);
    const FrameServices& published = FrameServices::published();
    EXPECT_EQ(published.director, director);
    EXPECT_EQ(published.scheduler, scheduler);
    EXPECT_EQ(published.actionManager, actions);
    EXPECT_EQ(published.eventDispatcher, dispatcher);
    // Gives back the references that new left with the test, after the last comparison that uses
    // these pointers.
    scheduler->release();
    actions->release();
    dispatcher->release();
}

TEST_F(FrameServicesTest, ANodeMadeWithoutADirectorStartsOne)
{
    purgeDirector();
    EXPECT_EQ(FrameServices::published().director, nullptr) << "the ended director took its services back";

    // Comes before getInstance() on purpose: creating the node must itself start a director, and
    // the next line then fetches that same one.
    Node* node = Node::create();
    director = Director::getInstance();
    director->getEventDispatcher()->setEnabled(true);
    EXPECT_EQ(FrameServices::published().director, director);
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(node->getActionManager(), director->getActionManager());
    EXPECT_EQ(node->getEventDispatcher(), director->getEventDispatcher());
}

TEST_F(FrameServicesTest, DispatchersSeeTheRunningSceneUntilTheDirectorGoes)
{
    EXPECT_EQ(EventDispatcher::getRunningScene(), nullptr);
    Scene* first = Scene::create();
    director->runWithScene(first);
    frame();
    EXPECT_EQ(EventDispatcher::getRunningScene(), first);
    // Created after the first frame because a frame empties the autorelease pool, which would free
    // a scene that nothing held yet.
    Scene* second = Scene::create();
    director->replaceScene(second);
    frame();
    EXPECT_EQ(EventDispatcher::getRunningScene(), second) << "follows the scene without being told";

    // Dispatchers outlive the director (nodes hold them): none reads its slot after it goes.
    purgeDirector();
    EXPECT_EQ(EventDispatcher::getRunningScene(), nullptr);
    director = Director::getInstance();
    director->getEventDispatcher()->setEnabled(true);
    EXPECT_EQ(EventDispatcher::getRunningScene(), nullptr) << "the new director runs no scene yet";
}

} // namespace
} // namespace fw::test
