// The scroll and table views, the hot-update classes and the handlers scripts
// attach to the extension objects, driven from Lua as the game does.
#include <filesystem>
#include <string>

#include "2d/core/EventDispatcher.h"
#include "BindingErrorTexts.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "extensions/Particle3D/ParticleSystem3D.h"
#include "extensions/assets-manager/AssetsManager.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/controls/Control.h"
#include "extensions/views/TableView.h"
#include "scripting/lua-bindings/auto/fw/extension/lua_fw_extension_manifest.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

namespace fw::test {
namespace {

namespace fs = std::filesystem;
using HandlerType = ScriptHandlerMgr::HandlerType;

// Tests attach Lua functions to native objects, fetch those objects with native(), and then fire
// events or read state from C++, so both sides of a binding are checked. SetUp goes from context
// to script state, modules, view and scratch folder; the folder reaches scripts as the global
// storage. Objects stay in Lua globals between chunks, and native() only borrows them, so a test
// that outlives the script's reference must retain the object itself.
class ExtensionBindingsTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        // A skip leaves the base class not set up, yet TearDown still runs; it tells the two cases
        // apart by gl.context.
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        LuaScriptTest::SetUp();
        // Assertions that fail in the base SetUp end only that call, so the failure has to be
        // looked up here.
        if (HasFatalFailure()) {
            return;
        }
        // The UI module comes first, then the extension module, and together they must leave the
        // Lua stack empty.
        ASSERT_EQ(register_ui_module(L()), 1);
        ASSERT_EQ(register_extension_module(L()), 1);
        ASSERT_EQ(lua_gettop(L()), 0);
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        Director::getInstance()->setOpenGLView(view);
        view->release();
        char pattern[] = "/tmp/fw-luaextension-XXXXXX";
        // The array is rewritten in place with the real name. Until this succeeds the folder
        // member stays empty, and TearDown then removes nothing.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The closing slash lets scripts append a file name directly, as in storage ..
        // 'project.manifest'.
        run("storage = '" + folder.string() + "/'");
    }
    void TearDown() override
    {
        // The script state has to end while the context is still open, because objects that
        // scripts hold may own GL resources.
        if (gl.context) {
            LuaScriptTest::TearDown();
            gl.close();
        }
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    // Looks the global up, converts it against "fw.Ref", which suits each type asked for here, and
    // restores the stack. A failed conversion leaves null, so callers assert on the result.
    template <class T>
    T* native(const char* global)
    {
        lua_getglobal(L(), global);
        T* object = nullptr;
        luaval_to_object<T>(L(), -1, "fw.Ref", &object);
        lua_pop(L(), 1);
        return object;
    }

    // The error ends with `text`, behind the script's chunk and line.
    void expectError(const std::string& code, const std::string& text)
    {
        const std::string error = errorOf(code);
        // The size test guards the subtractions after it. Requiring a blank in front of the tail
        // keeps a text from matching in the middle of a longer word.
        EXPECT_TRUE(error.size() > text.size() && error.compare(error.size() - text.size(), text.size(), text) == 0 &&
                    error[error.size() - text.size() - 1] == ' ')
            << code << ": " << error;
    }

    HeadlessGL gl;
    fs::path folder;
};

// The table is the complete manifest in order, so a class added, dropped or moved must be changed
// here too. Each base that belongs to the module stands before the classes built on it, for
// example fw.ScrollView before fw.TableView.
TEST_F(ExtensionBindingsTest, ClassesAreRegisteredInOrderWithTheirEntries)
{
    const luabind::Manifest& m = luabind::manifest_fw_extension();
    const struct {
        const char* luaType;
        const char* base;
        int entries;
    } expected[] = {
        {"fw.AssetsManagerEx", "fw.Ref", 12},
        {"fw.ParticleSystem3D", "fw.Node", 21},
        {"fw.Control", "fw.Layer", 14},
        {"fw.ControlHuePicker", "fw.Control", 12},
        {"fw.TableViewCell", "fw.Node", 5},
        {"fw.ControlStepper", "fw.Control", 22},
        {"fw.AssetsManager", "fw.Node", 14},
        {"fw.ControlColourPicker", "fw.Control", 10},
        {"fw.PAParticleSystem3D", "fw.ParticleSystem3D", 44},
        {"fw.ControlButton", "fw.Control", 40},
        {"fw.ControlSlider", "fw.Control", 22},
        {"fw.ControlSaturationBrightnessPicker", "fw.Control", 10},
        {"fw.ScrollView", "fw.Layer", 34},
        {"fw.Manifest", "fw.Ref", 9},
        {"fw.ControlPotentiometer", "fw.Control", 20},
        {"fw.EventAssetsManagerEx", "fw.EventCustom", 10},
        {"fw.TableView", "fw.ScrollView", 13},
        {"fw.EventListenerAssetsManagerEx", "fw.EventListenerCustom", 2},
        {"fw.ControlSwitch", "fw.Control", 7},
    };
    // Fatal, because the loop indexes expected[i] by the manifest's count and would run past the
    // array if the two differed.
    ASSERT_EQ(m.classCount, static_cast<int>(std::size(expected)));
    for (int i = 0; i < m.classCount; ++i) {
        const luabind::ManifestClass& c = m.classes[i];
        // Names the class in each failure message of this pass, including those of the inner loop.
        SCOPED_TRACE(c.luaType);
        EXPECT_STREQ(c.luaType, expected[i].luaType) << i;
        EXPECT_STREQ(c.base, expected[i].base);
        EXPECT_EQ(c.methodCount, expected[i].entries);
        // Every entry is bound; none waits for a native method.
        for (int k = 0; k < c.methodCount; ++k) {
            EXPECT_EQ(c.methods[k].pending, nullptr) << c.methods[k].luaName;
        }
    }
    // Inherited entries come through the bases.
    EXPECT_EQ(value("type(fw.TableView:new().setContentOffset)"), "function");
    EXPECT_EQ(value("type(fw.TableView:new().addChild)"), "function");
    // The manifest is only read from a manager.
    EXPECT_EQ(value("rawget(fw.Manifest, 'new') == nil and rawget(fw.Manifest, 'create') == nil"), "true");
    // These two creates are the hand-written ones.
    for (int i = 0; i < m.classCount; ++i) {
        const std::string name = m.classes[i].name;
        // The generated list must lack create for these two while the class tables have it, so the
        // function in the class table comes from the manual registration.
        if (name == "TableView" || name == "EventListenerAssetsManagerEx") {
            for (int k = 0; k < m.classes[i].methodCount; ++k) {
                EXPECT_STRNE(m.classes[i].methods[k].luaName, "create") << name;
            }
        }
    }
    // rawget leaves inheritance out. A plain fw.TableView.create could be answered by the create
    // of fw.ScrollView, and the check would prove nothing.
    EXPECT_EQ(value("type(rawget(fw.TableView, 'create'))"), "function");
    EXPECT_EQ(value("type(rawget(fw.EventListenerAssetsManagerEx, 'create'))"), "function");
}

// ScrollView:create takes nothing or a size. A size with a table fits no form, and the error names
// the last form's count, 2 given against 1.
TEST_F(ExtensionBindingsTest, ScrollViewCreateFormsAndTheirErrors)
{
    EXPECT_EQ(value("tolua.type(fw.ScrollView:create())"), "fw.ScrollView");
    // Initialised: it has its container.
    EXPECT_EQ(value("fw.ScrollView:create():getContainer() ~= nil"), "true");
    EXPECT_EQ(value("fw.ScrollView:create({width = 120, height = 80}):getViewSize().width"), "120");
    run("scroll = fw.ScrollView:create({width = 120, height = 80})");
    run("scroll:setContentOffset({x = -5, y = 0})");
    EXPECT_EQ(value("scroll:getContentOffset().x"), "-5");

    const std::string sizeAndTable = errorOf("fw.ScrollView:create({width = 1, height = 1}, {})");
    const std::string text = wrongCount("fw.ScrollView:create", 2, 1, "");
    EXPECT_EQ(sizeAndTable.substr(sizeAndTable.size() - text.size()), text) << sizeAndTable;
    // This count text ends without a line break, unlike the setZoomScale text below, which ends in
    // a blank and a line break.
    EXPECT_EQ(sizeAndTable.find('\n'), std::string::npos);
    // A wrong type gives the count text here, "1 given, 1 expected", while setContainer names the
    // bad argument instead.
    expectError("scroll:setZoomScale('x')", wrongCount("fw.ScrollView:setZoomScale", 1, 1, " \n"));
    expectError("scroll:setContainer({})", invalidArguments("lua_fw_extension_ScrollView_setContainer"));
}

TEST_F(ExtensionBindingsTest, HotUpdateManagerDefaultsAndCounts)
{
    // The scratch folder is empty, so the manifest path names no file; the manager has to be
    // created all the same.
    run("manager = fw.AssetsManagerEx:create(storage .. 'project.manifest', storage)");
    EXPECT_EQ(value("tolua.type(manager)"), "fw.AssetsManagerEx");
    EXPECT_EQ(value("tolua.type(fw.AssetsManagerEx:new(storage .. 'project.manifest', storage))"),
              "fw.AssetsManagerEx");
    EXPECT_EQ(value("manager:getStoragePath()"), folder.string() + "/");
    // Returns the manager rather than nil, so the call can be chained like the setters.
    EXPECT_EQ(value("tolua.type(manager:downloadFailedAssets())"), "fw.AssetsManagerEx");
    expectError("manager:downloadFailedAssets(1, 2)",
                wrongCount("fw.AssetsManagerEx:downloadFailedAssets", 2, 0, " \n"));
    // The create text ends with a line break and then a blank, whereas the method above ends with
    // a blank and then a line break. The checks depend on that order.
    expectError("fw.AssetsManagerEx:create('a')", wrongCount("fw.AssetsManagerEx:create", 1, 2, "\n "));
    expectError("fw.AssetsManagerEx:create('a', {})", invalidArguments("lua_fw_extension_AssetsManagerEx_create"));
    // No local manifest was read: the manager's manifest says so.
    EXPECT_EQ(value("manager:getLocalManifest() == nil or not manager:getLocalManifest():isLoaded()"), "true");

    run("package = fw.AssetsManager:new()");
    // Three empty strings joined by two bars leave "||"; a nil from one of the getters would raise
    // an error in the concatenation instead.
    EXPECT_EQ(value("package:getPackageUrl() .. '|' .. package:getVersionFileUrl() .. '|' .. package:getStoragePath()"),
              "||");
    // The count of 6 covers three strings and the three handlers, so leaving the handlers out is
    // an error; they have to be passed as nil.
    expectError("fw.AssetsManager:create('a', 'b', 'c')", wrongCount("fw.AssetsManager:create", 3, 6, "\n "));
}

TEST_F(ExtensionBindingsTest, UpdateEventValuesKeepTheirWidths)
{
    // Three arguments are the minimum. Percentages, size, codes, asset id and message then take
    // the defaults that the first check reads back.
    run("manager = fw.AssetsManagerEx:create(storage .. 'project.manifest', storage)\n"
        "event = fw.EventAssetsManagerEx:new('name', manager, 5)");
    EXPECT_EQ(value("event:getPercent() .. ',' .. event:getTotalSize() .. ',' .. event:getPercentByFile() .. ',' .. "
                    "event:getCURLECode() .. ',' .. event:getCURLMCode() .. ',[' .. event:getAssetId() .. "
                    "event:getMessage() .. ']'"),
              "0,0,0,0,0,[]");
    EXPECT_EQ(value("event:getEventCode()"), "5");
    EXPECT_EQ(value("rawequal(event:getAssetsManagerEx(), manager)"), "true");
    // 2^40 + 1 needs 41 significant bits. A double holds it exactly, but a float has 24 bits and
    // rounds it to 2^40. The total size must come back whole, while the percentage is expected to
    // come back changed.
    const std::string big = "2^40 + 1";
    run("big = fw.EventAssetsManagerEx:new('name', manager, 5, " + big + ", " + big + ")");
    EXPECT_EQ(value("big:getTotalSize() == " + big), "true");
    EXPECT_EQ(value("big:getPercent() == " + big), "false");
    // With three arguments the count is right, so the bad code 'x' is reported as an argument
    // error; the two-argument call below gets the count text.
    expectError("fw.EventAssetsManagerEx:new('name', manager, 'x')",
                invalidArguments("lua_fw_extension_EventAssetsManagerEx_constructor"));
    expectError("fw.EventAssetsManagerEx:new('name', manager)",
                wrongCount("fw.EventAssetsManagerEx:EventAssetsManagerEx", 2, 3, " \n"));
}

// Both listeners are added to the dispatcher for the same manager. The function given to init on a
// bare listener is accepted but not called, so bare stays 0; the function given to create receives
// the event.
TEST_F(ExtensionBindingsTest, OnlyTheScriptListenerHearsTheManagersEvents)
{
    run("manager = fw.AssetsManagerEx:create(storage .. 'project.manifest', storage)\n"
        "bare, heard = 0, {}\n"
        "plain = fw.EventListenerAssetsManagerEx:new()\n"
        "initialised = plain:init(manager, function() bare = bare + 1 end)\n"
        "listener = fw.EventListenerAssetsManagerEx:create(manager, function(event)\n"
        "  heard[#heard + 1] = tolua.type(event) .. ':' .. event:getEventCode() .. ':' .. event:getAssetId()\n"
        "end)\n"
        "dispatcher = fw.Director:getInstance():getEventDispatcher()\n"
        "dispatcher:addEventListenerWithFixedPriority(plain, 1)\n"
        "dispatcher:addEventListenerWithFixedPriority(listener, 2)");
    EXPECT_EQ(value("initialised"), "true");
    auto* manager = native<extension::AssetsManagerEx>("manager");
    ASSERT_NE(manager, nullptr);
    // The event name is derived from the manager, which is how the event reaches listeners made
    // for that manager. The event can live on the stack because dispatchEvent runs the listeners
    // before it returns.
    extension::EventAssetsManagerEx event(extension::EventAssetsManagerEx::eventNameFor(manager), manager,
                                          extension::EventAssetsManagerEx::EventCode::UPDATE_DONE, 100, 0, 0,
                                          "data.bin");
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    // The script sees the derived event type and not a plain custom event, with UPDATE_DONE as the
    // number 8 and the asset id unchanged.
    EXPECT_EQ(value("table.concat(heard, ';')"), "fw.EventAssetsManagerEx:8:data.bin");
    EXPECT_EQ(value("bare"), "0");
    // This hand-written create puts only "create" in its count text, without the class in front.
    expectError("fw.EventListenerAssetsManagerEx:create(manager)", wrongCount("create", 1, 2, " \n"));
    expectError("fw.EventListenerAssetsManagerEx:create(nil, function() end)",
                invalidArguments("lua_fw_extension_EventListenerAssetsManagerEx_create"));
    // Takes both listeners off the director's dispatcher, so they do not stay registered after
    // this test.
    run("dispatcher:removeEventListener(plain)\ndispatcher:removeEventListener(listener)");
}

TEST_F(ExtensionBindingsTest, ControlHandlersOnePerEventBit)
{
    // The mask 33 is 32 + 1, bits 5 and 0, so a single call registers the function under
    // CONTROL_EVENT_0 and CONTROL_EVENT_5.
    run("control = fw.Control:create()\n"
        "calls = {}\n"
        "control:registerControlEventHandler(function(sender, mask)\n"
        "  calls[#calls + 1] = tolua.type(sender) .. ':' .. mask\n"
        "end, 33)");
    auto* control = native<extension::Control>("control");
    ASSERT_NE(control, nullptr);
    ScriptHandlerMgr* registry = ScriptHandlerMgr::getInstance();
    // A handler id of 0 means that nothing is registered, as the check for bit 1 shows.
    EXPECT_NE(registry->getObjectHandler(control, HandlerType::CONTROL_EVENT_0), 0);
    EXPECT_NE(registry->getObjectHandler(control, HandlerType::CONTROL_EVENT_5), 0);
    EXPECT_EQ(registry->getObjectHandler(control, HandlerType::CONTROL_EVENT_1), 0);

    // One call with the same mask takes away the handler for bit 0 only and leaves bit 5
    // registered.
    run("control:unregisterControlEventHandler(33)");
    EXPECT_EQ(registry->getObjectHandler(control, HandlerType::CONTROL_EVENT_0), 0);
    ASSERT_NE(registry->getObjectHandler(control, HandlerType::CONTROL_EVENT_5), 0);
    // The kind left keeps its function.
    run("control:sendActionsForControlEvents(32)\ncontrol:sendActionsForControlEvents(1)");
    EXPECT_EQ(value("table.concat(calls, ';')"), "fw.Control:32");

    // These texts are matched to the blank: this one has two blanks after "Control", the register
    // text below only one.
    expectError("control:unregisterControlEventHandler()",
                "fw.Control:unregisterControlEventHandler function of Control  has wrong number of arguments: 0, "
                "was expecting 1\n");
    expectError("control:registerControlEventHandler(print)",
                "fw.Control:registerControlEventHandler function of Control has wrong number of arguments: 1, "
                "was expecting 2\n");
}

TEST_F(ExtensionBindingsTest, TableViewAsksItsScriptDataSource)
{
    // The global named table hides Lua's table library from here on, so later chunks in this test
    // cannot use table.concat.
    run("table = fw.TableView:create({width = 320, height = 100})");
    EXPECT_EQ(value("tolua.type(table)"), "fw.TableView");
    auto* table = native<extension::TableView>("table");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->getUsedCells().empty());

