// The 3D physics classes as scripts see them: a world with a floor box and a
// falling box, stepped at 60 steps a second; the generated rows' error texts,
// overloads and defaults; the hand-written descriptor, ray-cast and compound
// conversions; and what the bindings refuse.
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "physics3d/Physics3DConstraint.h"
#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "tolua++.h"

namespace fw::test {
namespace {

// A translation by (0, 5, 0) as the 16 numbers of a Mat4, and 15 of them.
const char* const kLift = "{1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1}";
// One number short of a Mat4. The tests use it to show that a transform of the wrong length is
// replaced by the default: a body made with it stands at the origin instead of at y = 5, and a
// compound child made with it is still kept.
const char* const kShort = "{1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0}";

// Gives each test one retained world and the script globals lift, short, floorShape, floor, body
// and world. The tests' snippets share these globals and the one Lua state, so a snippet that
// changes body leaves the change for the snippets after it in the same test.
class Physics3DBindingsTest : public BindingTest {
protected:
    // The order matters: the base class has to set up the Lua state before anything is pushed to
    // it, and the global world has to exist before the script below calls addPhysics3DObject on
    // it.
    void SetUp() override
    {
        BindingTest::SetUp();
        Physics3DWorldDes des;
        _world = Physics3DWorld::create(&des);
        ASSERT_NE(_world, nullptr);
        // The fixture's own reference. It keeps the raw pointer in _world valid for the whole test
        // and is given back by the release in TearDown.
        _world->retain();
        object_to_luaval<Physics3DWorld>(L(), "fw.Physics3DWorld", _world);
        lua_setglobal(L(), "world");
        // The floor box is centred on the origin and 1 high, so its top lies at y = 0.5; mass 0
        // makes it immovable. The unit box starts at y = 5 and spans 4.5 to 5.5, and it stays
        // there until a test steps the world. The ray-cast test relies on these heights.
        run(std::string("lift = ") + kLift + "\nshort = " + kShort +
            "\nfloorShape = fw.Physics3DShape:createBox({x = 10, y = 1, z = 10})\n"
            "floor = fw.Physics3DRigidBody:create({mass = 0, shape = floorShape})\n"
            "world:addPhysics3DObject(floor)\n"
            "body = fw.Physics3DRigidBody:create({mass = 1, shape = fw.Physics3DShape:createBox({x = 1, y = 1, z = "
            "1}), originalTransform = lift})\n"
            "world:addPhysics3DObject(body)\n");
    }

    // Takes things down in the reverse of their making: constraints go before the bodies they
    // join, the bodies before the world's reference is dropped, and the base class with its Lua
    // state last.
    void TearDown() override
    {
        _world->removeAllPhysics3DConstraints();
        _world->removeAllPhysics3DObjects();
        _world->release();
        BindingTest::TearDown();
    }

