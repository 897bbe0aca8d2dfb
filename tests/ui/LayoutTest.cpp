// The layout container's own state: its defaults, the layout parameters it
// gives its children, when a layout pass runs, the children's entrance slide,
// the background colour layers and image, cloning and creation by name.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "2d/DrawNode.h"
#include "2d/menus/LayerColor.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"

namespace fw::test {
namespace {

using ui::Layout;
using ui::LayoutManager;
using ui::LayoutParameter;
using ui::LayoutProtocol;
using ui::Widget;

// Puts the elements in a row 10 points apart and counts its passes.
class RowManager : public LayoutManager {
public:
    // The counter is borrowed, not owned, and has to outlive the manager.
    explicit RowManager(int* passes) : _passes(passes) {}
    void doLayout(LayoutProtocol* layout) override
    {
        // Counted before the loop, so a pass over a layout without elements counts as well.
        ++*_passes;
        float x = 0.0f;
        for (Node* element : layout->getLayoutElements()) {
            // The height goes into y to show which content size the pass saw: in a layout of 40 x
            // 7 the second element lands at (10, 7).
            element->setPosition(x, layout->getLayoutContentSize().height);
            x += 10.0f;
        }
    }

private:
    int* _passes;
};

// A layout whose every pass is counted by the row manager it hands out, and
// whose stencil shape can be looked at.
class ProbeLayout : public Layout {
public:
    static ProbeLayout* create()
    {
        auto* layout = new (std::nothrow) ProbeLayout();
        layout->init();
        layout->autorelease();
        return layout;
    }
    // Returning the counting manager whatever the layout type means that passes are counted even
    // for ABSOLUTE. It is autoreleased, so a caller that wants it beyond the current pool has to
    // retain it. It points into this object and must not run after the layout is gone.
    LayoutManager* createLayoutManager() override
    {
        auto* manager = new RowManager(&passes);
        manager->autorelease();
        return manager;
    }
    DrawNode* stencil() const { return _clippingStencil; }

    // Public so that a test can set it back to zero after its preparations and count only what
    // follows.
    int passes = 0;
};

class LayoutTest : public UiSceneTest {
protected:
    // The protected children of a kind, in list order.
    template <class T>
    static std::vector<T*> protectedOf(Layout* layout)
    {
        std::vector<T*> found;
        for (Node* child : layout->getProtectedChildren()) {
            // The cast also accepts subclasses. Asking for LayerColor therefore returns gradients
            // too, which the tests use to check that no colour layer of either kind is left.
            if (auto* t = dynamic_cast<T*>(child)) {
                found.push_back(t);
            }
        }
        return found;
    }
    static std::vector<LayerColor*> solidLayers(Layout* layout)
    {
        std::vector<LayerColor*> found;
        for (LayerColor* layer : protectedOf<LayerColor>(layout)) {
            // A gradient is a LayerColor as well, so it has to be filtered out to leave the plain
            // colour layers.
            if (!dynamic_cast<LayerGradient*>(layer)) {
                found.push_back(layer);
            }
        }
        return found;
    }
};

// The later tests lean on these defaults: the clone test picks values that differ from them, and
// the tests that place children by hand rely on ABSOLUTE. Clipping is off although a clipping type
// is already chosen, as the two are separate settings.
TEST_F(LayoutTest, ANewLayoutIsAnEmptyUnclippedContainerAtTheOrigin)
{
    Layout* layout = Layout::create();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getContentSize(), Size::ZERO);
    EXPECT_EQ(layout->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingType(), Layout::ClippingType::STENCIL);
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 255);
    EXPECT_EQ(layout->getBackGroundColor(), Color3B::WHITE);
    EXPECT_EQ(layout->getBackGroundStartColor(), Color3B::WHITE);
    EXPECT_EQ(layout->getBackGroundEndColor(), Color3B::WHITE);
    EXPECT_EQ(layout->getBackGroundColorVector(), Vec2(0, -1));
    EXPECT_EQ(layout->getBackGroundImageColor(), Color3B::WHITE);
    EXPECT_EQ(layout->getBackGroundImageOpacity(), 255);
    EXPECT_FALSE(layout->isBackGroundImageScale9Enabled());
    EXPECT_TRUE(layout->isPassFocusToChild());
    EXPECT_FALSE(layout->isLoopFocus());
    EXPECT_EQ(layout->getChildrenActionType(), 0);
    EXPECT_TRUE(layout->getProtectedChildren().empty()) << "no background until asked for";
    EXPECT_EQ(layout->getRenderFile().file, "");
}