    // Kind 6 answers a row's width and height as two results, kind 7 the cell and kind 8 the
    // number of rows. All three must be in place before reloadData, which asks them for the
    // layout.
    run("table:registerScriptHandler(function(t, i) return 320, 60 end, 6)\n"
        "table:registerScriptHandler(function(t, i)\n"
        "  local cell = t:dequeueCell() or fw.TableViewCell:create()\n"
        "  return cell\n"
        "end, 7)\n"
        "table:registerScriptHandler(function(t) return 3 end, 8)\n"
        "table:reloadData()");
    EXPECT_EQ(table->getUsedCells().size(), 2u); // 100 high: two 60-high rows show
    // The container takes the height of all rows and not just the visible ones: 3 rows of 60 make
    // 180.
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(320, 180));
    // The index is read from a cell in use, so the lookup below asks for a row that is sure to
    // have a cell, whichever rows are showing.
    const std::string shown = std::to_string(table->getUsedCells().at(0)->getIdx());
    EXPECT_EQ(value("tolua.type(table:cellAtIndex(" + shown + "))"), "fw.TableViewCell");

    // A count handler that answers nonsense gives no cells.
    run("table:registerScriptHandler(function(t) return 'many' end, 8)\ntable:reloadData()");
    // The text 'many' counts as no rows, so the reload also has to give up the two cells shown
    // before.
    EXPECT_TRUE(table->getUsedCells().empty());

    expectError("fw.TableView:create()", "'create' function of TableView wrong number of arguments: 0, was "
                                         "expecting 1\n");
    expectError("table:registerScriptHandler(print)", wrongCount("fw.TableView:registerScriptHandler", 1, 2, "\n"));
    // setDataSource takes no argument, since the functions registered on the view itself act as
    // the source.
    expectError("table:setDataSource(1)",
                "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n");
}

