// Every generated binding called with numbers no setting can be: NaN, both
// infinities and 2^31, one number argument (or every number of one record
// argument) at a time, the others ordinary. The call list comes from the
// generators' manifests, so a new row is swept as soon as it is bound. Each
// call gets a fresh object of its class; a call may raise or refuse, but the
// process (under the sanitizers) must go on. FW_SWEEP_TRACE=1 prints each call
// before it is made, to name the one a sanitizer stops at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_auto.hpp"
#include "scripting/lua-bindings/auto/atl/lua_fw_studio_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/3d/lua_fw_3d_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/atloader/lua_fw_atloader_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/extension/lua_fw_extension_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/navmesh/lua_fw_navmesh_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/physics/lua_fw_physics_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/physics3d/lua_fw_physics3d_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/resonance/lua_fw_resonance_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/scenebuilder/lua_fw_scenebuilder_manifest.hpp"
#include "scripting/lua-bindings/auto/fw/textureatlas/lua_fw_textureatlas_manifest.hpp"
#include "scripting/lua-bindings/auto/fwexp/audioengine/lua_fw_audioengine_manifest.hpp"
#include "scripting/lua-bindings/auto/fwexp/tilemap/lua_fw_experimental_manifest.hpp"
#include "scripting/lua-bindings/auto/fwexp/video/lua_fw_experimental_video_manifest.hpp"
#include "scripting/lua-bindings/auto/fwexp/webview/lua_fw_experimental_webview_manifest.hpp"
#include "scripting/lua-bindings/auto/fwui/lua_fw_ui_manifest.hpp"
#include "scripting/lua-bindings/auto/lua_fw_manifest.hpp"
#include "scripting/lua-bindings/auto/sn/lua_fw_sinew_manifest.hpp"
#include "scripting/lua-bindings/manual/3d/lua_fw_3d_manual.hpp"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"
#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"
#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"
#include "scripting/lua-bindings/manual/navmesh/lua_fw_navmesh_manual.hpp"
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"
#include "scripting/lua-bindings/manual/resonance/lua_resonance_manual.hpp"
#include "scripting/lua-bindings/manual/scenebuilder/lua_fw_scenebuilder_manual.hpp"
#include "scripting/lua-bindings/manual/sinew/lua_fw_sinew_manual.hpp"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::test {
namespace {

using luabind::Manifest;
using luabind::ManifestClass;
using luabind::ManifestMethod;
using luabind::MethodKind;

// Writes one small Lua chunk per call and runs it through attempt. The test finds a manifest by
// name and sweep walks its classes and methods: formsOf splits the argument lists, maker finds an
// expression for the object, and ordinary and record spell the arguments as Lua source, as these
// entries are. SetUp has to register the modules first, because the expressions use their classes.
// What a call returns is not checked; the test passes when the process gets to the end.
const char* const kBadNumbers[] = {"0/0", "math.huge", "-math.huge", "2^31"};

// Objects of classes that no argument-free creator makes.
const std::map<std::string, std::string>& madeWithArguments()
{
    // Keyed by Lua type name. maker looks here before it tries the plain creators, and the
    // expression is pasted into every call, so it is evaluated anew each time.
    static const std::map<std::string, std::string> makers = {
        {"fw.PhysicsWorld", "fw.Scene:createWithPhysics():getPhysicsWorld()"},
        {"fw.PhysicsShape", "fw.PhysicsShapeCircle:create(1)"},
        {"fw.PhysicsShapePolygon", "fw.PhysicsShapeBox:create({width = 1, height = 1})"},
        {"fw.PhysicsJoint",
         "fw.PhysicsJointPin:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), {x = 0, y = 0})"},
        {"fw.PhysicsJointLimit", "fw.PhysicsJointLimit:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), {x "
                                 "= 0, y = 0}, {x = 1, y = 0})"},
        {"fw.PhysicsJointMotor", "fw.PhysicsJointMotor:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), 1)"},
        {"fw.PhysicsJointRatchet",
         "fw.PhysicsJointRatchet:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), 0, 1)"},
        {"fw.PhysicsJointDistance", "fw.PhysicsJointDistance:construct(fw.PhysicsBody:create(), "
                                    "fw.PhysicsBody:create(), {x = 0, y = 0}, {x = 1, y = 0})"},
        {"fw.PhysicsJointGear",
         "fw.PhysicsJointGear:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), 0, 1)"},
        {"fw.PhysicsJointRotarySpring",
         "fw.PhysicsJointRotarySpring:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), 1, 1)"},
        {"fw.PhysicsJointGroove", "fw.PhysicsJointGroove:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), "
                                  "{x = 0, y = 0}, {x = 1, y = 0}, "
                                  "{x = 0, y = 0})"},
        {"fw.PhysicsJointRotaryLimit",
         "fw.PhysicsJointRotaryLimit:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create())"},
        {"fw.PhysicsJointSpring", "fw.PhysicsJointSpring:construct(fw.PhysicsBody:create(), fw.PhysicsBody:create(), "
                                  "{x = 0, y = 0}, {x = 1, y = 0}, "
                                  "1, 1)"},
        {"fw.Physics3DObject",
         "fw.Physics3DRigidBody:create({mass = 1, shape = fw.Physics3DShape:createBox({x = 1, y = 1, z = 1})})"},
    };
    return makers;
}

// Calls that cannot be made in a test process whatever their numbers: they
// end the program or hand the thread to a loop of their own.
const std::set<std::string> kNotCalled = {
    "fw.Director:mainLoop",
};

// Matches the whole word as the manifest spells it. A number type that is not in the set is not
// swept.
bool isNumberWord(const std::string& word)
{
    static const std::set<std::string> words = {"int",   "unsigned int", "unsigned short", "unsigned char",
                                                "float", "double",       "long",           "ssize_t"};
    return words.count(word) != 0;
}

// The number fields of each record argument; its fields are all set to one
// value.
const std::map<std::string, std::vector<std::string>>& recordFields()
{
    // The names become keys of a Lua table, so they have to be the ones the conversions read.
    // Adding a word here also makes isSweptWord accept it. Mat4 is absent because it is passed by
    // position.
    static const std::map<std::string, std::vector<std::string>> fields = {
        {"Vec2", {"x", "y"}},
        {"Vec3", {"x", "y", "z"}},
        {"Vec4", {"x", "y", "z", "w"}},
        {"Quaternion", {"x", "y", "z", "w"}},
        {"Size", {"width", "height"}},
        {"Rect", {"x", "y", "width", "height"}},
        {"Color3B", {"r", "g", "b"}},
        {"Color4B", {"r", "g", "b", "a"}},
        {"Color4F", {"r", "g", "b", "a"}},
        {"AffineTransform", {"a", "b", "c", "d", "tx", "ty"}},
        {"PhysicsMaterial", {"density", "restitution", "friction"}},
    };
    return fields;
}

// Spells a record with the same value in every field: record("Vec2", "0/0") gives "{x = 0/0, y =
// 0/0, }", whose trailing comma Lua allows. The word must be Mat4 or a key of recordFields, since
// at() throws for any other; isSweptWord together with isNumberWord keeps callers to that.
std::string record(const std::string& word, const std::string& value)
{
    // A matrix is a plain array of 16 values with no field names.
    if (word == "Mat4") {
        std::string table = "{";
        for (int i = 0; i < 16; ++i) {
            table += value + ",";
        }
        return table + "}";
    }
    std::string table = "{";
    for (const std::string& field : recordFields().at(word)) {
        table += field + " = " + value + ", ";
    }
    return table + "}";
}

bool isSweptWord(const std::string& word)
{
    return isNumberWord(word) || word == "Mat4" || recordFields().count(word) != 0;
}

// An ordinary value for an argument that is not swept.
std::string ordinary(const std::string& word)
{
    if (isNumberWord(word)) {
        return "1";
    }
    // The identity matrix, so that a call sweeping another argument does not also get a degenerate
    // matrix.
    if (word == "Mat4") {
        return "{1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}";
    }
    // Has to come before the general record branch, which would set all six fields to 1. That
    // gives a * d - b * c = 0, a transform with no inverse; the identity used here has 1.
    if (word == "AffineTransform") {
        return "{a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0}";
    }
    if (recordFields().count(word) != 0) {
        return record(word, "1");
    }
    if (word == "bool") {
        return "false";
    }
    if (word == "string") {
        return "'a'";
    }
    if (word == "function") {
        return "function() end";
    }
    if (word == "BlendFunc") {
        return "{src = 1, dst = 0}";
    }
    // The exact word is tested before the prefix test below, which would otherwise turn it into an
    // empty table.
    if (word == "Value") {
        return "1";
    }
    if (word == "AnimationInfo") {
        return "{name = 'a', startIndex = 0, endIndex = 1}";
    }
    // "list" may stand anywhere in the word, while rfind with position 0 matches only words that
    // begin with "Value". An empty table does for all of these.
    if (word.find("list") != std::string::npos || word.rfind("Value", 0) == 0 || word == "string map" ||
        word == "FontDefinition" || word == "TTFConfig" || word == "Texture2D::TexParams" ||
        word == "NavMeshAgentParameters") {
        return "{}";
    }
    // Objects: nil passes every object conversion as "no object".
    return "nil";
}

// The argument types of one overload, in call order.
struct Form {
    std::vector<std::string> words;
};

// "2:float;float|1:Vec2" as the generator writes a row's forms.
std::vector<Form> formsOf(const ManifestMethod& method)
{
    // The example above gives two forms, {float, float} and {Vec2}. Each form is swept by itself,
    // so every overload is reached.
    std::vector<Form> forms;
    // A null list becomes empty text. getline then fails at once and the method has no forms.
    std::stringstream all(method.forms != nullptr ? method.forms : "");
    std::string text;
    while (std::getline(all, text, '|')) {
        Form form;
        const size_t colon = text.find(':');
        // Cuts at the first colon only, so the count goes but a type such as
        // "Texture2D::TexParams" keeps its own colons. Text without a colon is taken whole.
        std::stringstream words(colon == std::string::npos ? text : text.substr(colon + 1));
        std::string word;
        while (std::getline(words, word, ';')) {
            if (!word.empty()) {
                form.words.push_back(word);
            }
        }
        forms.push_back(form);
    }
    return forms;
}

class ScriptArgumentSweepTest : public LuaScriptTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp has run and the test body is not entered, but
        // TearDown still is; it looks at gl.context to tell the two cases apart.
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        LuaScriptTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        Director::getInstance()->setOpenGLView(view);
        // Gives up the reference from new, now that the director has been handed the view.
        view->release();
        lua_State* L = this->L();
        // The parts the application registers, in its order.
        register_resonance_module(L);
        register_scenebuilder_module(L);
        register_atelier_module(L);
        register_ui_module(L);
        register_extension_module(L);
        register_sinew_module(L);
        register_all_fw_3d_manual(L);
        register_audioengine_module(L);
        register_all_fw_physics3d_manual(L);
        register_all_fw_navmesh_manual(L);
        // Puts the globals table on the stack for the studio registration and takes it off
        // afterwards.
        lua_getglobal(L, "_G");
        register_all_fw_studio(L);
        lua_pop(L, 1);
        // Drops whatever the registrations left behind, so the tests start from an empty stack.
        lua_settop(L, 0);
        // Only the presence of the variable counts, so FW_SWEEP_TRACE=0 turns the trace on as
        // well.
        trace = std::getenv("FW_SWEEP_TRACE") != nullptr;
    }

    void TearDown() override
    {
        // Without a context the base SetUp never ran, so its TearDown must not run either.
        if (!gl.context) {
            return;
        }
        // The script engine goes first, while the context is still open, so that GL objects
        // released on the way still have one.
        LuaScriptTest::TearDown();
        gl.close();
    }

    // Runs code in a protected call; whether it ran without raising.
    bool attempt(const std::string& code)
    {
        if (trace) {
            // stderr is not buffered, so the line is out even if the call ends the process.
            std::fprintf(stderr, "sweep: %s\n", code.c_str());
        }
        lua_settop(L(), 0);
        // Code that does not compile is not run. Either failure leaves an error message on the
        // stack, which the lua_settop below removes along with a result. For sweep's chunks the
        // inner pcall already catches what the binding raises, so false there means that the chunk
        // did not compile or that building its arguments raised.
        const bool ran = luaL_loadstring(L(), code.c_str()) == 0 && lua_pcall(L(), 0, 1, 0) == 0;
        lua_settop(L(), 0);
        return ran;
    }

    // The Lua expression that makes a fresh object of the class, or "" when
    // none can be made without arguments on this host.
    std::string maker(const ManifestClass& c)
    {
        const std::string type = c.luaType;
        const auto given = madeWithArguments().find(type);
        if (given != madeWithArguments().end()) {
            // Only userdata is asked for here, not the exact type: the entry for fw.PhysicsShape,
            // for instance, makes a circle.
            return attempt("assert(type(" + given->second + ") == 'userdata')") ? given->second : "";
        }
        // Tried in this order, and the first that works is taken. The result must have exactly the
        // wanted type, so a creator inherited from a base class that returns a base object is
        // turned down.
        for (const char* how : {":create()", ":new()", ":getInstance()"}) {
            const std::string expression = type + how;
            if (attempt("local o = " + expression + " assert(type(o) == 'userdata' and tolua.type(o) == '" + type +
                        "')")) {
                return expression;
            }
        }
        return "";
    }

    // Makes one call for each swept argument and bad number. A form "float;Vec2" has two swept
    // arguments and so makes eight calls: four with a bad float and an ordinary Vec2, then four
    // the other way round.
    void sweep(const Manifest& manifest)
    {
        std::vector<std::string> notMade;
        size_t calls = 0;
        for (int i = 0; i < manifest.classCount; ++i) {
            const ManifestClass& c = manifest.classes[i];
            if (c.bare || c.methodCount == 0) {
                continue;
            }
            // Lua text, not an object. It is looked up at the first member method that needs it
            // and reused for the rest of the class, while each call evaluates it again.
            std::string self;
            for (int k = 0; k < c.methodCount; ++k) {
                const ManifestMethod& m = c.methods[k];
                // Passes over rows with no function to call, constructors, and the methods that
                // would not return.
                if (m.function == nullptr || m.kind == MethodKind::Constructor || kNotCalled.count(m.display) != 0) {
                    continue;
                }
                std::vector<Form> forms = formsOf(m);
                // Methods with nothing to sweep in any form are dropped here, before an object is
                // made for them.
                bool swept = false;
                for (const Form& form : forms) {
                    for (const std::string& word : form.words) {
                        swept = swept || isSweptWord(word);
                    }
                }
                if (!swept) {
                    continue;
                }
                if (m.kind == MethodKind::Member && self.empty()) {
                    self = maker(c);
                    if (self.empty()) {
                        notMade.push_back(c.luaType);
                        // Leaving the class at once keeps its name from being listed again for the
                        // next member method.
                        break;
                    }
                }
                // Lua source cannot name a C function, so it is stored in a global that the chunks
                // call. The next method overwrites it, so its calls must be finished by then.
                lua_pushcfunction(L(), m.function);
                lua_setglobal(L(), "__sweep");
                // The binding is called without the colon syntax, so its first argument is written
                // out: the class table for a static method, an object for a member.
                const std::string target = m.kind == MethodKind::Static ? std::string(c.luaType) : self;
                for (const Form& form : forms) {
                    for (size_t at = 0; at < form.words.size(); ++at) {
                        if (!isSweptWord(form.words[at])) {
                            continue;
                        }
                        for (const char* bad : kBadNumbers) {
                            // A finished chunk reads like "pcall(__sweep, fw.Node:create(), 0/0,
                            // 1) -- name". The object expression is an argument of pcall, so it is
                            // evaluated before the protection starts; an error there is caught by
                            // attempt instead.
                            std::string call = "pcall(__sweep, " + target;
                            for (size_t a = 0; a < form.words.size(); ++a) {
                                const std::string& word = form.words[a];
                                call += ", ";
                                if (a != at) {
                                    call += ordinary(word);
                                } else if (isNumberWord(word)) {
                                    call += bad;
                                } else {
                                    call += record(word, bad);
                                }
                            }
                            // The name follows as a Lua comment: it shows in the trace and changes
                            // nothing in the call.
                            call += ") -- " + std::string(m.display);
                            attempt(call);
                            // Counts calls tried, whether or not they raised.
                            ++calls;
                        }
                    }
                }
                // What the calls made is let go, as at the end of a frame.
                PoolManager::getInstance()->getCurrentPool()->clear();
                // Runs after the pool is emptied and frees the Lua side of those objects. It is
                // done once per method because a full collection after every call would be slow.
                attempt("collectgarbage()");
            }
        }
        std::string skipped;
        for (const std::string& name : notMade) {
            skipped += " " + name;
        }
        // Each skipped name brings its own leading space, which is why the format has none after
        // the colon.
        std::printf("%s: %zu calls; classes with no object made headless:%s\n", manifest.name, calls, skipped.c_str());
    }

    HeadlessGL gl;
    bool trace = false;
};

