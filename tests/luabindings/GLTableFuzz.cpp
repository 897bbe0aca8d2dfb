// Fuzz target: calls a script makes to the gl table, fw.DrawPrimitives, the
// matrix-stack functions, tolua.cast and the older classes (FWPoint, FWRect,
// FWSize, FWArray, FWString), on a headless context with a frame buffer of its
// own and the director's matrix stacks. The input is a run of calls: one byte
// picks the function, one the argument count, then each argument is a kind
// byte and its bytes (a small or a negative integer, a fraction, an edge
// number such as -1, 2^32, NaN or a GL enumeration, a string, a table of
// numbers or points, a boolean, nil, or one of a few objects and class
// tables). Whatever the values, a call returns or raises a Lua error; it
// never lets GL read or write past what it was given.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "FuzzSeeds.h"
#include "HeadlessGL.h"
#include "base/AutoreleasePool.h"
#include "renderer/GLStateCache.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_gl_manual.hpp"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

// Reached through their globals, after the gl functions and the drawing ones.
const char* const kOlder =
    "return { kmGLPushMatrix, kmGLPopMatrix, kmGLTranslatef, kmGLLoadMatrix, tolua.cast, FWPoint.new, FWRect.new, "
    "FWSize.new, FWArray.create, FWArray.createWithObject, FWArray.createWithArray, FWArray.createWithCapacity, "
    "FWArray.count, FWArray.indexOfObject, FWArray.objectAtIndex, FWArray.lastObject, FWArray.addObject, "
    "FWArray.insertObject, FWArray.removeLastObject, FWArray.removeObjectAtIndex, FWArray.exchangeObjectAtIndex, "
    "FWArray.replaceObjectAtIndex, FWArray.fastRemoveObjectAtIndex, FWArray.addObjectsFromArray, "
    "FWArray.removeObjectsInArray, FWString.create, FWString.createWithData, FWString.intValue, FWString.compare, "
    "FWString.isEqual }, { FWArray:create(), FWString:create('7'), fw.Node:create(), FWArray, FWString, FWPoint, "
    "fw.Sprite:create() }";

// Position here is the offset added after the gl functions when a byte picks a call, and the name
// is looked up in fw.DrawPrimitives at call time. Seeds find entries by name, but adding or
// removing one shifts the older functions that follow in the pick range and so the meaning of
// saved inputs.
const char* const kDrawPrimitives[] = {
    "drawPoint",          "drawPoints",  "drawLine",        "drawRect",       "drawSolidRect",   "drawPoly",
    "drawSolidPoly",      "drawCircle",  "drawSolidCircle", "drawQuadBezier", "drawCubicBezier", "drawCatmullRom",
    "drawCardinalSpline", "drawColor4B", "drawColor4F",     "setPointSize",
};
constexpr size_t kDrawPrimitiveCount = sizeof(kDrawPrimitives) / sizeof(kDrawPrimitives[0]);

// A byte modulo the 24 entries selects a value. The seeds refer to entries by position, through
// constants such as kTriangles (23, the last) and bare numbers such as 16, 20 and 22, so a new
// value belongs at the end.
const double kEdges[] = {
    -1.0,
    4294967295.0,
    4294967296.0,
    -2147483648.0,
    1e300,
    -1e300,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    65536.0,
    0x8892,
    0x8893,
    0x1908,
    0x1907,
    0x1401,
    0x1403,
    0x1405,
    0x1406,
    0x0DE1,
    0x8B31,
    0x8B30,
    0x0D05,
    0x0CF5,
    0x8D64,
    0x0004,
};

// Built once by stage() and shared by every input, so the Lua state and its objects outlive a
// single run. It is never deleted.
struct Stage {
    fw::test::HeadlessGL gl;
    // Stays null when the context could not be opened, which stage() turns into a null result.
    fw::LuaStack* stack = nullptr;
    // Registry references of the older functions and of the objects.
    int older = LUA_NOREF;
    int objects = LUA_NOREF;
    int olderCount = 0;
    // Divisor when an object argument is chosen, so it must be above zero; the second list in
    // kOlder gives 7.
    int objectCount = 0;
    // The objects' own references, held here for the process's life.
    std::vector<fw::Ref*> held;
};

