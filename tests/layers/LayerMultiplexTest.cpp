// A multiplex layer shows one of its layers at a time; switching cleans up
// the one shown, and indices it cannot show are refused.
#include "2d/menus/LayerMultiplex.h"
#include "2d/actions/ActionTransform.h"
#include "LayersTestSupport.h"

namespace fw::test {
namespace {

class LayerMultiplexTest : public DirectorTest {
protected:
    // Each layer gets a reference of the test's own, so its parent, actions and reference count
    // can still be read after a multiplex has let go of it. TearDown gives these references back.
    void SetUp() override
    {
        DirectorTest::SetUp();
        for (Layer*& layer : layers) {
            layer = Layer::create();
            layer->retain();
        }
    }
    void TearDown() override
    {
        for (Layer* layer : layers) {
            layer->release();
        }
        DirectorTest::TearDown();
    }
    LayerMultiplex* multiplexOfAll() { return LayerMultiplex::create(Vector<Layer*>{layers[0], layers[1], layers[2]}); }
    // Null unless there is exactly one child, so a match also proves that the layer shown before
    // was taken out.
    static Node* shown(LayerMultiplex* m) { return m->getChildrenCount() == 1 ? m->getChildren().at(0) : nullptr; }

    Layer* layers[3] = {};
};

TEST_F(LayerMultiplexTest, ShowsTheFirstLayerAndSwitchesBetweenThem)
{
    LayerMultiplex* m = multiplexOfAll();
    m->setTag(5);
    EXPECT_EQ(shown(m), layers[0]);
    EXPECT_EQ(m->getDescription(), "<LayerMultiplex | Tag = 5, Layers = 3");

    // Gives the first layer a running action, so that the cleanup on switching has something to
    // remove.
    layers[0]->runAction(MoveBy::create(1.0f, Vec2(1.0f, 0.0f)));
    m->switchTo(2);
    EXPECT_EQ(shown(m), layers[2]);
    EXPECT_EQ(m->getEnabledLayer(), 2);
    EXPECT_EQ(layers[0]->getParent(), nullptr);
    EXPECT_EQ(layers[0]->getNumberOfRunningActions(), 0) << "the layer left was cleaned up";
    EXPECT_EQ(m->getLayerAt(0), layers[0]) << "and stays listed";
}

TEST_F(LayerMultiplexTest, SwitchToAndReleaseMeLetsGoOfTheLayerShown)
{
    LayerMultiplex* m = multiplexOfAll();
    // Taken while the layer is both listed and shown, so it counts one reference for each. Both
    // must go, which gives before - 2; the test's own reference remains.
    const unsigned int before = layers[0]->getReferenceCount();
    m->switchToAndReleaseMe(1);
    EXPECT_EQ(shown(m), layers[1]);
    EXPECT_EQ(layers[0]->getReferenceCount(), before - 2) << "neither shown nor listed";
    // The slot is emptied, not erased: the count stays 3 and the last layer is still at index 2.
    EXPECT_EQ(m->getLayerAt(0), nullptr);
    EXPECT_EQ(m->getLayerCount(), 3);
}

TEST_F(LayerMultiplexTest, IndicesThatCannotBeShownAreRefused)
{
    const struct {
        const char* name;
        bool release;
        int index;
    } cases[] = {
        {"below the list", false, -1},        {"past the list", false, 3},
        {"an emptied slot", false, 0},        {"releasing the layer about to be shown", true, 1},
        {"releasing past the list", true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* second = Layer::create();
        LayerMultiplex* m = LayerMultiplex::create(Vector<Layer*>{Layer::create(), second, Layer::create()});
        m->switchToAndReleaseMe(1); // empties slot 0, shows 1
        // Capturing starts after the switch that sets the case up, so the one line expected below
        // comes from the refused call. The list is now an empty slot, the second layer and the
        // third, with valid indices 0 to 2.
        LogCapture logs;
        if (c.release) {
            m->switchToAndReleaseMe(c.index);
        } else {
            m->switchTo(c.index);
        }
        EXPECT_EQ(shown(m), second) << "nothing changed";
        EXPECT_EQ(m->getEnabledLayer(), 1);
        EXPECT_EQ(m->getLayerAt(1), second);
        EXPECT_EQ(LogCapture::lines().size(), 1u);
    }
}

TEST_F(LayerMultiplexTest, AnEmptyListShowsNothingUntilALayerIsAddedAndChosen)
{
    LayerMultiplex* m = LayerMultiplex::create(Vector<Layer*>());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getChildrenCount(), 0);
    m->switchTo(0);
    EXPECT_EQ(m->getChildrenCount(), 0);

    // A null layer takes no slot. If it did, index 0 would be empty and the switch below could not
    // show layers[2].
    m->addLayer(nullptr);
    m->addLayer(layers[2]);
    EXPECT_EQ(m->getChildrenCount(), 0) << "adding does not show";
    m->switchTo(0);
    EXPECT_EQ(shown(m), layers[2]);
}

TEST_F(LayerMultiplexTest, DestructionCleansUpEveryListedLayer)
{
    const unsigned int before[2] = {layers[0]->getReferenceCount(), layers[1]->getReferenceCount()};
    // Created with new rather than create(), so release() destroys it at once instead of when the
    // pool lets go.
    auto* m = new LayerMultiplex();
    m->initWithArray(Vector<Layer*>{layers[0], layers[1]});
    // Index 0 is the layer shown at the start, so this action runs on a hidden one.
    layers[1]->runAction(MoveBy::create(1.0f, Vec2(1.0f, 0.0f)));
    m->release();
    EXPECT_EQ(layers[1]->getNumberOfRunningActions(), 0) << "a hidden layer is cleaned up too";
    EXPECT_EQ(layers[0]->getParent(), nullptr);
    EXPECT_EQ(layers[0]->getReferenceCount(), before[0]) << "let go of";
    EXPECT_EQ(layers[1]->getReferenceCount(), before[1]);
}

} // namespace
} // namespace fw::test
