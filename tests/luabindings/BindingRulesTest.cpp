// The behaviours of generated bindings that a count sweep cannot see, on the
// probe classes: overload order, defaults, results, callbacks, record
// pointers, narrowing, ".c_instance" tables, the life of objects made by
// "new", and refusing a dead or foreign object.
#include "BindingProbes.h"
#include "BindingTestSupport.h"
#include "base/AutoreleasePool.h"

namespace fw::test {
namespace {

class BindingRulesTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        _probe = new Probe();
        _child = new Probe();
        stack()->pushObject(_probe, "probe.Probe");
        lua_setglobal(L(), "p");
        stack()->pushObject(_child, "probe.Probe");
        lua_setglobal(L(), "c");
    }

    void TearDown() override
    {
        // The state goes first, so the probes' deaths find no user data.
        BindingTest::TearDown();
        _probe->release();
        _child->release();
    }

    Probe* _probe = nullptr;
    Probe* _child = nullptr;
};

TEST_F(BindingRulesTest, OverloadsAreTriedInListOrder)
{
    // A numeric string passes the number test first: the tag form wins.
    EXPECT_TRUE(boolean("return p:add(c, 3, '7') == p"));
    EXPECT_EQ(_probe->lastChild, _child);
    EXPECT_EQ(_probe->lastZ, 3);
    EXPECT_EQ(_probe->lastTag, 7);

    EXPECT_EQ(errorOf("p:add(c, 0, 'seven')"), "");
    EXPECT_EQ(_probe->lastName, "seven");
    EXPECT_EQ(_probe->lastTag, -1);
}

TEST_F(BindingRulesTest, AFailedOverloadNamesTheLastFormsCountNeverInvalidArguments)
{
    // One argument matches the count of (Vec2) but is no table; two strings
    // match the count of (float, float) but are no numbers.
    EXPECT_TRUE(endsWith(errorOf("p:setPosition(10)"), wrongCountText("probe.Probe:setPosition", 1, 1, " \n")));
    EXPECT_TRUE(endsWith(errorOf("p:setPosition('a', 'b')"), wrongCountText("probe.Probe:setPosition", 2, 1, " \n")));
    EXPECT_EQ(errorOf("p:setPosition(1, 2)"), "");
    EXPECT_EQ(_probe->position, Vec2(1, 2));
    EXPECT_EQ(errorOf("p:setPosition({x = 3, y = 4})"), "");
    EXPECT_EQ(_probe->position, Vec2(3, 4));
}

TEST_F(BindingRulesTest, DefaultsBranchPerCountAndRaiseInvalidArguments)
{
    EXPECT_EQ(number("return p:sum(1)"), 111);
    EXPECT_EQ(number("return p:sum(1, 2)"), 103);
    EXPECT_EQ(number("return p:sum(1, 2, 3)"), 6);
    EXPECT_TRUE(endsWith(errorOf("p:sum()"), wrongCountText("probe.Probe:sum", 0, 1, " \n")));
    EXPECT_TRUE(endsWith(errorOf("p:sum(1, 'x')"), "invalid arguments in function 'lua_probe_Probe_sum'"));
}

TEST_F(BindingRulesTest, MethodsWithoutResultReturnWhatIsAtIndexOne)
{
    EXPECT_TRUE(boolean("return p:setLabel('x') == p"));
    const int before = Probe::resets;
    EXPECT_TRUE(boolean("return probe.Probe:clear() == probe.Probe"));
    EXPECT_EQ(Probe::resets, before + 1);
}

TEST_F(BindingRulesTest, AResultWithoutPushLeavesTheLastArgument)
{
    EXPECT_EQ(text("return p:find('self')"), "self");
    EXPECT_EQ(text("return p:find('nobody')"), "nobody");
}

TEST_F(BindingRulesTest, ResultsArePushedByTheirWord)
{
    EXPECT_EQ(number("return probe.Probe:count()"), 42);
    EXPECT_EQ(number("return probe.Probe:pick(3)"), 6);
    EXPECT_EQ(number("return probe.Probe:pick()"), -1);
    EXPECT_TRUE(isNil("return p:missingText()"));
    EXPECT_TRUE(isNil("return p:getChild()"));
    EXPECT_TRUE(boolean("p:setChild(c); return rawequal(p:getChild(), c)"));
    EXPECT_TRUE(boolean("p:setChild(nil); return p:getChild() == nil"));
    EXPECT_EQ(_probe->child, nullptr);
}

TEST_F(BindingRulesTest, AFunctionParameterIsNeverReadNorCalled)
{
    _probe->callback = [] {};
    EXPECT_EQ(errorOf("p:setCallback(function() error('called') end)"), "");
    EXPECT_EQ(errorOf("p:setCallback(42)"), "");
    EXPECT_EQ(_probe->callbackSets, 2);
    EXPECT_FALSE(_probe->callback) << "an empty callback clears it";
}

TEST_F(BindingRulesTest, ARecordPointerAcceptsOnlyNil)
{
    EXPECT_EQ(errorOf("p:setMatrix(nil)"), "");
    EXPECT_FALSE(_probe->matrixGiven);
    EXPECT_TRUE(endsWith(errorOf("p:setMatrix({1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1})"),
                         "invalid arguments in function 'lua_probe_Probe_setMatrix'"));
    EXPECT_EQ(_probe->matrixSets, 1);
}

