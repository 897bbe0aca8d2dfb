// Layer touches in GL coordinates through a real GL view, and the records of
// handleEvent: which handler each handler type reaches, with which arguments,
// and who cleans the Lua stack.
#include <GLES2/gl2.h>

#include <memory>

#include "2d/core/Director.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaEngineTestSupport.h"
#include "base/Acceleration.h"
#include "base/EventCustom.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {
namespace {

using Lines = std::vector<std::string>;

// Feeds touch records to the engine through sendEvent and reads what the Lua handler received back
// from the global got, which the handler fills with its whole argument list. The handler itself
// answers 1, so a 0 from send means the record was turned down before reaching it.
class LayerTouches : public LuaEngineTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp at once. The base SetUp has not run by then, so engine is still
        // null and TearDown has to cope with that.
        if (!gl.open(960, 640)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        LuaEngineTest::SetUp();
        // 960 x 640 pixels showing a 480 x 320 design, so view points are
        // design units with y growing downwards.
        auto* view = new HeadlessGLView();
        // The scale is 960 / 480 = 2 across and 640 / 320 = 2 down. Both being equal, SHOW_ALL
        // fills the frame without borders, and no offset enters the expected coordinates.
        view->setFrameSize(960, 640);
        Director::getInstance()->setOpenGLView(view);
        // Gives up the reference from new. The view is still used on the next line, so from here
        // on it lives through the director's reference.
        view->release();
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);

        // An autoreleased object that the pool keeps until the base TearDown clears it; the
        // fixture holds only a plain pointer.
        layer = FakeObject::create();
        setGlobal("layer", layer, "fw.Layer");
        run("ScriptHandlerMgr:getInstance():registerScriptHandler(layer, function(...) got = {...} return 1 end, 4)");
    }
    void TearDown() override
    {
        // gtest calls TearDown after a skipped SetUp as well. An empty context marks that case,
        // where the base SetUp never ran and there is nothing to undo. Otherwise the base goes
        // first, so the director is purged while the GL context is still open.
        if (context) {
            LuaEngineTest::TearDown();
            gl.close();
        }
    }

    int send(int kind, void* data)
    {
        // Clears the previous record, so that after a refused event got() returns an empty list
        // instead of the arguments of an earlier call.
        run("got = nil");
        ScriptEvent event(kind, data);
        int result = engine->sendEvent(&event);
        EXPECT_EQ(lua_gettop(L()), 0);
        return result;
    }
    // The handler's arguments; a table argument is flattened in place.
    std::vector<std::string> got()
    {
        std::vector<std::string> items;
        lua_getglobal(L(), "got");
        if (lua_istable(L(), -1)) {
            // Keeps the absolute index of the argument table, because the values pushed in the
            // loop shift what -1 refers to.
            const int args = lua_gettop(L());
            for (int i = 1; i <= static_cast<int>(lua_objlen(L(), args)); ++i) {
                lua_rawgeti(L(), args, i);
                if (lua_istable(L(), -1)) {
                    // The nested table is on top whenever this condition is evaluated, since each
                    // item is popped before the next round. Its items join the same flat list, so
                    // {"began", {0, 320, 0}} reads as began, 0, 320, 0.
                    for (int j = 1; j <= static_cast<int>(lua_objlen(L(), -1)); ++j) {
                        lua_rawgeti(L(), -1, j);
                        items.push_back(describe(lua_tonumber(L(), -1)));
                        lua_pop(L(), 1);
                    }
                } else {
                    items.emplace_back(lua_isnumber(L(), -1) ? describe(lua_tonumber(L(), -1)) : lua_tostring(L(), -1));
                }
                lua_pop(L(), 1);
            }
        }
        // Drops the got value itself, table or nil, so that the empty-stack check in the next send
        // holds.
        lua_settop(L(), 0);
        return items;
    }
    // Whole design units: the default 3D projection's inverse is exact only
    // to a fraction of a unit in single precision.
    static std::string describe(double v)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.0f", v);
        // A tiny negative such as -0.0001 prints as "-0" with this format. It is folded into "0"
        // so that rounding noise around zero does not fail a comparison; 269.9998 likewise becomes
        // "270".
        return std::string(text) == "-0" ? "0" : text;
    }
    static Touch* touchAt(int id, float x, float y)
    {
        // The pool owns the touch until TearDown, so records may point at it for the whole test
        // body.
        auto* touch = new Touch();
        touch->setTouchInfo(id, x, y);
        touch->autorelease();
        return touch;
    }

    // Declared ahead of the three references below because members are initialised in declaration
    // order and the references bind to parts of this object.
    HeadlessGL gl;
    std::unique_ptr<fw::host::GLContext>& context = gl.context;
    GLuint& frameBuffer = gl.frameBuffer;
    GLuint& colorBuffer = gl.colorBuffer;
    FakeObject* layer = nullptr;
};

