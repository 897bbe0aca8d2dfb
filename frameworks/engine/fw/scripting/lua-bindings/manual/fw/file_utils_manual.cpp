// The hand-written method of fw.FileUtils (auto/data/file_utils.txt): a
// whole file as text, whose failure raises the wrong-count text.
#include <string>

#include "base/fwString.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_manual.hpp"

namespace fw::luamanual {

namespace {

int lua_fw_FileUtils_getStringFromFile(lua_State* L)
{
    constexpr const char* binding = "lua_fw_FileUtils_getStringFromFile";
    auto self = luabind::self<FileUtils>(L, "fw.FileUtils", binding);
    const int argc = lua_gettop(L) - 1;
    if (argc == 1 && self.get() != FileUtils::getInstance()) {
        return luabind::staleSelf(L, binding);
    }
    __String* contents = nullptr;
    if (argc == 1) {
        std::string path;
        if (luaval_to_std_string(L, 2, &path, binding)) {
            FileUtils* files = FileUtils::getInstance();
            contents = __String::createWithContentsOfFile(files->fullPathForFilename(path));
            if (!contents) {
                lua_pushnil(L);
                return 1;
            }
        }
    }
    if (!contents) {
        return luabind::wrongCount(L, "fw.FileUtils:getStringFromFile", argc, 1, luabind::kLineEnd);
    }
    // Text after a zero byte does not reach the script.
    tolua_pushstring(L, contents->getCString());
    return 1;
}

} // namespace

TableRows fileUtilsRows()
{
    return oneMethodRows<lua_fw_FileUtils_getStringFromFile>("fw.FileUtils", "getStringFromFile");
}

} // namespace fw::luamanual