TEST_F(BindingRulesTest, AParameterWithoutConverterAlwaysFails)
{
    EXPECT_TRUE(endsWith(errorOf("p:keep(1, 2)"), "invalid arguments in function 'lua_probe_Probe_keep'"));
}

TEST_F(BindingRulesTest, ArgumentsMeetTheirNativeTypes)
{
    EXPECT_EQ(errorOf("p:setOpacity(300)"), "");
    EXPECT_EQ(_probe->opacity, 44) << "the low 8 bits";
    EXPECT_EQ(errorOf("p:setLabel(12)"), "");
    EXPECT_EQ(_probe->label, "12");
    EXPECT_EQ(text("return p:getLabel()"), "12");
    EXPECT_EQ(errorOf("p:setMode(7)"), "");
    EXPECT_EQ(_probe->mode, Probe::Mode::AUTO);
    EXPECT_EQ(number("return p:getMode()"), 7);
    // A native-call expression of the table: grow(f) scales by 2f.
    _probe->position = Vec2(1, 3);
    EXPECT_EQ(errorOf("p:grow(1.5)"), "");
    EXPECT_EQ(_probe->position, Vec2(3, 9));
}

// A text longer than a string holds inline would cost an allocation per
// call; the argument's storage is reused instead, and a call nested inside
// another (a script called back from the native) borrows storage of its own.
TEST_F(BindingRulesTest, StringArgumentsReuseTheirStorageAndSurviveNestedCalls)
{
    EXPECT_EQ(errorOf("p:setLabel('a text longer than a string holds inline')"), "");
    const void* first = _probe->labelStorage;
    EXPECT_EQ(errorOf("p:setLabel('another text longer than the inline room')"), "");
    EXPECT_EQ(_probe->labelStorage, first) << "the second call reuses the room the first grew";
    EXPECT_EQ(_probe->label, "another text longer than the inline room");

    _probe->callback = [this] { EXPECT_EQ(errorOf("p:setLabel('a nested call with a long text of its own')"), ""); };
    EXPECT_EQ(text("return p:joinAround('the first text of the outer call', 'the second text of the outer call')"),
              "the first text of the outer call|the second text of the outer call");
    EXPECT_EQ(_probe->label, "a nested call with a long text of its own");
    _probe->callback = nullptr;
}

TEST_F(BindingRulesTest, ATableHoldingTheObjectActsAsIt)
{
    EXPECT_TRUE(boolean("local t = {['.c_instance'] = p}\n"
                        "return rawequal(probe.Probe.setLabel(t, 'via table'), p)"));
    EXPECT_EQ(_probe->label, "via table");
}

TEST_F(BindingRulesTest, NewAutoreleasesAReferenceCountedObject)
{
    let("made", "probe.Probe:new()");
    EXPECT_EQ(number("return made:getReferenceCount()"), 1);
    EXPECT_EQ(errorOf("made:setLabel('alive')"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Gone at the end of the frame: its user data now raises.
    EXPECT_TRUE(endsWith(errorOf("made:getLabel()"), "invalid 'self' in function 'lua_probe_Probe_getLabel'"));

    let("kept", "probe.Probe:new()");
    EXPECT_EQ(errorOf("kept:retain()"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(number("return kept:getReferenceCount()"), 1);
    EXPECT_EQ(errorOf("kept:release()"), "");
    EXPECT_TRUE(endsWith(errorOf("kept:getLabel()"), "invalid 'self'"
                                                     " in function 'lua_probe_Probe_getLabel'"));
}

TEST_F(BindingRulesTest, NewOfANonReferenceCountedClassIsOwnedByItsUserData)
{
    const int before = ProbeRecord::alive;
    EXPECT_EQ(number("local r = probe.Record:new(5); return r:getValue()"), 5);
    EXPECT_EQ(number("local r = probe.Record:new(); r:setValue(9); return r:getValue()"), 9);
    EXPECT_EQ(ProbeRecord::alive, before + 2);
    EXPECT_EQ(errorOf("collectgarbage('collect'); collectgarbage('collect')"), "");
    EXPECT_EQ(ProbeRecord::alive, before) << "collection runs the destructor";
    EXPECT_TRUE(
        endsWith(errorOf("probe.Record:new('x')"), "invalid arguments in function 'lua_probe_Record_constructor'"));
}

TEST_F(BindingRulesTest, AnObjectOfAnotherClassIsRefused)
{
    // A record made by "new" is no probe; nor is an engine touch.
    EXPECT_TRUE(endsWith(errorOf("probe.Probe.getLabel(probe.Record:new())"),
                         "invalid 'self' in function 'lua_probe_Probe_getLabel'"));
    EXPECT_TRUE(endsWith(errorOf("probe.Probe.getLabel(fw.Touch:new())"),
                         "invalid 'self' in function 'lua_probe_Probe_getLabel'"));
    EXPECT_TRUE(
        endsWith(errorOf("p:setChild(fw.Touch:new())"), "invalid arguments in function 'lua_probe_Probe_setChild'"));
}

} // namespace
} // namespace fw::test
