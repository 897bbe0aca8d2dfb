// Module names and package.path texts through the script package loader, in
// a state of its own over a folder with a few modules (one of them broken).
// Input: the module name, a zero byte, then package.path.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/Lua_loader.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace {
// Adding '\0' as a char keeps the zero byte; the string literal "\0" would count as empty and the
// separator would be lost.
std::vector<uint8_t> input(const std::string& name, const std::string& path)
{
    std::string bytes = name + '\0' + path;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string& fixtureRoot()
{
    static std::string root;
    return root;
}

// Runs at exit, so it uses the error_code form, which reports a failed removal without throwing.
void removeFixture()
{
    std::error_code ignored;
    std::filesystem::remove_all(fixtureRoot(), ignored);
}

lua_State* makeState()
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/fw-loaderfuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::abort();
    }
    // The static string is created here, before atexit registers the handler. Exit work runs in
    // reverse order, so removeFixture still finds the string alive.
    fixtureRoot() = pattern;
    std::atexit(removeFixture);
    const std::filesystem::path root(pattern);
    write(root / "src/ui/main.lua", "return 1");
    write(root / "src/bad.luac", "return +");
    write(root / "src/empty.lua", "");
    write(root / "mod.lua", "return {}");
    fw::FileUtils::getInstance()->addSearchPath(root.string() + "/");

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    return L;
}
} // namespace

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    return {input("ui.main", "./src/?.lua;res/?.lua"),
            input("bad.luac", "src/?.lua"),
            input("mod", ""),
            input("x.luac.y", ";;;./"),
            input("empty", "src/?.lua;"),
            input("a..b", "/?/init.lua")};
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and shared by all later ones, so every run has to leave the stack
    // empty.
    static lua_State* L = makeState();
    if (size > 4096) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Only the first zero byte splits. Without one, substr(0, npos) takes the whole input as the
    // name and the path is empty; further zero bytes stay in the path.
    const size_t split = bytes.find('\0');
    const std::string name = bytes.substr(0, split);
    const std::string path = split == std::string::npos ? std::string() : bytes.substr(split + 1);

    lua_getglobal(L, "package");
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, -2, "path");
    lua_settop(L, 0);

    // The loader is called directly rather than through `require`, so package.loaded cannot answer
    // for a name seen before and the search runs again.
    lua_pushcfunction(L, scriptPackageLoader);
    lua_pushlstring(L, name.data(), name.size());
    // Errors, such as the one from the broken module, end here. The result or message is dropped
    // by the settop below.
    lua_pcall(L, 1, 1, 0);
    lua_settop(L, 0);
    return 0;
}
