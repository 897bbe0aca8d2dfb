// Radio buttons and their group: what a tap selects and who hears of it in
// which order, the group's own selection calls, removal, cloning, and a
// button that outlives its group.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/Sprite.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/widgets/RadioButton.h"

namespace fw::test {
namespace {

using ui::RadioButton;
using ui::RadioButtonGroup;
using ui::Widget;
using Code = EventTouch::EventCode;

// Buttons and their group write what their listeners hear into one shared log, and the tests
// compare it with the exact lines expected, so order and silence are checked as strictly as the
// selection itself. The fixture puts one group in the scene and makes buttons on request; a test
// has to add them to the group itself. Codes in the log are 0 for a button being selected and 1
// for unselected. Adding buttons can already change the selection, so some tests clear the log
// before the step they study.
class RadioButtonTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // The base setup may have skipped the test, and then no scene can be relied on.
        if (IsSkipped()) {
            return;
        }
        box = folder.png("box.png", 16, 16, Color4B(255, 0, 0, 255));
        cross = folder.png("cross.png", 8, 8, Color4B(0, 0, 255, 255));
        group = RadioButtonGroup::create();
        scene->addChild(group);
        group->addEventListener([this](RadioButton* button, int index, RadioButtonGroup::EventType type) {
            // A line reads "group", the button's name, its index and the event type, so "group B 1
            // 0" is button B at index 1 with type 0.
            log.push_back("group " + nameOf(button) + " " + std::to_string(index) + " " +
                          std::to_string(static_cast<int>(type)));
        });
        group->addGenericEventListener([this](Ref* sender, int code) {
            // A sender other than the fixture's own group is written as "?", which is how the
            // clone test tells the copy from its model.
            log.push_back(std::string(sender == group ? "group" : "?") + " event " + std::to_string(code));
        });
    }

    // A null widget gets "-", so an event without a button can still be logged.
    static std::string nameOf(Widget* widget) { return widget ? widget->getName() : "-"; }

    // A logged button named `name` at a column of the scene.
    RadioButton* button(const std::string& name, int column)
    {
        RadioButton* button = RadioButton::create(box, cross);
        button->setName(name);
        // Columns are 20 apart and the box picture is 16 wide, so a tap at one button's position
        // does not land on its neighbour.
        button->setPosition(10.0f + 20.0f * static_cast<float>(column), 32.0f);
        scene->addChild(button);
        // Both kinds of listener are attached, so each change a button reports leaves two lines,
        // the typed one first.
        button->addEventListener([this](RadioButton* sender, RadioButton::EventType type) {
            log.push_back(nameOf(sender) + " " + std::to_string(static_cast<int>(type)));
        });
        button->addGenericEventListener([this](Ref* sender, int code) {
            log.push_back(nameOf(static_cast<Widget*>(sender)) + " event " + std::to_string(code));
        });
        return button;
    }

    // The buttons are direct children of the scene, so their positions can be used as touch points
    // unchanged. Beginning and ending at the same spot makes the touch a tap.
    void tap(RadioButton* button)
    {
        Touch finger;
        touch(finger, Code::BEGAN, button->getPosition());
        touch(finger, Code::ENDED, button->getPosition());
    }

    ScratchFolder folder;
    std::string box, cross;
    RadioButtonGroup* group = nullptr;
    Log log;
};