TEST_F(LayerTouches, OneTouchInGLCoordinates)
{
    // The y axis is flipped against the design height: view point (100, 50) gives 320 - 50 = 270
    // with x unchanged. The touch id 3 does not appear among the arguments of the single-touch
    // event.
    Touch* touch = touchAt(3, 100, 50);
    TouchScriptData began(0, layer, touch);
    EXPECT_EQ(send(kTouchEvent, &began), 1);
    EXPECT_EQ(got(), Lines({"began", "100", "270"}));

    const char* names[] = {"began", "moved", "ended", "cancelled"};
    // Starts at 1 because began is covered above. The bottom right corner (480, 320) maps to 320 -
    // 320 = 0 in y, the case that could come out as "-0".
    for (int action = 1; action < 4; ++action) {
        TouchScriptData data(action, layer, touchAt(0, 480, 320));
        send(kTouchEvent, &data);
        EXPECT_EQ(got(), Lines({names[action], "480", "0"}));
    }

    // Actions 0 to 3 have names and 4 is the first one past them, so the handler is not called and
    // the answer is 0. A missing touch or a missing layer ends the same way.
    TouchScriptData unknown(4, layer, touch);
    EXPECT_EQ(send(kTouchEvent, &unknown), 0);
    EXPECT_TRUE(got().empty());
    TouchScriptData noTouch(0, layer, nullptr);
    EXPECT_EQ(send(kTouchEvent, &noTouch), 0);
    TouchScriptData noLayer(0, nullptr, touch);
    EXPECT_EQ(send(kTouchEvent, &noLayer), 0);
}

TEST_F(LayerTouches, AllTouchesAsOneFlatTable)
{
    // The handler gets the action name and one table holding x, y and id for each touch in turn.
    // The first touch gives 0, 320 - 0 = 320 and id 0; the second gives 240, 320 - 160 = 160 and
    // id 5.
    std::vector<Touch*> touches = {touchAt(0, 0, 0), touchAt(5, 240, 160)};
    TouchesScriptData began(0, layer, touches);
    EXPECT_EQ(send(kTouchesEvent, &began), 1);
    EXPECT_EQ(got(), Lines({"began", "0", "320", "0", "240", "160", "5"}));

    // An empty touch list does not reach the handler, and neither does an action without a name,
    // even with valid touches.
    std::vector<Touch*> none;
    TouchesScriptData empty(0, layer, none);
    EXPECT_EQ(send(kTouchesEvent, &empty), 0);
    TouchesScriptData unknown(9, layer, touches);
    EXPECT_EQ(send(kTouchesEvent, &unknown), 0);
    EXPECT_TRUE(got().empty());
}

// ---------------------------------------------------------------- handleEvent

