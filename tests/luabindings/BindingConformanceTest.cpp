// Every generated class and method, walked from the generators' manifests:
// registration names, base chain and type-map entries; the class tables hold
// exactly the bound rows; each binding's wrong-count text, its expected count
// and ending; static calls with dot syntax; member calls on anything but a
// live object of the class.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "lua_probe_manifest.hpp"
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
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"
#include "scripting/lua-bindings/manual/audioengine/lua_audioengine_manual.hpp"
#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"
#include "scripting/lua-bindings/manual/fwexp/lua_fw_experimental_manual.hpp"
#include "scripting/lua-bindings/manual/navmesh/lua_fw_navmesh_manual.hpp"
#include "scripting/lua-bindings/manual/physics/lua_fw_physics_manual.hpp"
#include "scripting/lua-bindings/manual/physics3d/lua_fw_physics3d_manual.hpp"
#include "scripting/lua-bindings/manual/scenebuilder/lua_fw_scenebuilder_manual.hpp"
#include "scripting/lua-bindings/manual/sinew/lua_fw_sinew_manual.hpp"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

namespace fw::test {
namespace {

using luabind::Manifest;
using luabind::ManifestClass;
using luabind::ManifestMethod;
using luabind::MethodKind;

// Holds the live Lua state against two descriptions of it: the generators' manifests and the lists
// of names that hand-written code registers. Each test walks manifest, class and method in nested
// loops, and the ones that call bindings skip rows that are pending or replaced by hand. Classes
// are inspected through raw table access on the Lua stack, which is emptied between classes, while
// calls are made from script text and judged by their error. The list returned here sets the reach
// of every test, so a module left out of it goes unchecked.
std::vector<const Manifest*> manifests()
{
    return {&luabind::manifest_fw(),
            &luabind::manifest_fw_textureatlas(),
            &luabind::manifest_fw_3d(),
            &luabind::manifest_fw_resonance(),
            &luabind::manifest_fw_physics(),
            &luabind::manifest_fw_navmesh(),
            &luabind::manifest_fw_physics3d(),
            &luabind::manifest_fw_extension(),
            &luabind::manifest_fw_scenebuilder(),
            &luabind::manifest_fw_audioengine(),
            &luabind::manifest_fw_ui(),
            &luabind::manifest_fw_experimental(),
            &luabind::manifest_fw_experimental_video(),
            &luabind::manifest_fw_experimental_webview(),
            &luabind::manifest_fw_sinew(),
            &luabind::manifest_fw_studio(),
            &luabind::manifest_fw_atloader(),
            &luabind::manifest_probe()};
}

// What the modules' hand-written registrations store into a class table.
std::vector<std::string> handWrittenNames(const char* luaType)
{
    // The lists are joined without removing repeats; the test that counts functions puts them into
    // a set. A module whose hand-written names are not added here would make that count come out
    // too high.
    std::vector<std::string> names = luamanual::handWrittenNames(luaType);
    for (const std::string& name : luamanual::audioEngineHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::uiHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::extensionHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::physicsHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::navMeshHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::physics3DHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::experimentalHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::threeDHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::sceneBuilderHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::sinewHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    for (const std::string& name : luamanual::atelierHandWrittenNames(luaType)) {
        names.push_back(name);
    }
    return names;
}

// An exact, case-sensitive match. It looks only at the given type's own list, so a hand-written
// method of a base class does not count for its subclasses.
bool isHandWritten(const char* luaType, const char* name)
{
    for (const std::string& known : handWrittenNames(luaType)) {
        if (known == name) {
            return true;
        }
    }
    return false;
}

class BindingConformanceTest : public BindingTest {
protected:
    // The class table fw.X (left on the stack).
    void pushClassTable(const Manifest& m, const ManifestClass& c)
    {
        lua_getglobal(L(), m.module);
        ASSERT_TRUE(lua_istable(L(), -1)) << m.module;
        lua_pushstring(L(), c.name);
        // A raw read, so that a class missing from its module is not supplied by a metatable.
        lua_rawget(L(), -2);
        // Takes out the module table underneath, so the stack grows by the class table alone.
        lua_remove(L(), -2);
    }

    // A user data of the class around an address nothing is behind: the
    // failures below are raised before any native call could use it.
    void setDummy(const char* luaType)
    {
        // The block gives the object a non-null address of its own, so the binding's check of self
        // passes and a later check has to fail.
        _dummies.push_back(std::make_unique<char[]>(64));
        tolua_pushusertype(L(), _dummies.back().get(), luaType);
        lua_setglobal(L(), "object");
    }

    // nils(3) gives "nil, nil, nil" and nils(0) an empty string. Nils written out in a call still
    // count as arguments, so any count can be made without knowing the parameter types.
    static std::string nils(int count)
    {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += i ? ", nil" : "nil";
        }
        return list;
    }

    // Bit n of accepted is set when the binding takes n arguments. With bits 1 and 2 set the
    // result is 2; with none set it is -1, so the caller then tries 0 arguments. The constant is
    // 64 bits wide because n runs past 31.
    static int highestAccepted(const ManifestMethod& method)
    {
        int highest = -1;
        for (int n = 0; n < 64; ++n) {
            if (method.accepted & (uint64_t{1} << n)) {
                highest = n;
            }
        }
        return highest;
    }

    // Keeps each block until the test ends, so that no address is used twice. tolua++ finds user
    // data by address and could otherwise hand back an object pushed earlier for another class.
    std::vector<std::unique_ptr<char[]>> _dummies;
};

// For each class, compares the table scripts see with the registered metatable, then the link to
// its base, then the two maps from C++ names to Lua types.
TEST_F(BindingConformanceTest, ClassesAreRegisteredUnderTheirNamesWithTheirBases)
{
    for (const Manifest* m : manifests()) {
        // An empty manifest would let every loop over it pass without checking anything.
        ASSERT_GT(m->classCount, 0);
        for (int i = 0; i < m->classCount; ++i) {
            const ManifestClass& c = m->classes[i];
            SCOPED_TRACE(c.luaType);
            EXPECT_EQ(std::string(c.luaType), std::string(m->module) + "." + c.name);

            pushClassTable(*m, c);
            luaL_getmetatable(L(), c.luaType);
            ASSERT_TRUE(lua_istable(L(), -1));
            // Raw equality asks for the same table, not one with equal contents. The class table
            // lies at index 1 and the registered metatable at index 2.
            EXPECT_TRUE(lua_rawequal(L(), -1, -2)) << "the module field is the type's class table";
            // The class table's metatable is its base's, or tolua++'s common
            // class; a base that no registration creates (atl.ProcessBase)
            // gives it none, so it inherits nothing.
            luaL_getmetatable(L(), *c.base ? c.base : "tolua_commonclass");
            // An unregistered type name yields nil. Popping it brings the class's own table back
            // to the top, ready for the check that it has no metatable.
            if (lua_isnil(L(), -1)) {
                lua_pop(L(), 1);
                EXPECT_FALSE(lua_getmetatable(L(), -1)) << "base " << c.base;
            } else {
                // The base's table is on top, so the class is at -2. Its metatable is pushed above
                // both, which makes the last two entries the pair to compare.
                ASSERT_TRUE(lua_getmetatable(L(), -2));
                EXPECT_TRUE(lua_rawequal(L(), -1, -2)) << "base " << c.base;
            }
            // The branches above leave different numbers of values behind, and the user type check
            // below reads index 1, so the stack has to start empty.
            lua_settop(L(), 0);

            if (*c.base) {
                setDummy(c.luaType);
                lua_getglobal(L(), "object");
                // An object pushed as the derived type must pass as its base, which tests the
                // recorded chain of bases and not only the metatable link.
                EXPECT_TRUE(luaval_is_usertype(L(), 1, c.base, 0));
                lua_settop(L(), 0);
            }
            EXPECT_EQ(g_luaType[c.runtimeName], c.luaType) << c.runtimeName;
            // A class-table key two modules share (fwui.ScrollView and the
            // extension's fw.ScrollView) names the type registered last.
            std::set<std::string> sharing;
            // Gathers the Lua types of all classes with this key. The class itself is among them,
            // so the set never ends up empty.
            for (const Manifest* other : manifests()) {
                for (int k = 0; k < other->classCount; ++k) {
                    if (std::string(other->classes[k].name) == c.name) {
                        sharing.insert(other->classes[k].luaType);
                    }
                }
            }
            // With one type the entry must be exactly that. With two, such as fwui.ScrollView and
            // fw.ScrollView, either is accepted, since the manifests do not tell which was
            // registered last.
            if (sharing.size() == 1) {
                EXPECT_EQ(g_typeCast[c.name], c.luaType);
            } else {
                EXPECT_EQ(sharing.count(g_typeCast[c.name]), 1u) << g_typeCast[c.name];
            }
        }
    }
}

// Checks both directions: each manifest row is looked up in the class table, then the table's
// functions are counted to find extras that no list names.
TEST_F(BindingConformanceTest, ClassTablesHoldExactlyTheBoundRows)
{
    for (const Manifest* m : manifests()) {
        for (int i = 0; i < m->classCount; ++i) {
            const ManifestClass& c = m->classes[i];
            SCOPED_TRACE(c.luaType);
            pushClassTable(*m, c);
            // The hand-written methods stored after the generated ones take
            // their names over and add their own.
            const std::vector<std::string> handWritten = handWrittenNames(c.luaType);
            // A set, so a generated method replaced by a hand-written one of the same name counts
            // once.
            std::set<std::string> named(handWritten.begin(), handWritten.end());
            for (int k = 0; k < c.methodCount; ++k) {
                const ManifestMethod& method = c.methods[k];
                lua_pushstring(L(), method.luaName);
                // A raw read, since an inherited method of the same name must not pass for one
                // bound on this class.
                lua_rawget(L(), -2);
                // Asked before pending, because a row the generator has not bound may still be
                // supplied by hand. The function is then not the manifest's, so only its being a C
                // function is checked.
                if (isHandWritten(c.luaType, method.luaName)) {
                    EXPECT_TRUE(lua_iscfunction(L(), -1)) << method.luaName << " is hand-written";
                } else if (method.pending) {
                    EXPECT_TRUE(lua_isnil(L(), -1)) << method.luaName << " is not bound yet";
                } else {
                    named.insert(method.luaName);
                    EXPECT_EQ(lua_tocfunction(L(), -1), method.function) << method.luaName;
                    // Searching backwards from position 0 can only match at the start, so this
                    // tests for the prefix made from the manifest's name.
                    EXPECT_EQ(std::string(method.binding).rfind("lua_" + std::string(m->name) + "_", 0), 0u);
                }
                lua_pop(L(), 1);
            }
            // Nothing else that looks like a method: tolua++'s own entries
            // start with "__" or ".".
            int functions = 0;
            lua_pushnil(L());
            while (lua_next(L(), -2) != 0) {
                // The key's type is checked first because lua_tostring turns a number key into a
                // string in place, which would confuse the next lua_next.
                const char* key = lua_type(L(), -2) == LUA_TSTRING ? lua_tostring(L(), -2) : nullptr;
                if (key && lua_iscfunction(L(), -1) && key[0] != '.' && !(key[0] == '_' && key[1] == '_')) {
                    ++functions;
                }
                lua_pop(L(), 1);
            }
            // Suppose a class has 5 generated rows, 1 of them pending and 1 replaced by hand, and
            // 1 more hand-written name. The set holds 3 bound rows and 2 hand-written names, so
            // the table must hold 5 functions.
            EXPECT_EQ(functions, static_cast<int>(named.size()));
            lua_settop(L(), 0);
        }
    }
}

// Calls each generated binding with one argument more than it ever accepts and compares the
// message with the one built from its manifest row.
TEST_F(BindingConformanceTest, EveryBindingNamesItselfAndItsExpectedCountOnAWrongCount)
{
    for (const Manifest* m : manifests()) {
        for (int i = 0; i < m->classCount; ++i) {
            const ManifestClass& c = m->classes[i];
            const std::string table = std::string(m->module) + "." + c.name;
            for (int k = 0; k < c.methodCount; ++k) {
                const ManifestMethod& method = c.methods[k];
                if (method.pending || isHandWritten(c.luaType, method.luaName)) {
                    continue;
                }
                SCOPED_TRACE(method.display);
                const int argc = highestAccepted(method) + 1;
                // Makes sure the count about to be tried really is a wrong one, so that no native
                // method runs on the dummy.
                ASSERT_FALSE(method.accepted & (uint64_t{1} << argc));
                std::string call;
                if (method.kind == MethodKind::Member) {
                    // The colon call passes the object as self, which is not part of argc. Being
                    // of the right class and not null, it gets past the check of self to the
                    // count.
                    setDummy(c.luaType);
                    call = "object:" + std::string(method.luaName) + "(" + nils(argc) + ")";
                } else {
                    // The class table stands at index 1 here in place of an object, so argc again
                    // covers only the nils.
                    call = table + ":" + method.luaName + "(" + nils(argc) + ")";
                }
                // Not a tail call, so that the caller's position is known.
                const std::string error = errorOf("local result = " + call);
                EXPECT_TRUE(endsWith(error, wrongCountText(method.display, argc, method.expected, method.ending)))
                    << error;
                // Behind the calling script's position.
                EXPECT_EQ(error.rfind("[string \"local result = ", 0), 0u) << error;

                // Only static rows are called this way. A member called with a dot lacks its
                // object, which is a matter of self and belongs to the next test.
                if (method.kind == MethodKind::Static) {
                    // Dot syntax leaves nothing at index 1: argc is -1.
                    const std::string dot = errorOf("return " + table + "." + method.luaName + "()");
                    EXPECT_TRUE(endsWith(dot, wrongCountText(method.display, -1, method.expected, method.ending)))
                        << dot;
                }
            }
        }
    }
}

// Gives each member binding a self it must refuse, first values of other kinds and then an object
// that has lost its native pointer.
TEST_F(BindingConformanceTest, MemberBindingsActOnlyOnALiveObjectOfTheirClass)
{
    for (const Manifest* m : manifests()) {
        for (int i = 0; i < m->classCount; ++i) {
            const ManifestClass& c = m->classes[i];
            const std::string table = std::string(m->module) + "." + c.name;
            for (int k = 0; k < c.methodCount; ++k) {
                const ManifestMethod& method = c.methods[k];
                if (method.pending || method.kind != MethodKind::Member || isHandWritten(c.luaType, method.luaName)) {
                    continue;
                }
                SCOPED_TRACE(method.display);
                // This message carries the C function's name from binding, whereas the count
                // message uses the display name.
                const std::string refused = "invalid 'self' in function '" + std::string(method.binding) + "'";
                // The method is called with a dot, so that the test can choose freely what arrives
                // as self.
                const std::string f = table + "." + method.luaName;
                // The class table itself, nothing, a number, a string.
                for (const std::string& self : {table, std::string("nil"), std::string("3"), std::string("'x'")}) {
                    // No other arguments are given, so a method that needs some also shows that
                    // self is checked before the count.
                    EXPECT_TRUE(endsWith(errorOf("return " + f + "(" + self + ")"), refused)) << self;
                }
                // A user data of the class holding null: what a released
                // object leaves behind.
                *static_cast<void**>(lua_newuserdata(L(), sizeof(void*))) = nullptr;
                // The class's metatable lets the value pass as the right type, so only the null
                // pointer inside is left to be refused.
                luaL_getmetatable(L(), c.luaType);
                lua_setmetatable(L(), -2);
                lua_setglobal(L(), "dead");
                const std::string error = errorOf("return " + f + "(dead)");
                EXPECT_TRUE(endsWith(error, refused)) << error;
            }
        }
    }
}

} // namespace
} // namespace fw::test