TEST_F(ExtensionBindingsTest, ScrollHandlersHearTheirView)
{
    // Kind 0 hears scrolling, and setDelegate connects the view to it. On the table view it is
    // registered only after reloadData, so scrolling caused by the first layout is not recorded.
    // The brackets keep an argument that prints as nothing visible in the list.
    run("seen = {}\n"
        "scroll = fw.ScrollView:create({width = 100, height = 100})\n"
        "scroll:setDelegate()\n"
        "scroll:registerScriptHandler(function(...) seen[#seen + 1] = '[' .. tostring(select(1, ...)) .. ']' end, 0)\n"
        "scroll:setContentOffset({x = -10, y = 0})\n"
        "table = fw.TableView:create({width = 100, height = 100})\n"
        "table:setDelegate()\n"
        "table:registerScriptHandler(function(t) return 100, 40 end, 6)\n"
        "table:registerScriptHandler(function(t) return fw.TableViewCell:create() end, 7)\n"
        "table:registerScriptHandler(function(t) return 5 end, 8)\n"
        "table:reloadData()\n"
        "table:registerScriptHandler(function(t) seen[#seen + 1] = tolua.type(t) end, 0)\n"
        "table:setContentOffset({x = 0, y = -10})");
    EXPECT_EQ(value("seen[1]"), "[]");
    // Reads the last entry, because the list already holds those of the plain scroll view.
    EXPECT_EQ(value("seen[#seen]"), "fw.TableView");

    // A second delegate replaces the first; the handler stays.
    run("n = #seen\nscroll:setDelegate()\nscroll:setContentOffset({x = -20, y = 0})");
    EXPECT_EQ(value("#seen - n"), "1");
    // After unregistering, a further scroll leaves the count at 1, although the delegate is still
    // set.
    run("scroll:unregisterScriptHandler(0)\nscroll:setContentOffset({x = -30, y = 0})");
    EXPECT_EQ(value("#seen - n"), "1");
    expectError("scroll:setDelegate(1)",
                "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n");
    expectError("scroll:unregisterScriptHandler()",
                "fw.ScrollView:unregisterScriptHandler function of ScrollView  has wrong number of arguments: 0, was "
                "expecting 1\n");
}