TEST_F(RadioButtonTest, TheFirstButtonAddedIsSelectedSilentlyUnlessNoSelectionIsAllowed)
{
    RadioButton* a = button("A", 0);
    RadioButton* b = button("B", 1);
    group->addRadioButton(a);
    group->addRadioButton(b);
    // A null button is ignored, and the count below stays 2.
    group->addRadioButton(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(group->getSelectedButtonIndex(), 0);
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(group->getNumberOfRadioButtons(), 2);
    EXPECT_EQ(group->getRadioButtonByIndex(1), b);
    EXPECT_EQ(group->getRadioButtonByIndex(2), nullptr);
    EXPECT_EQ(group->getRadioButtonByIndex(-1), nullptr);
    EXPECT_EQ(group->getDescription(), "RadioButtonGroup");
    EXPECT_EQ(a->getDescription(), "RadioButton");

    RadioButtonGroup* open = RadioButtonGroup::create();
    // The flag has to be set before the first button is added, because that is when the group
    // would select it.
    open->setAllowedNoSelection(true);
    open->addRadioButton(button("C", 2));
    EXPECT_EQ(open->getSelectedButtonIndex(), -1);
    EXPECT_TRUE(log.empty());
}

// The tapped button reports first, then the one losing the selection, and the group last, when
// both states have settled.
TEST_F(RadioButtonTest, ATapMovesTheSelectionAndEveryoneHearsInOrder)
{
    RadioButton* a = button("A", 0);
    RadioButton* b = button("B", 1);
    group->addRadioButton(a);
    group->addRadioButton(b);

    tap(b);
    EXPECT_EQ(log, (Log{"B 0", "B event 0", "A 1", "A event 1", "group B 1 0", "group event 0"}));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(group->getSelectedButtonIndex(), 1);

    log.clear();
    tap(b);
    EXPECT_TRUE(log.empty()) << "a tap never unselects";
    EXPECT_TRUE(b->isSelected());
}

// Without a group nothing else is unselected and no group line appears; the button simply selects
// itself.
TEST_F(RadioButtonTest, AButtonInNoGroupReportsOnlyToItself)
{
    RadioButton* lone = button("L", 0);
    tap(lone);
    EXPECT_EQ(log, (Log{"L 0", "L event 0"}));
    EXPECT_TRUE(lone->isSelected());
}

// The cases run in order on the same group, each starting from the selection the one before left.
// Unlike a tap, a call on the group gives the newly selected button no event of its own: moving
// from A to B logs A's loss and the group's report, but no "B 0". A stranger or a refused null
// leaves B selected and reports B again, while an index out of range does nothing at all.
TEST_F(RadioButtonTest, SettingTheSelectionReportsToTheGroupEvenWhenUnchanged)
{
    RadioButton* a = button("A", 0);
    RadioButton* b = button("B", 1);
    RadioButton* stranger = button("S", 2);
    group->addRadioButton(a);
    group->addRadioButton(b);
    struct Case {
        const char* what;
        std::function<void()> call;
        Log expected;
        int selected;
    } cases[] = {
        {"the selected one again", [&] { group->setSelectedButton(a); }, {"group A 0 0", "group event 0"}, 0},
        {"another by index",
         [&] { group->setSelectedButton(1); },
         {"A 1", "A event 1", "group B 1 0", "group event 0"},
         1},
        {"a stranger", [&] { group->setSelectedButton(stranger); }, {"group B 1 0", "group event 0"}, 1},
        {"none while a selection is needed",
         [&] { group->setSelectedButton(nullptr); },
         {"group B 1 0", "group event 0"},
         1},
        {"an index out of range", [&] { group->setSelectedButton(5); }, {}, 1},
        {"without the event", [&] { group->setSelectedButtonWithoutEvent(0); }, {"B 1", "B event 1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.call();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(group->getSelectedButtonIndex(), c.selected);
        EXPECT_EQ(a->isSelected(), c.selected == 0);
        EXPECT_EQ(b->isSelected(), c.selected == 1);
    }
    EXPECT_FALSE(stranger->isSelected());
}

// With the flag on, null clears the selection and the index becomes -1. Turning the flag off with
// nothing selected makes the group choose its first button and report it, though the button itself
// stays quiet.
TEST_F(RadioButtonTest, AnEmptySelectionComesAndGoesWithTheFlag)
{
    RadioButton* a = button("A", 0);
    group->setAllowedNoSelection(true);
    group->addRadioButton(a);
    group->addRadioButton(button("B", 1));
    // With an empty selection allowed, adding A did not select it, so the test has to do so before
    // it can clear it.
    group->setSelectedButtonWithoutEvent(a);
    log.clear();

    group->setSelectedButtonWithoutEvent(nullptr);
    EXPECT_EQ(log, (Log{"A 1", "A event 1"}));
    EXPECT_EQ(group->getSelectedButtonIndex(), -1);
    EXPECT_FALSE(a->isSelected());

    log.clear();
    group->setAllowedNoSelection(false);
    EXPECT_EQ(log, (Log{"group A 0 0", "group event 0"}));
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(group->isAllowedNoSelection());
}

TEST_F(RadioButtonTest, RemovingHandsTheSelectionOnSilently)
{
    RadioButton* a = button("A", 0);
    RadioButton* b = button("B", 1);
    RadioButton* c = button("C", 2);
    for (RadioButton* each : {a, b, c}) {
        group->addRadioButton(each);
    }
    // Neither null nor a button that was never added changes the group.
    group->removeRadioButton(nullptr);
    group->removeRadioButton(button("S", 3));
    EXPECT_EQ(group->getNumberOfRadioButtons(), 3);

    // Each removed button reports being unselected, which it could do only if it was selected at
    // that moment. So the selection passed from A to B to C as the earlier ones went, with no
    // group line and no "selected" line for the heirs.
    group->removeAllRadioButtons();
    EXPECT_EQ(log, (Log{"A 1", "A event 1", "B 1", "B event 1", "C 1", "C event 1"}));
    EXPECT_EQ(group->getNumberOfRadioButtons(), 0);
    EXPECT_EQ(group->getSelectedButtonIndex(), -1);
    for (RadioButton* each : {a, b, c}) {
        EXPECT_EQ(each->getGroup(), nullptr);
        EXPECT_FALSE(each->isSelected());
    }
}

TEST_F(RadioButtonTest, AButtonThatOutlivesItsGroupNoLongerReachesIt)
{
    RadioButton* a = button("A", 0);
    RadioButton* b = button("B", 1);
    group->addRadioButton(a);
    group->addRadioButton(b);
    // The scene's hold was the last lasting one, so after the pool is drained `group` points to
    // nothing usable and the test no longer touches it.
    group->removeFromParent();
    drainPool(); // the group is gone; the scene still holds the buttons
    EXPECT_EQ(b->getGroup(), nullptr);
    log.clear();
    tap(b);
    // A was selected by the group earlier, but with the group gone the tap on B no longer
    // unselects it, so A logs nothing.
    EXPECT_EQ(log, (Log{"B 0", "B event 0"}));
}

// A cloned button points to its model's group without joining it, so the count stays 2. A cloned
// group lists the very same buttons as its model and starts with the same selected index.
TEST_F(RadioButtonTest, ClonesReferToTheModelsGroupAndButtons)
{
    RadioButton* a = button("A", 0);
    RadioButton* b = button("B", 1);
    group->addRadioButton(a);
    group->addRadioButton(b);
    group->setSelectedButtonWithoutEvent(b);

    auto* buttonClone = dynamic_cast<RadioButton*>(a->clone());
    ASSERT_NE(buttonClone, nullptr);
    EXPECT_EQ(buttonClone->getGroup(), group);
    EXPECT_EQ(group->getNumberOfRadioButtons(), 2) << "the clone is not one of the group's buttons";

    auto* groupClone = dynamic_cast<RadioButtonGroup*>(group->clone());
    ASSERT_NE(groupClone, nullptr);
    EXPECT_EQ(groupClone->getNumberOfRadioButtons(), 2);
    EXPECT_EQ(groupClone->getSelectedButtonIndex(), 1);
    log.clear();
    // B is already selected, so only group lines appear. The copied listeners still write to this
    // fixture's log, and the "?" shows that the clone sent the event.
    groupClone->setSelectedButton(b);
    EXPECT_EQ(log, (Log{"group B 1 0", "? event 0"})) << "the listeners are copied";

    auto* made = dynamic_cast<RadioButton*>(ObjectFactory::getInstance()->createObject("RadioButton"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "RadioButton");
}

} // namespace
} // namespace fw::test