TEST_F(LayoutTest, WidgetsGetTheLayoutParameterTheTypeNeeds)
{
    struct Case {
        Layout::Type type;
        LayoutParameter::Type expected;
    } cases[] = {
        {Layout::Type::ABSOLUTE, LayoutParameter::Type::NONE},
        {Layout::Type::VERTICAL, LayoutParameter::Type::LINEAR},
        {Layout::Type::HORIZONTAL, LayoutParameter::Type::LINEAR},
        {Layout::Type::RELATIVE, LayoutParameter::Type::RELATIVE},
    };
    // A widget without a parameter counts as NONE, so the ABSOLUTE case holds whether the widget
    // has no parameter or a plain one.
    auto kindOf = [](Widget* w) {
        return w->getLayoutParameter() ? w->getLayoutParameter()->getLayoutType() : LayoutParameter::Type::NONE;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Layout* layout = Layout::create();
        Widget* before = Widget::create();
        layout->addChild(before);
        // Set between the two additions to cover both ways a widget gets its parameter: the type
        // change has to go over the children already there, and addChild has to look after later
        // ones.
        layout->setLayoutType(c.type);
        Widget* after = Widget::create();
        // The overload with order and name is used here and the plain one above, so both are shown
        // to hand out the parameter.
        layout->addChild(after, 3, "after");
        EXPECT_EQ(kindOf(before), c.expected) << "given when the type is set";
        EXPECT_EQ(kindOf(after), c.expected) << "given when added";
    }

    // A parameter of the right kind stays; one of another kind stays beside
    // the new current one.
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    Widget* widget = Widget::create();
    ui::LinearLayoutParameter* own = ui::LinearLayoutParameter::create();
    own->setMargin(ui::Margin(1, 2, 3, 4));
    widget->setLayoutParameter(own);
    layout->addChild(widget);
    // The pointers are compared, not the values: a parameter that already fits must be the same
    // object afterwards, or the margin the caller set on it could be lost.
    EXPECT_EQ(widget->getLayoutParameter(), own);
    layout->setLayoutType(Layout::Type::RELATIVE);
    // The linear parameter no longer fits, so the current one must now be of the relative kind.
    EXPECT_EQ(kindOf(widget), LayoutParameter::Type::RELATIVE);
}