    Physics3DWorld* _world = nullptr;
};

// Builds the text for an argument of the wrong kind. The binding's name is the class and the
// method joined by an underscore, so "Physics3DObject_setUserData" yields "invalid arguments in
// function 'lua_fw_physics3d_Physics3DObject_setUserData'".
std::string invalidPhysics3d(const std::string& binding)
{
    return "invalid arguments in function 'lua_fw_physics3d_" + binding + "'";
}

// Runs each snippet in the same Lua state and compares the end of the error it raises. Two
// families of text are told apart: the count text, which overloaded functions also raise when the
// count fits but no overload accepts the arguments, and the invalid-arguments text. That is why
// setAngularFactor(true) reports 1 argument where 1 was expected.
TEST_F(Physics3DBindingsTest, WrongCountsAndRefusedArgumentsRaiseTheirTexts)
{
    // Objects from new() are enough here, since the calls made on them are refused by the binding
    // before any physics is needed.
    run("hinge = fw.Physics3DHingeConstraint:new() cone = fw.Physics3DConeTwistConstraint:new()");
    // The count text ends in different white space by kind of function: a blank and a line break
    // for member functions, the reverse for static functions with one form, and nothing for the
    // overloaded static factories, which pass "" below. The comparison covers these endings too.
    const std::string member = " \n";
    const std::string single = "\n ";
    // The expected text is a std::string because it is put together at run time by the helpers,
    // while the snippet is a plain literal.
    struct Case {
        const char* code;
        std::string error;
    };
    // A triangle takes three points, so two points for one triangle are too few, and 21846
    // triangles would need 65538 points where 65535 are given. The case with 65537 points has
    // enough for its 21845 triangles, which use 65535, and is refused all the same. In the height
    // list 'x' does not count as a number, which leaves three heights for a field of 2 by 2.
    const std::vector<Case> cases = {
        {"body:setAngularFactor(true)", wrongCountText("fw.Physics3DRigidBody:setAngularFactor", 1, 1, member)},
        {"world:addPhysics3DConstraint()", wrongCountText("fw.Physics3DWorld:addPhysics3DConstraint", 0, 1, member)},
        {"world:addPhysics3DConstraint(hinge, true, 1)",
         wrongCountText("fw.Physics3DWorld:addPhysics3DConstraint", 3, 1, member)},
        {"world:addPhysics3DConstraint(hinge, 1)", invalidPhysics3d("Physics3DWorld_addPhysics3DConstraint")},
        {"fw.Physics3DComponent:getPhysics3DComponentName(1)",
         wrongCountText("fw.Physics3DComponent:getPhysics3DComponentName", 1, 0, single)},
        {"body:setUserData(1)", invalidPhysics3d("Physics3DObject_setUserData")},
        {"body:setUserData()", wrongCountText("fw.Physics3DObject:setUserData", 0, 1, member)},
        {"hinge:setUserData(1)", invalidPhysics3d("Physics3DConstraint_setUserData")},
        {"body:init({mass = 1})", invalidPhysics3d("Physics3DRigidBody_init")},
        {"hinge:setLimit(-1)", wrongCountText("fw.Physics3DHingeConstraint:setLimit", 1, 2, member)},
        {"hinge:getHingeAngle(lift)", wrongCountText("fw.Physics3DHingeConstraint:getHingeAngle", 1, 0, member)},
        {"fw.Physics3DHingeConstraint:create(body)", wrongCountText("fw.Physics3DHingeConstraint:create", 1, 4, "")},
        {"cone:setLimit(1, 2, 3, 4, 5, 6, 7)",
         wrongCountText("fw.Physics3DConeTwistConstraint:setLimit", 7, 3, member)},
        {"fw.Physics3DSliderConstraint:create(body, floor, lift, lift)",
         wrongCountText("fw.Physics3DSliderConstraint:create", 4, 5, single)},
        {"fw.Physics3D6DofConstraint:create(body, floor, lift, lift)",
         wrongCountText("fw.Physics3D6DofConstraint:create", 4, 5, "")},
        {"fw.Physics3DShape:createBox()", wrongCountText("fw.Physics3DShape:createBox", 0, 1, single)},
        // Hand-written functions.
        {"fw.Physics3DComponent:create(5)", wrongCountText("fw.Physics3DComponent:create", 1, 0, "")},
        {"fw.Physics3DComponent:create(body, 1)", wrongCountText("fw.Physics3DComponent:create", 2, 0, "")},
        {"fw.Physics3DRigidBody:create()", wrongCountText("fw.Physics3DRigidBody:create", 0, 1, single)},
        {"fw.Physics3DRigidBody:create(5)", invalidPhysics3d("Physics3DRigidBody_create")},
        {"world:rayCast({}, {})", wrongCountText("fw.Physics3DWorld:rayCast", 2, 3, member)},
        {"world:rayCast(1, {}, {})", invalidPhysics3d("Physics3DWorld_rayCast")},
        {"body:setCollisionCallback()", wrongCountText("fw.Physics3DObject:setCollisionCallback", 0, 1, member)},
        {"fw.Physics3DShape:createMesh({})", wrongCountText("fw.Physics3DShape:createMesh", 1, 2, single)},
        {"fw.Physics3DShape:createHeightfield(2, 2, {1, 2, 3, 4}, 1, 0, 1, true)",
         wrongCountText("fw.Physics3DShape:createHeightfield", 7, 8, single)},
        {"fw.Physics3DShape:createCompoundShape()",
         wrongCountText("fw.Physics3DShape:createCompoundShape", 0, 1, single)},
        // Arrays shorter than their counts, and counts no mesh can have.
        {"fw.Physics3DShape:createMesh({{x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}}, 1)",
         invalidPhysics3d("Physics3DShape_createMesh")},
        {"fw.Physics3DShape:createMesh({{}, {}, {}}, 0)", invalidPhysics3d("Physics3DShape_createMesh")},
        {"local v = {} for i = 1, 65537 do v[i] = {} end fw.Physics3DShape:createMesh(v, 21845)",
         invalidPhysics3d("Physics3DShape_createMesh")},
        {"local v = {} for i = 1, 65535 do v[i] = {} end fw.Physics3DShape:createMesh(v, 21846)",
         invalidPhysics3d("Physics3DShape_createMesh")},
        {"fw.Physics3DShape:createHeightfield(2, 2, {1, 2, 3}, 1, 0, 1, true, false)",
         invalidPhysics3d("Physics3DShape_createHeightfield")},
        {"fw.Physics3DShape:createHeightfield(2, 2, {1, 2, 3, 'x'}, 1, 0, 1, false, false)",
         invalidPhysics3d("Physics3DShape_createHeightfield")},
        {"fw.Physics3DShape:createHeightfield(-2, -2, {}, 1, 0, 1, true, false)",
         invalidPhysics3d("Physics3DShape_createHeightfield")},
        // Null objects and indexes past the body's list.
        {"world:addPhysics3DObject(nil)", invalidPhysics3d("Physics3DWorld_addPhysics3DObject")},
        {"world:removePhysics3DObject(nil)", invalidPhysics3d("Physics3DWorld_removePhysics3DObject")},
        {"world:addPhysics3DConstraint(nil)", invalidPhysics3d("Physics3DWorld_addPhysics3DConstraint")},
        {"world:debugDraw(nil)", invalidPhysics3d("Physics3DWorld_debugDraw")},
        {"world:debugDraw(body)", invalidPhysics3d("Physics3DWorld_debugDraw")},
        {"body:addConstraint(nil)", invalidPhysics3d("Physics3DRigidBody_addConstraint")},
        {"body:getConstraint(0)", invalidPhysics3d("Physics3DRigidBody_getConstraint")},
        {"body:removeConstraint(0)", wrongCountText("fw.Physics3DRigidBody:removeConstraint", 1, 1, member)},
        {"fw.Physics3DShape:createConvexHull(nil, 3)", invalidPhysics3d("Physics3DShape_createConvexHull")},
        {"fw.Physics3DShape:createConvexHull({{}, {}, {}}, 3)", invalidPhysics3d("Physics3DShape_createConvexHull")},
    };
    // The error starts with the script position, which differs from snippet to snippet, so just
    // the ending is compared. A snippet that raises nothing yields an empty text and fails here as
    // well.
    for (const Case& c : cases) {
        const std::string error = errorOf(c.code);
        EXPECT_TRUE(endsWith(error, ": " + c.error)) << c.code << "\n" << error;
    }
}

// Follows values from Lua tables and numbers into the native objects and back out through the
// getters, then checks which type name a returned object carries and which calls answer nil.
TEST_F(Physics3DBindingsTest, ScriptValuesReachTheObjects)
{
    // The hinge is made in both of its forms: from a pivot and an axis, and from a whole frame.
    // The bodies moved and unmoved differ just in their transform, 16 numbers against 15, so their
    // positions show whether the table was accepted.
    run("hinge = fw.Physics3DHingeConstraint:create(body, {x = 0, y = 1, z = 0}, {x = 1, y = 0, z = 0})\n"
        "framed = fw.Physics3DHingeConstraint:create(body, lift, true)\n"
        "dof = fw.Physics3D6DofConstraint:create(body, lift, false)\n"
        "component = fw.Physics3DComponent:create(body)\n"
        "moved = fw.Physics3DRigidBody:create({mass = 1, shape = floorShape, originalTransform = lift})\n"
        "unmoved = fw.Physics3DRigidBody:create({mass = 1, shape = floorShape, originalTransform = short})\n");
    struct Case {
        const char* code;
        double expected;
    };
    // Index 14 of a matrix table is the y translation, since Lua counts from 1 and lift holds its
    // 5 in the fourteenth place. Mass 2 gives the inverse mass 0.5. The mask 4294967295 comes back
    // whole, so it is carried as an unsigned 32-bit number. The height list with 'skip' has five
    // entries but four numbers, just what a field of 2 by 2 needs, so entries of another kind are
    // passed over.
    const std::vector<Case> cases = {
        {"body:setAngularFactor(0.5) local f = body:getAngularFactor() return f.x", 0.5},
        {"body:setAngularFactor(0.5) local f = body:getAngularFactor() return f.y", 0.5},
        {"body:setAngularFactor(0.5) local f = body:getAngularFactor() return f.z", 0.5},
        {"body:setAngularFactor({x = 1, y = 0, z = 1}) return body:getAngularFactor().y", 0},
        {"body:setAngularFactor({x = 1, y = 0, z = 1}) return body:getAngularFactor().z", 1},
        {"body:setMask(4294967295) return body:getMask()", 4294967295.0},
        {"return fw.Physics3DPointToPointConstraint:new():getConstraintType()", 1},
        {"return fw.Physics3DHingeConstraint:new():getConstraintType()", 2},
        {"return fw.Physics3DSliderConstraint:new():getConstraintType()", 3},
        {"return fw.Physics3DConeTwistConstraint:new():getConstraintType()", 4},
        {"return fw.Physics3D6DofConstraint:new():getConstraintType()", 5},
        // The frame form keeps the given frame; the pivot form starts at the pivot.
        {"return framed:getFrameOffsetA()[14]", 5},
        {"return hinge:getFrameOffsetA()[14]", 1},
        {"return moved:getWorldTransform()[14]", 5},
        {"return unmoved:getWorldTransform()[14]", 0},
        {"return fw.Physics3DRigidBody:create({mass = 2, shape = floorShape}):getInvMass()", 0.5},
        {"return fw.Physics3DShape:createCompoundShape(5):getShapeType()", 8},
        {"return fw.Physics3DShape:createMesh({{}, {x = 1}, 7, {z = 1}}, 1):getShapeType()", 6},
        {"return fw.Physics3DShape:createHeightfield(2, 2, {0, 1, 'skip', 2, 3}, 1, 0, 3, true, false):getShapeType()",
         7},
        {"return fw.Physics3DShape:createHeightfield(2, 2, {0, 1, 2, 3}, 1, 0, 3, true, false, true):getShapeType()",
         7},
    };
    // Exact comparison works because the expected values, such as 0.5 and 4294967295, have exact
    // binary forms.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(number(c.code), c.expected) << c.code;
    }
    // An object comes back under its own class and not under a base class. The hinge made with one
    // body holds it as body A, whereas the 6-dof constraint made with one body holds it as body B;
    // the nil checks below cover the opposite sides.
    const std::vector<std::pair<const char*, const char*>> types = {
        {"return fw.Physics3DComponent:getPhysics3DComponentName()", "___Physics3DComponent___"},
        {"return tolua.type(component:getPhysics3DObject())", "fw.Physics3DRigidBody"},
        {"return tolua.type(hinge:getBodyA())", "fw.Physics3DRigidBody"},
        {"return tolua.type(dof:getBodyB())", "fw.Physics3DRigidBody"},
        {"return tolua.type(fw.Physics3DShape:createBox({x = 1, y = 2, z = 3}))", "fw.Physics3DShape"},
        {"return tolua.type(fw.Physics3DComponent:create())", "fw.Physics3DComponent"},
    };
    for (const auto& [code, expected] : types) {
        EXPECT_EQ(text(code), expected) << code;
    }
    // Bullet's own pointers reach scripts as nil even where the native side exists, as it does for
    // floorShape and hinge. The same answer stands for the absent second body, for user data and a
    // callback that were never set, and for a rigid body described without a shape.
    for (const char* code :
         {"return hinge:getBodyB()", "return dof:getBodyA()", "return body:getUserData()", "return hinge:getUserData()",
          "return hinge:getbtContraint()", "return body:getRigidBody()", "return floorShape:getbtShape()",
          "return fw.Physics3DShape:new():getbtShape()", "return body:getCollisionCallback()",
          "return fw.Physics3DRigidBody:create({mass = 1})"}) {
        EXPECT_TRUE(isNil(code)) << code;
    }
}

// Reads the values from Bullet's constraint objects, because scripts get nil for those pointers.
// The native helper hands over the wrapper that the snippet returns, and its getbtContraint leads
// to the Bullet object.
TEST_F(Physics3DBindingsTest, LimitDefaultsFillTheOmittedValues)
{
    auto* hinge = native<Physics3DHingeConstraint>(
        "local h = fw.Physics3DHingeConstraint:create(body, lift) h:setLimit(-1, 1) return h");
    ASSERT_NE(hinge, nullptr);
    // The cast is valid because the wrapper was made by the hinge's own create, so the constraint
    // behind it is a hinge. The cone-twist case further down rests on the same reasoning.
    auto* bt = static_cast<btHingeConstraint*>(hinge->getbtContraint());
    EXPECT_FLOAT_EQ(bt->getLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(bt->getLimitBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(bt->getLimitRelaxationFactor(), 1.0f);
    EXPECT_FLOAT_EQ(hinge->getLowerLimit(), -1.0f);

    // Gives the third value and omits the rest: softness must become 0.5 while the bias factor
    // keeps its default of 0.3. This shows that the defaults are filled in one by one and not as a
    // set.
    auto* kept = native<Physics3DHingeConstraint>(
        "local h = fw.Physics3DHingeConstraint:create(body, lift) h:setLimit(-1, 1, 0.5) return h");
    ASSERT_NE(kept, nullptr);
    auto* keptBt = static_cast<btHingeConstraint*>(kept->getbtContraint());
    EXPECT_FLOAT_EQ(keptBt->getLimitSoftness(), 0.5f);
    EXPECT_FLOAT_EQ(keptBt->getLimitBiasFactor(), 0.3f);

    // The cone-twist constraint has a default softness of 1.0 where the hinge has 0.9, so the two
    // sets of defaults must not be merged. The three values given are distinct, which lets the
    // twist span of 0.125 prove that the third argument landed in its own place.
    auto* cone = native<Physics3DConeTwistConstraint>(
        "local c = fw.Physics3DConeTwistConstraint:create(body, lift) c:setLimit(0.5, 0.25, 0.125) return c");
    ASSERT_NE(cone, nullptr);
    auto* coneBt = static_cast<btConeTwistConstraint*>(cone->getbtContraint());
    EXPECT_FLOAT_EQ(coneBt->getLimitSoftness(), 1.0f);
    EXPECT_FLOAT_EQ(coneBt->getBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(coneBt->getRelaxationFactor(), 1.0f);
    EXPECT_FLOAT_EQ(cone->getTwistSpan(), 0.125f);
}

// Constraint indexes start at 0, unlike Lua's lists. With p and q added, index 1 is the second
// one; removing index 0 takes p away and leaves q to be removed by object. Each removal answers
// the body, so calls can be chained.
TEST_F(Physics3DBindingsTest, ConstraintsAreAddedAndRemovedByIndexOrObject)
{
    run("p = fw.Physics3DPointToPointConstraint:create(body, {x = 0, y = 1, z = 0})\n"
        "q = fw.Physics3DPointToPointConstraint:create(body, floor, {}, {})\n"
        "world:addPhysics3DConstraint(p)\n"
        "world:addPhysics3DConstraint(q, false)");
    EXPECT_EQ(number("return body:getConstraintCount()"), 2);
    EXPECT_EQ(text("return tolua.type(body:getConstraint(1))"), "fw.Physics3DPointToPointConstraint");
    EXPECT_TRUE(boolean("return body:removeConstraint(0) == body"));
    EXPECT_EQ(number("return body:getConstraintCount()"), 1);
    EXPECT_TRUE(boolean("return body:removeConstraint(q) == body"));
    EXPECT_EQ(number("return body:getConstraintCount()"), 0);
    // A nil constraint is accepted and changes nothing, while an index into the now empty list
    // would raise an error, as the table of refused arguments shows.
    EXPECT_TRUE(boolean("return body:removeConstraint(nil) == body"));
}

// The first ray drops along x = 0 and meets the box at 5 + 0.5 = 5.5 before it could reach the
// floor. The second runs at x = 50, far beyond the floor's edge at x = 5, and hits nothing. No
// step is taken, so the box is still where it was created.
TEST_F(Physics3DBindingsTest, RayCastAnswersTheHitAndTheResultTable)
{
    run("hit, result = world:rayCast({x = 0, y = 10, z = 0}, {x = 0, y = -10, z = 0}, {})\n"
        "miss, none = world:rayCast({x = 50, y = 10, z = 0}, {x = 50, y = -10, z = 0}, "
        "{hitPosition = {x = 7, y = 8, z = 9}, hitObj = body})\n"
        "untabled, fresh = world:rayCast({x = 0, y = 10, z = 0}, {x = 0, y = -10, z = 0}, 5)");
    EXPECT_TRUE(boolean("return hit"));
    EXPECT_NEAR(number("return result.hitPosition.y"), 5.5, 1e-3);
    EXPECT_NEAR(number("return result.hitNormal.y"), 1.0, 1e-3);
    EXPECT_EQ(text("return tolua.type(result.hitObj)"), "fw.Physics3DRigidBody");
    EXPECT_TRUE(boolean("return result.hitObj == body"));
    EXPECT_FALSE(boolean("return miss"));
    // On a miss the vectors passed in come back unchanged, 7 + 8 + 9 = 24, but the hit object is
    // cleared even though the script supplied one.
    EXPECT_EQ(number("return none.hitPosition.x + none.hitPosition.y + none.hitPosition.z"), 24);
    EXPECT_TRUE(isNil("return none.hitObj"));
    // A result that is no table reads as zero vectors and no object.
    EXPECT_TRUE(boolean("return untabled and fresh.hitObj == body"));
}

// An object from new() has no Bullet object behind it until an init succeeds. Setters on it then
// have no effect, getters answer 0, and a world asked to add it carries on.
TEST_F(Physics3DBindingsTest, ObjectsMadeByNewWithoutPhysicsSidesTakeCallsHarmlessly)
{
    run("bare = fw.Physics3DRigidBody:new() empty = fw.Physics3DWorld:new()\n"
        "hinge = fw.Physics3DHingeConstraint:new() slider = fw.Physics3DSliderConstraint:new()");
    struct Case {
        const char* code;
        double expected;
    };
    // Results are folded into one number. For the fresh shape, 3 is 1 for a successful initSphere
    // plus its shape type 2. The last entry expects 0 because a shape that is already a box
    // refuses a second init. The point-to-point constraint shows that init with a body makes a
    // bare object usable, while init with nil answers false.
    const std::vector<Case> cases = {
        {"bare:setFriction(1) bare:applyCentralImpulse({x = 1}) return bare:getFriction()", 0},
        {"world:addPhysics3DObject(bare) return 0", 0},
        {"empty:addPhysics3DObject(body) empty:stepSimulate(1) return body:getConstraintCount()", 0},
        {"hinge:setLimit(-1, 1) hinge:enableMotor(true) return hinge:getLowerLimit()", 0},
        {"world:addPhysics3DConstraint(hinge) return body:getConstraintCount()", 0},
        {"slider:setLowerLinLimit(2) return slider:getLinearPos() + slider:getLowerLinLimit()", 0},
        {"local p = fw.Physics3DPointToPointConstraint:new() "
         "return p:init(body, {x = 0, y = 1, z = 0}) and p:getPivotPointInA().y or -1",
         1},
        {"local p = fw.Physics3DPointToPointConstraint:new() return p:init(nil, {}) and 1 or 0", 0},
        {"local s = fw.Physics3DShape:new() return (s:initSphere(1) and 1 or 0) + s:getShapeType()", 3},
        {"local s = fw.Physics3DShape:new() s:initBox({x = 1, y = 1, z = 1}) return s:initSphere(1) and 1 or 0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(number(c.code), c.expected) << c.code;
    }
}

// Of the five entries two hold a shape in first place: the one with lift and the one with short.
// The number 5, the pair led by 7 and the empty table are skipped without an error. The count of 2
// shows that a bad transform does not cost an entry its shape.
TEST_F(Physics3DBindingsTest, CompoundListSkipsWhatIsNoShapeAndDefaultsTheTransform)
{
    auto* compound = native<Physics3DShape>(
        "return fw.Physics3DShape:createCompoundShape({{floorShape, lift}, 5, {7, lift}, {floorShape, short}, {}})");
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->getCompoundChildShapes().size(), 2U);
}

} // namespace
} // namespace fw::test