class HandleEvent : public LuaEngineTest {
protected:
    // Handlers are registered in Lua against the global owner, while handle names the same object
    // by pointer in its record. Both must refer to one object for the engine to find the handler.
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        owner = FakeObject::create();
        setGlobal("owner", owner, "fw.Ref");
    }
    // Wraps the type-specific record together with owner and sends it without a reader. In this
    // form handleEvent has to clean the Lua stack itself, whether or not a handler ran; a failure
    // prints the type number.
    int handle(HandlerType type, void* value)
    {
        BasicScriptData data(owner, value);
        int result = engine->handleEvent(type, &data);
        EXPECT_EQ(lua_gettop(L()), 0) << static_cast<int>(type);
        return result;
    }

    FakeObject* owner = nullptr;
};

TEST_F(HandleEvent, ListenerRecords)
{
    for (HandlerType type :
         {HandlerType::TOUCH_BEGAN, HandlerType::TOUCHES_ENDED, HandlerType::LISTENER_CUSTOM,
          HandlerType::LISTENER_ACCELERATION, HandlerType::KEYBOARD_RELEASED, HandlerType::MOUSE_SCROLL}) {
        // The type number serves as both tag and return value, so the result alone tells which
        // handler was reached: 40 for TOUCH_BEGAN, 46 for TOUCHES_ENDED and so on.
        registerRecorder("owner", type, std::to_string(static_cast<int>(type)), static_cast<int>(type));
    }
    auto* touch = new Touch();
    touch->autorelease();
    auto* event = new EventTouch();
    event->autorelease();
    auto* custom = new EventCustom("saved");
    custom->autorelease();

    TouchHandlerData one(touch, event);
    EXPECT_EQ(handle(HandlerType::TOUCH_BEGAN, &one), 40);
    // The null in the middle is left out of the table the handler gets, which is recorded as
    // {fw.Touch,fw.Touch} without a gap.
    TouchesHandlerData all({touch, nullptr, touch}, event);
    EXPECT_EQ(handle(HandlerType::TOUCHES_ENDED, &all), 46);
    EXPECT_EQ(handle(HandlerType::LISTENER_CUSTOM, custom), 37);
    Acceleration acc;
    // The recorder prints nine significant digits. A 0.1 that had passed through a float would
    // show as 0.100000001, so the expected "0.1" proves the double is kept.
    acc.x = 0.1;
    acc.y = 0.2;
    acc.z = -0.3;
    acc.timestamp = 1.25;
    AccelerationHandlerData accData(&acc, event);
    EXPECT_EQ(handle(HandlerType::LISTENER_ACCELERATION, &accData), 36);
    KeyboardHandlerData key(6, event);
    EXPECT_EQ(handle(HandlerType::KEYBOARD_RELEASED, &key), 39);
    MouseHandlerData mouse(event);
    EXPECT_EQ(handle(HandlerType::MOUSE_SCROLL, &mouse), 51);

    // Acceleration axes arrive as doubles, not narrowed.
    // (Events are pushed under their dynamic type.)
    EXPECT_EQ(calls(), Lines({"40 fw.Touch fw.EventTouch", "46 {fw.Touch,fw.Touch} fw.EventTouch", "37 fw.EventCustom",
                              "36 fw.EventTouch 0.1 0.2 -0.3 1.25", "39 6 fw.EventTouch", "51 fw.EventTouch"}));

    // Missing pieces, types without a handler and types nobody routes.
    clearCalls();
    TouchHandlerData noTouch(nullptr, event);
    EXPECT_EQ(handle(HandlerType::TOUCH_BEGAN, &noTouch), 0);
    TouchHandlerData noEvent(touch, nullptr);
    EXPECT_EQ(handle(HandlerType::TOUCH_BEGAN, &noEvent), 0);
    TouchesHandlerData noTouches({}, event);
    EXPECT_EQ(handle(HandlerType::TOUCHES_ENDED, &noTouches), 0);
    EXPECT_EQ(handle(HandlerType::LISTENER_CUSTOM, nullptr), 0);
    MouseHandlerData noMouse(nullptr);
    EXPECT_EQ(handle(HandlerType::MOUSE_SCROLL, &noMouse), 0);
    EXPECT_EQ(handle(HandlerType::TOUCH_MOVED, &one), 0);
    EXPECT_EQ(handle(HandlerType::GLNODE_DRAW, &one), 0);
    EXPECT_EQ(handle(static_cast<HandlerType>(10000), &one), 0);
    // Calls the engine directly because handle builds a record with an owner, which are the two
    // things missing here and two lines below.
    EXPECT_EQ(engine->handleEvent(HandlerType::TOUCH_BEGAN, nullptr), 0);
    BasicScriptData noOwner(nullptr, &one);
    EXPECT_EQ(engine->handleEvent(HandlerType::TOUCH_BEGAN, &noOwner), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(HandleEvent, TableViewAndAssetsManagerRecords)
{
    // The recorders return 1 to 5, so each result identifies its handler.
    FakeObject* cell = FakeObject::create();
    registerRecorder("owner", HandlerType::SCROLLVIEW_SCROLL, "scroll", 1);
    registerRecorder("owner", HandlerType::TABLECELL_TOUCHED, "touched", 2);
    registerRecorder("owner", HandlerType::ASSETS_PROGRESS, "progress", 3);
    registerRecorder("owner", HandlerType::ASSETS_SUCCESS, "success", 4);
    registerRecorder("owner", HandlerType::ASSETS_ERROR, "error", 5);

    // A record without a cell is enough for scrolling but not for TABLECELL_TOUCHED, which answers
    // 0 without a call. The owner arrives as fw.TableView although the global was pushed as
    // fw.Ref.
    TableViewHandlerData none;
    EXPECT_EQ(handle(HandlerType::SCROLLVIEW_SCROLL, &none), 1);
    TableViewHandlerData withCell(cell);
    EXPECT_EQ(handle(HandlerType::TABLECELL_TOUCHED, &withCell), 2);
    EXPECT_EQ(handle(HandlerType::TABLECELL_TOUCHED, &none), 0);
    // The same record serves two types. ASSETS_PROGRESS passes its 42 on, while ASSETS_SUCCESS
    // calls the handler with no argument at all.
    AssetsManagerHandlerData progress(42);
    EXPECT_EQ(handle(HandlerType::ASSETS_PROGRESS, &progress), 3);
    EXPECT_EQ(handle(HandlerType::ASSETS_SUCCESS, &progress), 4);
    AssetsManagerHandlerData error(-7);
    EXPECT_EQ(handle(HandlerType::ASSETS_ERROR, &error), 5);
    EXPECT_EQ(handle(HandlerType::ASSETS_ERROR, nullptr), 0);

    EXPECT_EQ(calls(), Lines({"scroll fw.TableView", "touched fw.TableView fw.TableViewCell", "progress 42", "success",
                              "error -7"}));
}

TEST_F(HandleEvent, ArmatureEventsAlwaysAnswerZero)
{
    // The recorder returns 9, so the zeros below come from the route itself and not from the
    // handler.
    registerRecorder("owner", HandlerType::ARMATURE_EVENT, "armature", 9);
    FakeObject* armature = FakeObject::create();
    FakeObject* bone = FakeObject::create();
    ArmatureMovementData movement{armature, 1, "walk"};
    ArmatureFrameData frame{bone, "step", 3, 4};
    float progress = 0.5f;

    ArmatureHandlerData moved(ArmatureHandlerData::MOVEMENT_EVENT, &movement);
    EXPECT_EQ(handle(HandlerType::ARMATURE_EVENT, &moved), 0);
    ArmatureHandlerData framed(ArmatureHandlerData::FRAME_EVENT, &frame);
    EXPECT_EQ(handle(HandlerType::ARMATURE_EVENT, &framed), 0);
    ArmatureHandlerData loaded(ArmatureHandlerData::FILE_ASYNC, &progress);
    EXPECT_EQ(handle(HandlerType::ARMATURE_EVENT, &loaded), 0);
    // An unknown kind and a missing record call nothing, which is why five events leave three
    // recorded lines.
    ArmatureHandlerData other(7, &progress);
    EXPECT_EQ(handle(HandlerType::ARMATURE_EVENT, &other), 0);
    ArmatureHandlerData noRecord(ArmatureHandlerData::MOVEMENT_EVENT, nullptr);
    EXPECT_EQ(handle(HandlerType::ARMATURE_EVENT, &noRecord), 0);

    EXPECT_EQ(calls(), Lines({"armature atl.Armature 1 walk", "armature atl.Bone step 3 4", "armature 0.5"}));
}

TEST_F(HandleEvent, TableViewQueriesLeaveTheirResultsToTheReader)
{
    // count answers 12 only when no second argument arrives. Its record does carry an index, so a
    // 12 shows that the index is not passed for this query.
    run("function sizeFor(view, index) return index * 10, index + 1 end\n"
        "function cellAt(view, index) return tolua.type(view) .. ':' .. index end\n"
        "function count(view, extra) return extra == nil and 12 or -1 end");
    for (const char* name : {"sizeFor", "cellAt", "count"}) {
        // Picks the type number by letter: sizeFor gets 27, cellAt has an e second and gets 28,
        // and count is left with 29. Renaming a function can change its number.
        run(std::string("ScriptHandlerMgr:getInstance():registerScriptHandler(owner, ") + name + ", " +
            (name[0] == 's'   ? "27"
             : name[1] == 'e' ? "28"
                              : "29") +
            ")");
    }

    // Larger than 32 bits can hold, so an index narrowed on the way to Lua would change the
    // results: size 5000000000 * 10 and next index 5000000001.
    long long index = 5000000000LL;
    TableViewHandlerData indexRecord(&index);
    BasicScriptData data(owner, &indexRecord);
    std::vector<std::string> read;
    // Reads the n results from -n up to -1, which is the order the script returned them in, and
    // leaves them on the stack.
    auto reader = [&read](lua_State* l, int n) {
        for (int i = -n; i < 0; ++i) {
            read.emplace_back(lua_tostring(l, i));
        }
    };

    EXPECT_EQ(engine->handleEvent(HandlerType::TABLECELL_SIZE_FOR_INDEX, &data, 2, reader), 1);
    EXPECT_EQ(read, Lines({"50000000000", "5000000001"}));
    EXPECT_EQ(lua_gettop(L()), 2); // the results stay for the caller
    // Clearing between queries is the caller's job here; it keeps the next stack count to the
    // results of one query.
    lua_settop(L(), 0);

    read.clear();
    EXPECT_EQ(engine->handleEvent(HandlerType::TABLECELL_AT_INDEX, &data, 1, reader), 1);
    EXPECT_EQ(read, Lines({"fw.TableView:5000000000"}));
    EXPECT_EQ(lua_gettop(L()), 1);
    lua_settop(L(), 0);

    read.clear();
    EXPECT_EQ(engine->handleEvent(HandlerType::TABLEVIEW_CELL_COUNT, &data, 1, reader), 1);
    EXPECT_EQ(read, Lines({"12"}));
    lua_settop(L(), 0);

    // No results wanted, no record, no index, or a type that is not a query.
    EXPECT_EQ(engine->handleEvent(HandlerType::TABLEVIEW_CELL_COUNT, &data, 0, reader), 0);
    EXPECT_EQ(engine->handleEvent(HandlerType::TABLEVIEW_CELL_COUNT, nullptr, 1, reader), 0);
    TableViewHandlerData noIndex;
    BasicScriptData withoutIndex(owner, &noIndex);
    EXPECT_EQ(engine->handleEvent(HandlerType::TABLECELL_AT_INDEX, &withoutIndex, 1, reader), 0);
    EXPECT_EQ(engine->handleEvent(HandlerType::TOUCH_BEGAN, &data, 1, reader), 0);
    EXPECT_EQ(lua_gettop(L()), 0);
    // Still the answer of the last successful query, so the reader did not run for any of the
    // refused calls.
    EXPECT_EQ(read, Lines({"12"}));
}

} // namespace
} // namespace fw::test