TEST_F(LayoutTest, APassRunsOnlyWhenSomethingAskedForIt)
{
    // The table fixes what marks a layout for a pass. Setting the same type again does, while
    // setting the same size does not. The forced case expects 1 because forceDoLayout runs the
    // pass itself and clears the mark, so the doLayout after it adds none.
    struct Case {
        const char* what;
        std::function<void(ProbeLayout*, Scene*)> change;
        int passes;
    } cases[] = {
        {"nothing", [](ProbeLayout*, Scene*) {}, 0},
        {"a child added", [](ProbeLayout* l, Scene*) { l->addChild(Node::create()); }, 1},
        {"a child removed", [](ProbeLayout* l, Scene*) { l->removeChild(l->getChildren().at(0)); }, 1},
        {"all children removed", [](ProbeLayout* l, Scene*) { l->removeAllChildren(); }, 1},
        {"the same type again", [](ProbeLayout* l, Scene*) { l->setLayoutType(Layout::Type::ABSOLUTE); }, 1},
        {"a request", [](ProbeLayout* l, Scene*) { l->requestDoLayout(); }, 1},
        {"a new size", [](ProbeLayout* l, Scene*) { l->setContentSize(Size(30, 20)); }, 1},
        {"the same size", [](ProbeLayout* l, Scene*) { l->setContentSize(Size(10, 10)); }, 0},
        {"entering the scene", [](ProbeLayout* l, Scene* s) { s->addChild(l); }, 1},
        {"a forced pass, then asked again", [](ProbeLayout* l, Scene*) { l->forceDoLayout(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeLayout* layout = ProbeLayout::create();
        // This is the size that the "same size" case sets again, so the two have to stay equal.
        // The child added next is the one that the removal cases take away.
        layout->setContentSize(Size(10, 10));
        layout->addChild(Node::create());
        // Uses up the mark that a new layout starts with. Without this pass, every case would
        // count 1, including those that expect 0.
        layout->doLayout();
        ASSERT_EQ(layout->passes, 1) << "a new layout is due a pass";
        layout->passes = 0;
        c.change(layout, scene);
        // Runs a pass only if the change left a mark, so the counter tells whether it did.
        layout->doLayout();
        EXPECT_EQ(layout->passes, c.passes);
        // Matters for the case that enters the scene: the layout must not stay there for the
        // following cases.
        layout->removeFromParent();
    }
}

TEST_F(LayoutTest, AForcedPassPlacesTheChildrenAtOnceAndAVisitRunsAPendingOne)
{
    ProbeLayout* layout = ProbeLayout::create();
    layout->setContentSize(Size(40, 7));
    Node* a = Node::create();
    Node* b = Node::create();
    layout->addChild(a);
    layout->addChild(b);
    // No frame has run and the layout is in no scene yet, so the positions can come only from this
    // call. The second child gets x = 10 from its place in the row and y = 7 from the layout's
    // height.
    layout->forceDoLayout();
    EXPECT_EQ(b->getPosition(), Vec2(10, 7));

    scene->addChild(layout);
    // Set to zero after the layout has entered the scene but before the first frame, so the count
    // takes in the one pass that entering asked for.
    layout->passes = 0;
    frames(3);
    EXPECT_EQ(layout->passes, 1) << "entering marked it; later frames find nothing to do";
    // Hidden before the request, so that no visible frame can run the pass that is asked for next.
    layout->setVisible(false);
    layout->requestDoLayout();
    frames();
    EXPECT_EQ(layout->passes, 1) << "an invisible layout runs no pass";
}

TEST_F(LayoutTest, ChildrenSlideInOnceOneAfterAnother)
{
    // The width belongs to the parent, not to the layout that slides its children: the layout
    // itself is given no size, and the distances are still 100.
    const float width = 100.0f;
    struct Case {
        int type;
        // Negative starts to the left, positive to the right. With type 2 the second child rests
        // at x = 5 and has k = 1, so it starts at 5 + 1 * 100 = 105.
        float k[3]; // whole parent widths each child starts away
    } cases[] = {
        {1, {-1, -1, -1}},
        {2, {-1, 1, -1}},
        {3, {1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Layout* parent = Layout::create();
        parent->setContentSize(Size(width, 50));
        Layout* layout = Layout::create();
        parent->addChild(layout);
        // The first child has to be a layout for the slide to play at all. The widget and the
        // plain node after it show that the other children may be of another kind.
        std::vector<Node*> children = {Layout::create(), Widget::create(), Node::create()};
        for (size_t i = 0; i < children.size(); ++i) {
            // Resting places 0, 5 and 10 differ, so a child sent to its neighbour's place would be
            // noticed. The shared y of 1 shows later that the slide moves along x alone.
            children[i]->setPosition(static_cast<float>(i) * 5, 1);
            layout->addChild(children[i]);
        }
        // Armed before the parent enters the scene; the pass that entering asks for then plays the
        // slide in the first frame.
        layout->setChildrenActionType(c.type);
        scene->addChild(parent);
        frames();
        EXPECT_EQ(layout->getChildrenActionType(), 0) << "played once";
        for (size_t i = 0; i < children.size(); ++i) {
            // After one frame the children stand at their starting places. For type 3 these are
            // 100, -95 and 110.
            EXPECT_FLOAT_EQ(children[i]->getPositionX(), static_cast<float>(i) * 5 + c.k[i] * width) << i;
        }
        // 0.3 s on: the first has arrived (0.25 s), the second is on its way
        // (0.1 s to 0.35 s), the third has not left yet (from 0.2 s).
        frames(18);
        EXPECT_FLOAT_EQ(children[0]->getPositionX(), 0.0f);
        // At 0.3 s the second child is 0.2 s into its 0.25 s, so it must be neither at rest nor at
        // its start. The exact place is left open, because it depends on the easing.
        EXPECT_NE(children[1]->getPositionX(), 5.0f);
        EXPECT_NE(children[1]->getPositionX(), 5.0f + c.k[1] * width);
        // Brings the total to 30 frames, or 0.5 s. The last child leaves at 0.2 s and needs 0.25
        // s, so it has arrived by 0.45 s.
        frames(12);
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_FLOAT_EQ(children[i]->getPositionX(), static_cast<float>(i) * 5) << i;
            EXPECT_FLOAT_EQ(children[i]->getPositionY(), 1.0f) << i;
        }
        // A later pass does not play it again.
        layout->requestDoLayout();
        frames();
        // A second play would have put this child a parent width away again, at -90 or 110
        // depending on the type.
        EXPECT_FLOAT_EQ(children[2]->getPositionX(), 10.0f);
        parent->removeFromParent();
    }
}

TEST_F(LayoutTest, TheSlideWaitsForALayoutFirstChildAndALayoutParent)
{
    struct Case {
        const char* what;
        bool layoutParent;
        bool layoutFirstChild;
    } cases[] = {
        {"first child not a layout", true, false},
        {"parent not a layout", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = c.layoutParent ? static_cast<Node*>(Layout::create()) : Node::create();
        // A size is given in both cases, so a slide that started by mistake would move the child
        // by 100 and show in its position.
        parent->setContentSize(Size(100, 50));
        Layout* layout = Layout::create();
        parent->addChild(layout);
        // Each case breaks exactly one of the two conditions: here a plain widget stands in first
        // place under a layout parent, or a layout does under a plain node.
        Node* first = c.layoutFirstChild ? static_cast<Node*>(Layout::create()) : Widget::create();
        layout->addChild(first);
        layout->setChildrenActionType(2);
        scene->addChild(parent);
        frames(2);
        // The type doubles as the armed flag: it goes back to 0 when the slide plays, so a
        // remaining 2 means that it is still waiting.
        EXPECT_EQ(layout->getChildrenActionType(), 2) << "still armed";
        EXPECT_EQ(first->getPosition(), Vec2::ZERO);
        parent->removeFromParent();
    }

    // Armed with no child at all; the slide comes with the first pass that
    // has what it needs.
    Layout* parent = Layout::create();
    parent->setContentSize(Size(100, 50));
    Layout* layout = Layout::create();
    parent->addChild(layout);
    // Nothing can slide yet. The pass in the next frame finds no first child and must leave the
    // type at 1 instead of using it up.
    layout->setChildrenActionType(1);
    scene->addChild(parent);
    frames();
    EXPECT_EQ(layout->getChildrenActionType(), 1);
    Layout* first = Layout::create();
    // Adding the child also asks for a new pass, which is why no extra request is needed before
    // the next frame.
    layout->addChild(first);
    frames();
    EXPECT_EQ(layout->getChildrenActionType(), 0);
    // One parent width to the left of its resting place: 0 - 100.
    EXPECT_FLOAT_EQ(first->getPositionX(), -100.0f);
}

TEST_F(LayoutTest, OneColourLayerFollowsTheBackgroundType)
{
    Layout* layout = Layout::create();
    layout->setContentSize(Size(40, 30));
    layout->setBackGroundColor(Color3B(1, 2, 3));
    // The form with two colours sets the ends of the gradient and leaves the single colour alone,
    // as the solid layer below still shows (1, 2, 3). Everything is set before a layer exists, so
    // a new layer has to take over the stored values.
    layout->setBackGroundColor(Color3B(10, 20, 30), Color3B(40, 50, 60));
    layout->setBackGroundColorVector(Vec2(1, 0));
    layout->setBackGroundColorOpacity(90);

    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    ASSERT_EQ(solidLayers(layout).size(), 1u);
    LayerColor* solid = solidLayers(layout)[0];
    EXPECT_EQ(solid->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(solid->getOpacity(), 90);
    EXPECT_EQ(solid->getContentSize(), Size(40, 30));
    // One below the background image, which sits at -1, so the image is drawn over the colour.
    EXPECT_EQ(solid->getLocalZOrder(), -2);

    // Changing the type replaces the layer rather than hiding it, so the solid layer's pointer
    // must not be used from here on.
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_TRUE(solidLayers(layout).empty());
    ASSERT_EQ(protectedOf<LayerGradient>(layout).size(), 1u);
    LayerGradient* gradient = protectedOf<LayerGradient>(layout)[0];
    EXPECT_EQ(gradient->getStartColor(), Color3B(10, 20, 30));
    EXPECT_EQ(gradient->getEndColor(), Color3B(40, 50, 60));
    EXPECT_EQ(gradient->getVector(), Vec2(1, 0));
    EXPECT_EQ(gradient->getOpacity(), 90);
    EXPECT_EQ(gradient->getLocalZOrder(), -2);
    EXPECT_EQ(gradient->getTag(), -1);

    // Settings reach the existing layer; the size follows the layout's.
    layout->setBackGroundColor(Color3B(7, 7, 7), Color3B(8, 8, 8));
    layout->setBackGroundColorOpacity(20);
    layout->setContentSize(Size(50, 10));
    // Read through the pointer fetched earlier, so the values must have reached that same gradient
    // and not a new one.
    EXPECT_EQ(gradient->getStartColor(), Color3B(7, 7, 7));
    EXPECT_EQ(gradient->getOpacity(), 20);
    EXPECT_EQ(gradient->getContentSize(), Size(50, 10));

    // An unknown type makes no layer; leaving it takes nothing away.
    layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(9));
    // LayerColor covers the gradient too, so this one check shows that the old layer went although
    // no new one came.
    EXPECT_TRUE(protectedOf<LayerColor>(layout).empty());
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(protectedOf<LayerColor>(layout).size(), 1u);
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(protectedOf<LayerColor>(layout).empty());
}

TEST_F(LayoutTest, TheBackgroundImageIsCentredAndSizedByItsSlicing)
{
    ScratchFolder folder;
    const std::string picture = folder.png("bg.png", 20, 10, Color4B(255, 0, 0, 255));
    Layout* layout = Layout::create();
    layout->setContentSize(Size(100, 50));
    // Tint and opacity are set while there is no image; the layout has to remember them and apply
    // them once the image is loaded.
    layout->setBackGroundImageColor(Color3B(1, 2, 3));
    layout->setBackGroundImageOpacity(70);
    layout->setBackGroundImage(picture);
    auto images = protectedOf<ui::Scale9Sprite>(layout);
    ASSERT_EQ(images.size(), 1u);
    ui::Scale9Sprite* image = images[0];
    EXPECT_EQ(image->getLocalZOrder(), -1);
    // The middle of the 100 x 50 layout.
    EXPECT_EQ(image->getPosition(), Vec2(50, 25));
    EXPECT_EQ(image->getPreferredSize(), Size(20, 10)) << "its own size while not sliced";
    EXPECT_EQ(image->getRenderingType(), ui::Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(image->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(image->getOpacity(), 70);
    // This reports the size of the picture, whatever size the node is drawn at.
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(20, 10));
    EXPECT_EQ(layout->getRenderFile().file, picture);
    EXPECT_EQ(layout->getRenderFile().type, ui::TextureSource::LOCAL_FILE);

    // Given while slicing is still off, so it has to be stored for later. In the 20 x 10 picture
    // this centre leaves a border of 2 on every side: 20 - 2 - 16 = 2 and 10 - 2 - 6 = 2.
    layout->setBackGroundImageCapInsets(Rect(2, 2, 16, 6));
    layout->setBackGroundImageScale9Enabled(true);
    EXPECT_EQ(image->getRenderingType(), ui::Scale9Sprite::RenderingType::SLICE);
    // Once sliced, the image fills the layout instead of keeping its own size, and from then on it
    // follows the layout's size.
    EXPECT_EQ(image->getPreferredSize(), Size(100, 50));
    EXPECT_FLOAT_EQ(image->getInsetLeft(), 2);
    layout->setContentSize(Size(80, 40));
    EXPECT_EQ(image->getPosition(), Vec2(40, 20));
    EXPECT_EQ(image->getPreferredSize(), Size(80, 40));

    // An empty name changes nothing; an unknown source loads nothing but is
    // remembered.
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getRenderFile().file, picture);
    layout->setBackGroundImage("frame", static_cast<ui::TextureSource>(7));
    EXPECT_EQ(layout->getRenderFile().file, "frame");
    EXPECT_EQ(static_cast<int>(layout->getRenderFile().type), 7);

    // Takes away the node and clears the file name and texture size. The pointer held in image is
    // not to be used after this.
    layout->removeBackGroundImage();
    EXPECT_TRUE(protectedOf<ui::Scale9Sprite>(layout).empty());
    EXPECT_EQ(layout->getRenderFile().file, "");
    EXPECT_EQ(static_cast<int>(layout->getRenderFile().type), 7) << "the type stays";
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size::ZERO);
}

TEST_F(LayoutTest, SlicingTurnedOnBeforeAnImageMakesTheNodeThatLaterLoadsIt)
{
    ScratchFolder folder;
    const std::string picture = folder.png("bg.png", 20, 10, Color4B(0, 0, 255, 255));
    Layout* layout = Layout::create();
    layout->setContentSize(Size(60, 30));
    // The slicing setting needs a node to live on, so one is made at once, already centred,
    // although there is no picture for it.
    layout->setBackGroundImageScale9Enabled(true);
    auto images = protectedOf<ui::Scale9Sprite>(layout);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->getPosition(), Vec2(30, 15));
    EXPECT_EQ(images[0]->getTexture()->getPixelsWide(), 2) << "an empty picture";

    layout->setBackGroundImage(picture);
    // The vectors hold pointers, so being equal means that the same node took the picture. A
    // second node would make the list longer.
    EXPECT_EQ(protectedOf<ui::Scale9Sprite>(layout), images) << "the same node";
    EXPECT_EQ(images[0]->getTexture()->getPixelsWide(), 20);
    // Slicing was already on, so the newly loaded picture is stretched to the layout at once and
    // not shown at its own 20 x 10.
    EXPECT_EQ(images[0]->getPreferredSize(), Size(60, 30));
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(20, 10));
}

TEST_F(LayoutTest, ACloneHasTheLayoutSettingsButNotTheImageTintOrThePendingSlide)
{
    ScratchFolder folder;
    const std::string picture = folder.png("bg.png", 20, 10, Color4B(0, 255, 0, 255));
    Layout* model = Layout::create();
    model->setContentSize(Size(50, 40));
    model->setBackGroundImageScale9Enabled(true);
    model->setBackGroundImage(picture);
    model->setBackGroundImageCapInsets(Rect(1, 2, 3, 4));
    // The tint here and the slide type below are set so that the white and the 0 expected of the
    // copy prove that they are left out.
    model->setBackGroundImageColor(Color3B(9, 9, 9));
    model->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    model->setBackGroundColor(Color3B(1, 1, 1));
    // The single colour and the two gradient ends all differ, so a copy that mixed them up would
    // fail.
    model->setBackGroundColor(Color3B(2, 2, 2), Color3B(3, 3, 3));
    model->setBackGroundColorOpacity(44);
    model->setBackGroundColorVector(Vec2(1, 1));
    model->setLayoutType(Layout::Type::HORIZONTAL);
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setClippingEnabled(true);
    model->setLoopFocus(true);
    // Passing focus is on by default and looping is off, so both are turned round; a copy that
    // kept its defaults would be caught.
    model->setPassFocusToChild(false);
    model->setChildrenActionType(3);
    model->addChild(Widget::create());

    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_EQ(copy->getRenderFile().file, picture);
    EXPECT_EQ(copy->getBackGroundImageCapInsets(), Rect(1, 2, 3, 4));
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(1, 1, 1));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(2, 2, 2));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(3, 3, 3));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 44);
    EXPECT_EQ(copy->getBackGroundColorVector(), Vec2(1, 1));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
    EXPECT_EQ(copy->getBackGroundImageColor(), Color3B::WHITE);
    EXPECT_EQ(copy->getChildrenActionType(), 0);
    ASSERT_EQ(copy->getChildren().size(), 1);
    // The children are copied as new objects; the model keeps its own child.
    EXPECT_NE(copy->getChildren().at(0), model->getChildren().at(0));
    // Exactly one gradient: the copy makes its layer when it takes over the colour type, and the
    // model's must not be added on top.
    EXPECT_EQ(protectedOf<LayerGradient>(copy).size(), 1u);
}

TEST_F(LayoutTest, EditorFilesCreateLayoutsByName)
{
    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    // The factory returns the common base class, so the cast proves that the name leads to a
    // layout.
    auto* layout = dynamic_cast<Layout*>(made);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getContentSize(), Size::ZERO);
}

} // namespace
} // namespace fw::test