TEST_F(ExtensionBindingsTest, PackageManagerDelegateIsMadeOnceAndGathersHandlers)
{
    // Taken before the first script function is registered, so the last check can show that each
    // reference was given back.
    const int references = functionReferences();
    run("package = fw.AssetsManager:create('https://example.invalid/p.zip', 'https://example.invalid/v', storage, "
        "nil, nil, nil)\n"
        "reports = {}\n"
        "package:setDelegate(function(p) reports[#reports + 1] = 'progress ' .. p end, 0)");
    auto* package = native<extension::AssetsManager>("package");
    ASSERT_NE(package, nullptr);
    // The first setDelegate leaves its adapter in the manager's user object. The later calls must
    // reuse it; a new one would lose the functions gathered so far.
    Ref* adapter = package->getUserObject();
    ASSERT_NE(adapter, nullptr);
    extension::AssetsManagerDelegateProtocol* delegate = package->getDelegate();

    run("package:setDelegate(function(code) reports[#reports + 1] = 'error ' .. code end, 2)\n"
        "package:setDelegate(function() reports[#reports + 1] = 'done' end, 1)");
    EXPECT_EQ(package->getUserObject(), adapter);
    EXPECT_EQ(package->getDelegate(), delegate);
    // Calls the delegate directly, so no download is needed. Each call must find the function of
    // its own kind: 0 for progress, 2 for errors and 1 for success. UNZIP_FAILED arrives as 3.
    delegate->onProgress(40);
    delegate->onError(extension::AssetsManager::ErrorCode::UNZIP_FAILED);
    delegate->onSuccess();
    EXPECT_EQ(value("table.concat(reports, ';')"), "progress 40;error 3;done");

    expectError("package:setDelegate(print)", wrongCount("fw.AssetsManager:setDelegate", 1, 2, "\n"));
    // The number of arguments is right, but 7 is not a kind of handler, so the argument text is
    // expected.
    expectError("package:setDelegate(print, 7)", invalidArguments("lua_fw_extension_AssetsManager_setDelegate"));

    // The manager goes, and with it the adapter and the functions it held.
    run("package = nil");
    // Clearing the pool must be enough to free the manager; no garbage collection is forced first.
    // After this the adapter pointer serves only as a lookup key and must not be dereferenced.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(ScriptHandlerMgr::getInstance()->getObjectHandlers().count(adapter), 0u);
    EXPECT_EQ(functionReferences(), references);
}

