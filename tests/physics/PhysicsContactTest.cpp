// Contacts: which events listeners hear, how their answers decide collisions,
// the listener variants and the contact points.
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace fw::test {
namespace {

using Log = std::vector<std::string>;

// Lets a body fall onto a floor and checks which contact callbacks run and whether the two end up
// touching or passing through. A test builds its bodies, opens their contact test masks, registers
// listeners and only then calls run(), because nothing is reported for masks left as they were.
// Listeners append to the fixture's shared log or write to locals, which are compared once the
// steps are done. The outcome is read from the height: about 1 means the body rests on the floor,
// below -10 means it went through.
class PhysicsContactTest : public PhysicsTest {
protected:
    // Logs begin and separate; begin answers with the given result.
    EventListenerPhysicsContact* logging(EventListenerPhysicsContact* listener, Log* log, const std::string& name,
                                         bool beginResult)
    {
        // The callback keeps the log's address but its own copy of the name, so the log must
        // outlive the listener while the caller's string need not.
        listener->onContactBegin = [log, name, beginResult](PhysicsContact&) {
            log->push_back(name + " begin");
            return beginResult;
        };
        listener->onContactSeparate = [log, name](PhysicsContact&) { log->push_back(name + " separate"); };
        listen(listener);
        return listener;
    }

    // Sets every bit of both masks. A new shape's contact test mask is 0, so without this the pair
    // meets unreported.
    void reportContacts(const Drop& d)
    {
        d.ball->setContactTestBitmask(-1);
        d.floor->setContactTestBitmask(-1);
    }

    Log log;
};

TEST_F(PhysicsContactTest, NewShapesCollideWithoutEvents)
{
    Drop d = drop();
    logging(EventListenerPhysicsContact::create(), &log, "any", true);
    run(120);
    EXPECT_NEAR(d.ball->getPosition().y, 1.0f, 0.15f);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsContactTest, AFalseBeginLetsThePairPassAndSeparateStillComes)
{
    Drop d = drop();
    reportContacts(d);
    logging(EventListenerPhysicsContact::create(), &log, "any", false);
    run(120);
    // The floor no longer holds the ball, so it keeps falling. The single begin shows that the
    // refusal lasts for the whole overlap, and separate is logged once they part.
    EXPECT_LT(d.ball->getPosition().y, -10.0f);
    EXPECT_EQ(log, (Log{"any begin", "any separate"}));
}

TEST_F(PhysicsContactTest, TheLastListenerToAnswerDecides)
{
    Drop d = drop();
    reportContacts(d);
    logging(EventListenerPhysicsContact::create(), &log, "first", false);
    // No begin callback of its own: it answers "collide".
    auto* second = EventListenerPhysicsContact::create();
    // An empty callback is enough to make the listener available; one with no callback at all
    // fails checkAvailable().
    second->onContactSeparate = [](PhysicsContact&) {};
    director->getEventDispatcher()->addEventListenerWithFixedPriority(second, 2);
    run(120);
    EXPECT_NEAR(d.ball->getPosition().y, 1.0f, 0.15f);
    EXPECT_EQ(log, Log{"first begin"});
}

TEST_F(PhysicsContactTest, VariantsPickTheirPairs)
{
    Drop d = drop();
    reportContacts(d);
    // Only the floor is given group 5, yet the group listener is expected to hear the contact, so
    // one matching shape of the pair is enough.
    d.floor->setGroup(5);
    PhysicsBody* stranger = PhysicsBody::create();
    PhysicsShape* floorShape = d.floor->getFirstShape();
    PhysicsShape* ballShape = d.ball->getFirstShape();

    logging(EventListenerPhysicsContactWithBodies::create(d.floor, d.ball), &log, "bodies", true);
    logging(EventListenerPhysicsContactWithBodies::create(d.ball, stranger), &log, "stranger", true);
    logging(EventListenerPhysicsContactWithShapes::create(floorShape, ballShape), &log, "shapes", true);
    logging(EventListenerPhysicsContactWithGroup::create(5), &log, "group", true);
    logging(EventListenerPhysicsContactWithGroup::create(6), &log, "other group", true);
    // The original is never registered; only its clone is. A "clone begin" in the log therefore
    // shows that clone() carries the callback over.
    auto* original = EventListenerPhysicsContactWithGroup::create(5);
    original->onContactBegin = [this](PhysicsContact&) {
        log.push_back("clone begin");
        return true;
    };
    listen(original->clone());
    run(60);
    // Sorting takes the order in which listeners were called out of the comparison, leaving only
    // who was called and how often.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"bodies begin", "clone begin", "group begin", "shapes begin"}));
    EXPECT_TRUE(original->checkAvailable());
    EXPECT_FALSE(EventListenerPhysicsContact::create()->checkAvailable());
}

TEST_F(PhysicsContactTest, ListenersAskedAboutNoShapeAnswerNo)
{
    PhysicsBody* body = PhysicsBody::createCircle(1);
    PhysicsShape* shape = body->getFirstShape();
    shape->setGroup(2);
    // Both listeners match the shape paired with itself, so a false answer below can only come
    // from the null argument.
    EventListenerPhysicsContact* listeners[] = {
        EventListenerPhysicsContactWithBodies::create(body, body),
        EventListenerPhysicsContactWithGroup::create(2),
    };
    for (EventListenerPhysicsContact* listener : listeners) {
        EXPECT_TRUE(listener->hitTest(shape, shape));
        EXPECT_FALSE(listener->hitTest(nullptr, shape));
        EXPECT_FALSE(listener->hitTest(shape, nullptr));
    }
}

TEST_F(PhysicsContactTest, ContactDataFollowsTheStages)
{
    PhysicsBody* floor = PhysicsBody::createEdgeSegment(Vec2(-50, 0), Vec2(50, 0), PhysicsMaterial(1, 0, 1), 0);
    addNode(floor, Vec2::ZERO);
    // Half the height is 1, so from y = 2 the box falls one unit and lands flat, with its corners
    // at x = -2 and x = 2.
    PhysicsBody* box = PhysicsBody::createBox(Size(4, 2), PhysicsMaterial(1, 0, 1));
    addNode(box, Vec2(0, 2));
    floor->setContactTestBitmask(-1);
    box->setContactTestBitmask(-1);

    bool sawBegin = false;
    bool nullBeforeBegin = false;
    PhysicsContactData atBegin;
    PhysicsContactData atPreSolve;
    PhysicsContactData previousAtPreSolve;
    int preSolves = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& contact) {
        sawBegin = true;
        EXPECT_EQ(contact.getEventCode(), PhysicsContact::EventCode::BEGIN);
        EXPECT_EQ(contact.getWorld(), world);
        // Nothing precedes the first contact, so the earlier data is null here. By the first
        // pre-solve it holds what begin saw, which the count and point comparisons after the run
        // check.
        nullBeforeBegin = contact.getPreContactData() == nullptr;
        atBegin = *contact.getContactData();
        return true;
    };
    listener->onContactPreSolve = [&](PhysicsContact& contact, PhysicsContactPreSolve& solve) {
        // Pre-solve comes again on later steps while the box rests, so only the first call may
        // fill the copies; later ones would overwrite them.
        if (preSolves++ == 0) {
            previousAtPreSolve = *contact.getPreContactData();
            atPreSolve = *contact.getContactData();
            // The two frictions are multiplied: 1 * 1 = 1.
            EXPECT_FLOAT_EQ(solve.getFriction(), 1.0f);
            solve.setRestitution(0.25f);
            EXPECT_FLOAT_EQ(solve.getRestitution(), 0.25f);
        }
        return true;
    };
    listen(listener);
    run(120);

    ASSERT_TRUE(sawBegin);
    EXPECT_TRUE(nullBeforeBegin);
    EXPECT_GT(preSolves, 0);
    // A flat box on the floor touches at its two bottom corners.
    ASSERT_EQ(atBegin.count, 2);
    // With a count of 2, only points[0] and points[1] are in use, and the entries after them must
    // stay zero.
    EXPECT_EQ(atBegin.points[2], Vec2::ZERO);
    EXPECT_EQ(atBegin.points[3], Vec2::ZERO);
    // The sign of the normal depends on which shape comes first in the pair, so only its size is
    // compared.
    EXPECT_NEAR(std::fabs(atBegin.normal.y), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(atBegin.points[0].x), 2.0f, 1e-3f);
    EXPECT_EQ(previousAtPreSolve.count, atBegin.count);
    EXPECT_EQ(previousAtPreSolve.points[0], atBegin.points[0]);
    EXPECT_EQ(atPreSolve.count, 2);
    EXPECT_NEAR(box->getPosition().y, 1.0f, 0.15f);
}

TEST_F(PhysicsContactTest, APreSolveFalseSkipsTheResponseForThatStep)
{
    Drop d = drop();
    reportContacts(d);
    auto* listener = EventListenerPhysicsContact::create();
    // Without a begin callback the pair is accepted at first. The false answer holds for one step
    // only, so it has to be given on each step for the ball to sink through.
    listener->onContactPreSolve = [](PhysicsContact&, PhysicsContactPreSolve&) { return false; };
    listen(listener);
    run(120);
    EXPECT_LT(d.ball->getPosition().y, -10.0f);
}

} // namespace
} // namespace fw::test