Stage* stage()
{
    // The lambda runs on the first call and its result is kept, so a failed open is not tried
    // again for later inputs.
    static Stage* shared = [] {
        auto* s = new Stage();
        if (!s->gl.open(32, 32)) {
            return s;
        }
        fw::Director::getInstance();
        s->stack = fw::LuaStack::create();
        // Keeps the stack alive through the pool clear that ends this setup.
        s->stack->retain();
        lua_State* L = s->stack->getLuaState();
        // On success the chunk leaves two tables on the stack, the functions below and the objects
        // on top. The objects are therefore registered first: luaL_ref pops its table and brings
        // the functions table up.
        if (luaL_dostring(L, kOlder) != 0) {
            std::abort();
        }
        // The objects live as long as the state: the table holds their user
        // data and each is retained once more than the pool will release.
        lua_pushnil(L);
        // Popping just the value leaves the key that lua_next needs for the next round. At the end
        // it pops that key too, so the objects table is on top again.
        while (lua_next(L, -2) != 0) {
            fw::Ref* object = fw::luaconv::refAt(L, -1);
            if (!object && lua_type(L, -1) == LUA_TUSERDATA) {
                object = static_cast<fw::Ref*>(tolua_tousertype(L, -1, nullptr));
            }
            if (object) {
                object->retain();
                s->held.push_back(object);
            }
            lua_pop(L, 1);
        }
        s->objectCount = static_cast<int>(lua_objlen(L, -1));
        s->objects = luaL_ref(L, LUA_REGISTRYINDEX);
        s->olderCount = static_cast<int>(lua_objlen(L, -1));
        s->older = luaL_ref(L, LUA_REGISTRYINDEX);
        // Drops the pool's hold on what the setup created, so the retains above must already be in
        // place.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        return s;
    }();
    return shared->stack ? shared : nullptr;
}