TEST_F(ExtensionBindingsTest, AParticlePoolListsItsActiveParticlesAndKeepsItsSystem)
{
    run("system = fw.ParticleSystem3D:new()");
    auto* system = native<ParticleSystem3D>("system");
    ASSERT_NE(system, nullptr);
    // The test's own reference. It keeps the system and the pool reference below valid after the
    // script has let go, and it accounts for one in each count checked at the end.
    system->retain();
    ParticlePool& pool = system->getParticlePool();
    for (int i = 0; i < 3; ++i) {
        // The pool takes over the particles; deleteAllParticles at the end frees them.
        pool.addParticle(new Particle3D());
    }
    // Added particles start idle, so three in the pool still give an empty list.
    EXPECT_EQ(value("#system:getParticlePool():getActiveDataList()"), "0");
    // Activates two of the three: the first gets position (1, -1, 0.5) and width 10, the second
    // (2, -2, 0.5) and width 20.
    for (float x : {1.0f, 2.0f}) {
        Particle3D* particle = pool.activateParticle();
        particle->position = Vec3(x, -x, 0.5f);
        particle->width = 10 * x;
    }
    run("pool = system:getParticlePool()");
    EXPECT_EQ(value("tolua.type(pool)"), "fw.ParticlePool");
    // Entries follow the order of activation, so [2] is the particle at x = 2. Height, colour,
    // orientation and texture corner were not set above and show the defaults of a new particle.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"#pool:getActiveDataList()", "2"},
        {"pool:getActiveDataList()[2].position.x", "2"},
        {"pool:getActiveDataList()[2].position.y", "-2"},
        {"pool:getActiveDataList()[1].width", "10"},
        {"pool:getActiveDataList()[1].height", "1"},
        {"pool:getActiveDataList()[1].color.w", "1"},
        {"pool:getActiveDataList()[1].orientation.w", "1"},
        {"pool:getActiveDataList()[1].uvRightTop.x", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
    expectError("system:getParticlePool(1)", wrongCount("fw.ParticleSystem3D:getParticlePool", 1, 0, " \n"));
    expectError("pool:getActiveDataList(1)", wrongCount("fw.ParticlePool:getActiveDataList", 1, 0, " \n"));
    // The dot call passes the system as self. It is a valid object of another class, so the type
    // check on the receiver has to refuse it.
    expectError("pool.getActiveDataList(system)",
                "invalid 'self' in function 'lua_fw_extension_ParticlePool_getActiveDataList'");

    // The pool value holds its system: the script's own reference can go.
    run("system = nil collectgarbage() collectgarbage()");
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The two references are the test's own and the one held through the pool value.
    EXPECT_EQ(system->getReferenceCount(), 2u);
    EXPECT_EQ(value("#pool:getActiveDataList()"), "2");
    run("pool = nil collectgarbage() collectgarbage()");
    PoolManager::getInstance()->getCurrentPool()->clear();
    // With the pool value collected, only the reference taken by retain is left.
    EXPECT_EQ(system->getReferenceCount(), 1u);
    // pool is a reference into the system, so it has to be emptied before the release that drops
    // the last reference.
    pool.deleteAllParticles();
    system->release();
}

} // namespace
} // namespace fw::test