// Compares with the name stored in the manifest itself and gives null for an unknown one, which
// the test reports as a failure.
const Manifest* manifestNamed(const std::string& name)
{
    for (const Manifest* m :
         {&luabind::manifest_fw(), &luabind::manifest_fw_textureatlas(), &luabind::manifest_fw_3d(),
          &luabind::manifest_fw_resonance(), &luabind::manifest_fw_physics(), &luabind::manifest_fw_navmesh(),
          &luabind::manifest_fw_physics3d(), &luabind::manifest_fw_extension(), &luabind::manifest_fw_scenebuilder(),
          &luabind::manifest_fw_audioengine(), &luabind::manifest_fw_ui(), &luabind::manifest_fw_experimental(),
          &luabind::manifest_fw_experimental_video(), &luabind::manifest_fw_experimental_webview(),
          &luabind::manifest_fw_sinew(), &luabind::manifest_fw_studio(), &luabind::manifest_fw_atloader()}) {
        if (name == m->name) {
            return m;
        }
    }
    return nullptr;
}

TEST_P(ScriptArgumentSweepTest, NoNumberStopsTheProcess)
{
    const Manifest* manifest = manifestNamed(GetParam());
    // Ends the test here for an unknown name, before the pointer is followed.
    ASSERT_NE(manifest, nullptr) << GetParam();
    sweep(*manifest);
}

// A module must be named both here and in manifestNamed: listed only here it fails the lookup,
// listed only there it is not swept. The parameter becomes the end of the test's name, where gtest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modules, ScriptArgumentSweepTest,
                         ::testing::Values("fw", "fw_textureatlas", "fw_3d", "fw_resonance", "fw_physics", "fw_navmesh",
                                           "fw_physics3d", "fw_extension", "fw_scenebuilder", "fw_audioengine", "fw_ui",
                                           "fw_experimental", "fw_experimental_video", "fw_experimental_webview",
                                           "fw_sinew", "fw_studio", "fw_atloader"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace fw::test