// Hands out the input byte by byte and yields 0 once it is used up. An input cut off inside a call
// still makes a complete call, with the rest of its arguments read from zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool more() const { return _at < _size; }
    uint8_t next() { return _at < _size ? _data[_at++] : 0; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

// The low two bits of kind pick the form and one more byte the value. With byte 24, form 0 gives
// 24, form 1 gives -24, form 2 gives 24 / 16 = 1.5, and form 3 gives entry 24 % 24 = 0 of kEdges,
// which is -1.
double numberFrom(Reader& in, uint8_t kind)
{
    switch (kind % 4) {
    case 0:
        return in.next();
    case 1:
        return -static_cast<double>(in.next());
    case 2:
        return in.next() / 16.0;
    default:
        return kEdges[in.next() % (sizeof(kEdges) / sizeof(kEdges[0]))];
    }
}

// Must leave exactly one value on the stack for every kind, because the caller hands argc to
// lua_pcall on that basis. Remainders 0 to 2 are numbers, which makes them the most frequent kind,
// and 7 falls through to nil.
void pushArgument(lua_State* L, Reader& in, const Stage& s)
{
    const uint8_t kind = in.next();
    switch (kind % 9) {
    case 0:
    case 1:
    case 2:
        lua_pushnumber(L, numberFrom(in, in.next()));
        break;
    case 3: {
        std::string text;
        // Up to 15 bytes. The length is passed on explicitly, so a zero byte stays inside the
        // string.
        for (int n = in.next() % 16; n > 0; --n) {
            text += static_cast<char>(in.next());
        }
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case 4: {
        // A table of numbers, or of point tables for the drawing functions.
        const int n = in.next() % 32;
        lua_createtable(L, n, 0);
        for (int i = 1; i <= n; ++i) {
            // The top bit of kind chooses the element type: 4 gives a list of numbers, while 130
            // (130 % 9 = 4, top bit set) gives a list of point tables.
            if (kind & 0x80) {
                lua_createtable(L, 0, 2);
                lua_pushnumber(L, numberFrom(in, in.next()));
                lua_setfield(L, -2, "x");
                lua_pushnumber(L, numberFrom(in, in.next()));
                lua_setfield(L, -2, "y");
            } else {
                lua_pushnumber(L, numberFrom(in, in.next()));
            }
            lua_rawseti(L, -2, i);
        }
        break;
    }
    case 5:
        lua_pushboolean(L, in.next() & 1);
        break;
    case 8:
        lua_rawgeti(L, LUA_REGISTRYINDEX, s.objects);
        // Lua lists start at 1, hence the added one. Removing the list from under the value keeps
        // the one-value rule.
        lua_rawgeti(L, -1, 1 + in.next() % s.objectCount);
        lua_remove(L, -2);
        break;
    case 6:
        // A point or colour table.
        lua_createtable(L, 0, 4);
        for (const char* field : {"x", "y", "r", "g"}) {
            lua_pushnumber(L, numberFrom(in, in.next()));
            lua_setfield(L, -2, field);
        }
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stage* s = stage();
    if (!s) {
        return 0;
    }
    lua_State* L = s->stack->getLuaState();
    Reader in(data, size);
    for (int calls = 0; in.more() && calls < 64; ++calls) {
        const size_t gl = fw::luagl::functionCount();
        // The pick covers three ranges in a row: gl functions, drawing functions, older ones. One
        // byte tells at most 256 entries apart, so the sum has to stay within that for the last
        // ones to be reached.
        const size_t pick = in.next() % (gl + kDrawPrimitiveCount + static_cast<size_t>(s->olderCount));
        lua_settop(L, 0);
        if (pick < gl) {
            lua_pushcfunction(L, fw::luagl::functions()[pick].function);
        } else if (pick < gl + kDrawPrimitiveCount) {
            // These lookups run outside lua_pcall, so fw and fw.DrawPrimitives must be tables.
            // lua_replace moves the function down to index 1 and lua_settop drops the table left
            // above it, so the arguments can follow the function directly.
            lua_getglobal(L, "fw");
            lua_getfield(L, -1, "DrawPrimitives");
            lua_getfield(L, -1, kDrawPrimitives[pick - gl]);
            lua_replace(L, 1);
            lua_settop(L, 1);
        } else {
            lua_rawgeti(L, LUA_REGISTRYINDEX, s->older);
            // The offset counts from 0 and the Lua list from 1: offset 3 is slot 4,
            // kmGLLoadMatrix.
            lua_rawgeti(L, -1, static_cast<int>(pick - gl - kDrawPrimitiveCount) + 1);
            lua_replace(L, 1);
            lua_settop(L, 1);
        }
        // At most 11 arguments. With the function and a point table being filled, the stack
        // reaches 14 slots, below Lua's usual LUA_MINSTACK of 20; a much larger limit would need
        // lua_checkstack.
        const int argc = in.next() % 12;
        for (int i = 0; i < argc; ++i) {
            pushArgument(L, in, *s);
        }
        // The result is ignored because a raised Lua error is an accepted outcome. Its message
        // stays on the stack until the next line clears it.
        lua_pcall(L, argc, 0, 0);
        lua_settop(L, 0);
    }
    // What one input leaves in the context does not carry into the next.
    while (glGetError() != GL_NO_ERROR) {
    }
    s->gl.makeCurrent();
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // 4 is GL's initial value for both alignments. A script can change them through pixelStorei,
    // and they decide how many bytes a row takes in later uploads and reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The calls above go straight to GL and bypass fw::GL, so its state is reset after them.
    fw::GL::forgetState();
    fw::GL::enableVertexAttribs(0);
    // No main loop runs here to drain the pool, so objects the scripts created would pile up from
    // input to input. The shared objects survive through their extra retain.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

namespace fw::test {

namespace {

// Builds inputs call by call.
class Calls {
public:
    // The name must be in the table: otherwise no pick byte is written and argc would be read as
    // the pick. argc must equal the number of arguments chained after it and stay below 12, the
    // reader's modulus.
    Calls& gl(const char* name, int argc)
    {
        for (size_t i = 0; i < luagl::functionCount(); ++i) {
            if (std::string(luagl::functions()[i].name) == name) {
                _bytes.push_back(static_cast<uint8_t>(i));
            }
        }
        _bytes.push_back(static_cast<uint8_t>(argc));
        return *this;
    }
    Calls& draw(const char* name, int argc)
    {
        for (size_t i = 0; i < kDrawPrimitiveCount; ++i) {
            if (std::string(kDrawPrimitives[i]) == name) {
                _bytes.push_back(static_cast<uint8_t>(luagl::functionCount() + i));
            }
        }
        _bytes.push_back(static_cast<uint8_t>(argc));
        return *this;
    }
    Calls& small(uint8_t value) { return add({0, 0, value}); }
    Calls& edge(size_t index) { return add({0, 3, static_cast<uint8_t>(index)}); }
    // Elements have a form byte and a value but no kind byte, as the reader expects inside a
    // table. count must stay below 32, or the reader's modulo shortens the table and takes the
    // leftover bytes as further input.
    Calls& numbers(uint8_t count, uint8_t value)
    {
        add({4, count});
        for (int i = 0; i < count; ++i) {
            add({0, value});
        }
        return *this;
    }
    Calls& points(uint8_t count)
    {
        add({0x84, count});
        for (int i = 0; i < count; ++i) {
            add({0, static_cast<uint8_t>(i * 3), 0, static_cast<uint8_t>(i * 5)});
        }
        return *this;
    }
    // Kind 6, then form and value pairs in the reader's field order: x = 4, y = 9, r = 1, g = 1.
    Calls& point() { return add({6, 0, 4, 0, 9, 0, 1, 0, 1}); }
    Calls& boolean(bool value) { return add({5, static_cast<uint8_t>(value)}); }
    std::vector<uint8_t> bytes() const { return _bytes; }

private:
    Calls& add(std::initializer_list<uint8_t> bytes)
    {
        _bytes.insert(_bytes.end(), bytes);
        return *this;
    }
    std::vector<uint8_t> _bytes;
};

// Indices into kEdges.
constexpr size_t kArrayBuffer = 9;
constexpr size_t kRgba = 11;
constexpr size_t kUnsignedByte = 13;
constexpr size_t kUnsignedShort = 14;
constexpr size_t kTexture2D = 17;
constexpr size_t kTriangles = 23;

} // namespace

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // Calls in a seed share one context, so the uploads and the draw follow the bind they depend
    // on. The drawElements call states 3 indices but passes a table of 2, which puts a size
    // mismatch among the starting inputs.
    seeds.push_back(Calls()
                        .gl("_createBuffer", 0)
                        .gl("_bindBuffer", 2)
                        .edge(kArrayBuffer)
                        .small(1)
                        .gl("bufferData", 4)
                        .edge(kArrayBuffer)
                        .small(6)
                        .numbers(6, 2)
                        .small(0)
                        .gl("bufferSubData", 4)
                        .edge(kArrayBuffer)
                        .small(2)
                        .small(2)
                        .numbers(2, 7)
                        .gl("vertexAttribPointer", 6)
                        .small(0)
                        .small(2)
                        .edge(16)
                        .boolean(false)
                        .small(0)
                        .small(0)
                        .gl("drawElements", 5)
                        .edge(kTriangles)
                        .small(3)
                        .edge(kUnsignedShort)
                        .small(3)
                        .numbers(2, 1)
                        .bytes());
    // The sizes agree with the pictures: 2 x 2 pixels of 4 bytes are the 16 numbers uploaded, and
    // 4 x 4 pixels of 4 bytes are the 64 asked of readPixels.
    seeds.push_back(Calls()
                        .gl("_createTexture", 0)
                        .gl("_bindTexture", 2)
                        .edge(kTexture2D)
                        .small(1)
                        .gl("_texImage2D", 10)
                        .edge(kTexture2D)
                        .small(0)
                        .edge(kRgba)
                        .small(2)
                        .small(2)
                        .small(0)
                        .edge(kRgba)
                        .edge(kUnsignedByte)
                        .small(16)
                        .numbers(16, 200)
                        .gl("readPixels", 7)
                        .small(0)
                        .small(0)
                        .small(4)
                        .small(4)
                        .edge(kRgba)
                        .edge(kUnsignedByte)
                        .small(64)
                        .gl("pixelStorei", 2)
                        .edge(20)
                        .small(8)
                        .gl("compressedTexImage2D", 9)
                        .edge(kTexture2D)
                        .small(0)
                        .edge(22)
                        .small(4)
                        .small(4)
                        .small(0)
                        .small(8)
                        .small(8)
                        .numbers(8, 1)
                        .bytes());
    // No program is created or put in use here, so the uniform calls work on argument lists whose
    // counts agree (two vectors of three make 6) without a uniform to reach.
    seeds.push_back(Calls()
                        .gl("uniform3fv", 4)
                        .small(0)
                        .small(2)
                        .small(6)
                        .numbers(6, 3)
                        .gl("uniformMatrix4fv", 4)
                        .small(0)
                        .boolean(false)
                        .small(16)
                        .numbers(16, 1)
                        .gl("vertexAttrib4fv", 3)
                        .small(1)
                        .small(4)
                        .numbers(4, 9)
                        .gl("_getUniform", 2)
                        .small(1)
                        .small(0)
                        .gl("_getActiveAttrib", 2)
                        .small(1)
                        .edge(0)
                        .gl("getSupportedExtensions", 0)
                        .bytes());
    seeds.push_back(Calls()
                        .draw("drawPoints", 2)
                        .points(5)
                        .small(5)
                        .draw("drawSolidPoly", 3)
                        .points(4)
                        .small(4)
                        .point()
                        .draw("drawCircle", 5)
                        .point()
                        .small(10)
                        .small(0)
                        .small(16)
                        .boolean(true)
                        .draw("drawCatmullRom", 2)
                        .points(6)
                        .small(12)
                        .draw("drawColor4B", 4)
                        .small(255)
                        .edge(8)
                        .small(0)
                        .small(255)
                        .bytes());
    // The older functions come after the drawing ones; objects are argument kind 8.
    const auto older = [](int index) {
        // index counts from 0 in the first list of kOlder and is kept by hand, so inserting a
        // function there means renumbering the calls below.
        return static_cast<uint8_t>(luagl::functionCount() + kDrawPrimitiveCount + index);
    };
    // Several calls claim more than they hold: the matrix has 3 numbers, objectAtIndex asks for
    // 200, and createWithData states 99 bytes for a string of 5 with a zero inside. In an object
    // argument the second byte is the list offset, so 8, 6 is the sprite and 8, 4 the FWString
    // class.
    seeds.push_back({older(3),  1, 4,        3, 0, 1, 0,   2,   0,   3, // kmGLLoadMatrix({1, 2, 3})
                     older(0),  0, older(2), 3, 0, 0, 1,   0,   0,   2,   0,   0,   3,   older(1), 0,
                     older(4),  2, 8,        6, 3, 8, 'F', 'W', 'S', 'p', 'r', 'i', 't', 'e', // tolua.cast
                     older(16), 2, 8,        0, 8, 2,                                         // array:addObject(node)
                     older(14), 2, 8,        0, 0, 0, 200, // array:objectAtIndex(200)
                     older(26), 3, 8,        4, 3, 5, 'a', 'b', 0,   'c', 'd', 0,   0,   99}); // createWithData
    return seeds;
}

} // namespace fw::test
