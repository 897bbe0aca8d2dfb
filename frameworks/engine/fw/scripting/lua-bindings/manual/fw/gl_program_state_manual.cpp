// The hand-written method of fw.GLProgramState
// (auto/data/gl_program_state.txt): a vertex attribute at an offset into the
// bound array buffer.
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "renderer/GLProgramState.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

extern "C" {
#include "lauxlib.h"
}

namespace fw::luamanual {

namespace {

int lua_fw_GLProgramState_setVertexAttribPointer(lua_State* L)
{
    constexpr const char* binding = "lua_fw_GLProgramState_setVertexAttribPointer";
    auto state = luabind::self<GLProgramState>(L, "fw.GLProgramState", binding);
    luabind::requireCount(L, "fw.GLProgramState:setVertexAttribPointer", 6, luabind::kMemberEnd);
    {
        std::string name;
        int size = 0;
        unsigned int type = 0;
        bool normalized = false;
        int stride = 0;
        long offset = 0;
        if (!luaval_to_std_string(L, 2, &name, binding) || !luaval_to_int32(L, 3, &size, binding) ||
            !luaval_to_uint32(L, 4, &type, binding) || !luaval_to_boolean(L, 5, &normalized, binding) ||
            !luaval_to_int32(L, 6, &stride, binding) || !luaval_to_long(L, 7, &offset, binding)) {
            return 0;
        }
        // The offset reaches GL as the attribute's pointer: an offset into the
        // bound array buffer. Without one GL would read it as an address.
        GLint arrayBuffer = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        if (arrayBuffer != 0) {
            state->setVertexAttribPointer(name, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                                          reinterpret_cast<GLvoid*>(static_cast<intptr_t>(offset)));
            lua_settop(L, 1);
            return 1;
        }
    }
    return luaL_error(L, "fw.GLProgramState:setVertexAttribPointer takes an offset into the bound array buffer, "
                         "and none is bound");
}

} // namespace

TableRows glProgramStateRows()
{
    return oneMethodRows<lua_fw_GLProgramState_setVertexAttribPointer>("fw.GLProgramState", "setVertexAttribPointer");
}

} // namespace fw::luamanual
