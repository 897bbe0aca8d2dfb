// Hand-written rather than generated: the class is global, not reference
// counted, made by "new", "new_local" or a call of the class, and reports bad
// arguments through tolua++'s error text, which names the argument.
#include "lua_CommunicationDataEncodeClass.h"

#include <string>

#include "CommunicationDataEncodeClass.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/LuaPlainClass.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

constexpr const char* kEncodeClassType = "CommunicationDataEncodeClass";

int typeError(lua_State* L, const char* message, tolua_Error* error)
{
    tolua_error(L, message, error);
    return 0;
}

// tolua++ lets nil through as an object: nothing may be called on it.
CommunicationDataEncodeClass* liveSelf(lua_State* L, const char* method)
{
    auto* object = static_cast<CommunicationDataEncodeClass*>(tolua_tousertype(L, 1, nullptr));
    if (object == nullptr) {
        luaL_error(L, "invalid 'self' in function '%s'", method);
    }
    return object;
}

bool classOnly(lua_State* L, tolua_Error* error)
{
    return tolua_isusertable(L, 1, kEncodeClassType, 0, error) && tolua_isnoobj(L, 2, error);
}

// "new" leaves the object to the script to free; "new_local" hands it to
// Lua's collection.
int construct(lua_State* L, bool collected)
{
    tolua_Error error;
    if (!classOnly(L, &error)) {
        return typeError(L, "#ferror in function 'new'.", &error);
    }
    tolua_pushusertype(L, new CommunicationDataEncodeClass(), kEncodeClassType);
    if (collected) {
        tolua_register_gc(L, lua_gettop(L));
    }
    return 1;
}

int lua_CommunicationDataEncodeClass_new(lua_State* L)
{
    return construct(L, false);
}

int lua_CommunicationDataEncodeClass_new_local(lua_State* L)
{
    return construct(L, true);
}

// The object of a method whose one argument is a text, or null once the
// arguments' error has been raised.
CommunicationDataEncodeClass* withText(lua_State* L, const char* method, const char* errorText)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kEncodeClassType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isnoobj(L, 3, &error)) {
        typeError(L, errorText, &error);
        return nullptr;
    }
    return liveSelf(L, method);
}

int lua_CommunicationDataEncodeClass_SetKey(lua_State* L)
{
    if (CommunicationDataEncodeClass* object = withText(L, "SetKey", "#ferror in function 'SetKey'.")) {
        object->SetKey(lua_tostring(L, 2));
    }
    return 0;
}

int lua_CommunicationDataEncodeClass_EncryptDataAndBase64(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, kEncodeClassType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        return typeError(L, "#ferror in function 'EncryptDataAndBase64'.", &error);
    }
    CommunicationDataEncodeClass* object = liveSelf(L, "EncryptDataAndBase64");
    size_t size = 0;
    const char* data = lua_tolstring(L, 2, &size);
    // A length past the data would read beyond the script's string.
    const lua_Number wanted = lua_tonumber(L, 3);
    const size_t length = !(wanted > 0)                             ? 0
                          : wanted >= static_cast<lua_Number>(size) ? size
                                                                    : static_cast<size_t>(wanted);
    const std::string text = object->EncryptDataAndBase64(data, length);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int lua_CommunicationDataEncodeClass_DecryptDataWithBase64(lua_State* L)
{
    CommunicationDataEncodeClass* object =
        withText(L, "DecryptDataWithBase64", "#ferror in function 'DecryptDataWithBase64'.");
    if (!object) {
        return 0;
    }
    const std::string text = object->DecryptDataWithBase64(lua_tostring(L, 2));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

} // namespace

int lua_register_CommunicationDataEncodeClass(lua_State* L)
{
    fw::luabind::openModule(L, nullptr);
    fw::luabind::registerClassTable(
        L, kEncodeClassType, kEncodeClassType, "", fw::luabind::collect<CommunicationDataEncodeClass>,
        {
            {"new", lua_CommunicationDataEncodeClass_new},
            {"new_local", lua_CommunicationDataEncodeClass_new_local},
            {".call", lua_CommunicationDataEncodeClass_new_local},
            {"SetKey", lua_CommunicationDataEncodeClass_SetKey},
            {"EncryptDataAndBase64", lua_CommunicationDataEncodeClass_EncryptDataAndBase64},
            {"DecryptDataWithBase64", lua_CommunicationDataEncodeClass_DecryptDataWithBase64},
        });
    fw::luabind::closeModule(L, nullptr);
    return 1;
}
