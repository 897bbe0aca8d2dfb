// The engine's values (Value, its vectors and maps) and lists of strings,
// numbers and points to and from Lua.
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <utility>
#include <vector>

#include "base/NumberCast.h"
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

using namespace fw::luaconv;

namespace {

// Leading optional sign and decimal digits, saturated to int; 0 when none.
int leadingInt(const std::string& text)
{
    // "12ab" gives 12, "-7" gives -7, and "x" or a lone sign gives 0.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits stop counting once the value has passed INT_MAX + 1, so it can't overflow long
        // long however long the text is. "99999999999" stops growing at 9999999999 and comes out
        // as INT_MAX.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (text[i] - '0');
        }
    }
    return fw::saturatingCast<int>(negative ? -value : value);
}

// Reads Lua values into the engine's Value tree. Tables on the path being read
// are remembered so a table that contains itself ends the walk instead of
// recursing without end.
class ValueReader {
public:
    explicit ValueReader(lua_State* L) : _L(L) {}

    // The element at the absolute index; false when its kind is skipped.
    bool element(int index, fw::Value* out)
    {
        // The index must be absolute, because the table case pushes values while it still refers
        // to the same table.
        switch (lua_type(_L, index)) {
        case LUA_TTABLE: {
            // A table already open further up, or one nested too deeply, counts as a skipped kind;
            // its entry is left out and the rest is still read.
            if (!enter(index)) {
                return false;
            }
            // The entry at 1 alone decides the shape. {5, x = 2} is read as a vector and loses x,
            // while {} and {x = 2} become maps.
            lua_pushinteger(_L, 1);
            lua_gettable(_L, index);
            const bool isVector = !lua_isnil(_L, -1);
            lua_pop(_L, 1);
            if (isVector) {
                fw::ValueVector vector;
                vectorOf(index, &vector);
                *out = fw::Value(std::move(vector));
            } else {
                fw::ValueMap map;
                mapOf(index, &map);
                *out = fw::Value(std::move(map));
            }
            // Pairs with the successful enter above, so that the same table may be read again
            // elsewhere in the tree.
            leave();
            return true;
        }
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(_L, index, &length);
            *out = fw::Value(std::string(text, length));
            return true;
        }
        case LUA_TBOOLEAN:
            *out = fw::Value(lua_toboolean(_L, index) != 0);
            return true;
        case LUA_TNUMBER:
            *out = fw::Value(static_cast<double>(lua_tonumber(_L, index)));
            return true;
        default:
            return false;
        }
    }

    void vectorOf(int table, fw::ValueVector* out)
    {
        // Skipped elements close up: a table of 1, a function and 3 gives a vector of two values,
        // so native positions can differ from Lua's.
        const size_t length = lua_objlen(_L, table);
        for (size_t i = 1; i <= length; ++i) {
            lua_pushnumber(_L, static_cast<lua_Number>(i));
            lua_gettable(_L, table);
            fw::Value value;
            if (element(lua_gettop(_L), &value)) {
                out->push_back(std::move(value));
            }
            lua_pop(_L, 1);
        }
    }

    // Calls visit(key text, value index) for every pair with a string or
    // number key.
    template <class Visit>
    void eachTextKey(int table, Visit&& visit)
    {
        // Local to each walk, so a nested table read during visit does not disturb the key of the
        // outer one.
        std::string key;
        lua_pushnil(_L);
        while (lua_next(_L, table) != 0) {
            if (textAt(_L, -2, &key)) {
                visit(key, lua_gettop(_L));
            }
            // Removes the value only; lua_next needs the key left on top to find the following
            // pair.
            lua_pop(_L, 1);
        }
    }

    void mapOf(int table, fw::ValueMap* out)
    {
        eachTextKey(table, [this, out](const std::string& key, int valueIndex) {
            fw::Value value;
            // A pair whose value has no native form is left out altogether instead of being stored
            // empty.
            if (element(valueIndex, &value)) {
                (*out)[key] = std::move(value);
            }
        });
    }

    void intKeyMapOf(int table, fw::ValueMapIntKey* out)
    {
        // Keys pass through their text form, so "12" and "12ab" both land on 12 and keys without
        // leading digits on 0. When several meet, the last one visited stays, and lua_next
        // promises no order.
        eachTextKey(table, [this, out](const std::string& key, int valueIndex) {
            fw::Value value;
            if (element(valueIndex, &value)) {
                (*out)[leadingInt(key)] = std::move(value);
            }
        });
    }

    // The outermost table being read.
    bool enter(int index)
    {
        // A table is recognised by its address. Only tables still open are compared, so one that
        // two siblings share is read twice in full, while one that contains itself is stopped.
        const void* table = lua_topointer(_L, index);
        for (const void* open : _path) {
            if (open == table) {
                return false;
            }
        }
        // Limits the native recursion and reserves Lua stack slots for the pushes of this level.
        // After a false result nothing was recorded, so leave must not be called.
        if (_path.size() >= static_cast<size_t>(kMaxNesting) || !lua_checkstack(_L, 8)) {
            return false;
        }
        _path.push_back(table);
        return true;
    }

    void leave() { _path.pop_back(); }

private:
    lua_State* _L;
    // From the outermost table to the one being read now; used as a stack by enter and leave.
    std::vector<const void*> _path;
};

} // namespace

// ---- Value containers ------------------------------------------------------

bool luaval_to_fwvalue(lua_State* L, int lo, fw::Value* ret, const char*)
{
    if (!L || !ret) {
        return false;
    }
    if (indexInStack(L, lo)) {
        fw::Value value;
        // A kind without a native form leaves *ret as it was, and the function still returns true;
        // false means only that L or ret was null.
        if (ValueReader(L).element(absoluteIndex(L, lo), &value)) {
            *ret = std::move(value);
        }
    }
    return true;
}

namespace {

// A table read whole into a container by one of the reader's walks; the
// container is left as it was when lo holds no table.
template <class Container>
bool tableInto(lua_State* L, int lo, Container* ret, void (ValueReader::*walk)(int, Container*))
{
    if (!L || !ret || !isTableAt(L, lo)) {
        return false;
    }
    // The walk pushes onto the stack, which would shift the meaning of a negative index such as
    // -1.
    lo = absoluteIndex(L, lo);
    ValueReader reader(L);
    // Filled on the side and moved over at the end, so a Lua error raised during the walk leaves
    // the caller's container unchanged.
    Container container;
    if (reader.enter(lo)) {
        (reader.*walk)(lo, &container);
        reader.leave();
    }
    *ret = std::move(container);
    return true;
}

} // namespace

bool luaval_to_fwvaluevector(lua_State* L, int lo, fw::ValueVector* ret, const char*)
{
    // The three table readers differ only in the walk they name; the argument checks and the
    // registering of the outermost table are shared.
    return tableInto(L, lo, ret, &ValueReader::vectorOf);
}

bool luaval_to_fwvaluemap(lua_State* L, int lo, fw::ValueMap* ret, const char*)
{
    return tableInto(L, lo, ret, &ValueReader::mapOf);
}

bool luaval_to_fwvaluemapintkey(lua_State* L, int lo, fw::ValueMapIntKey* ret, const char*)
{
    return tableInto(L, lo, ret, &ValueReader::intKeyMapOf);
}

bool luaval_to_fwvaluevector_args(lua_State* L, int argc, fw::ValueVector* ret, const char*)
{
    if (!L || !ret || argc <= 0) {
        return false;
    }
    const int top = lua_gettop(L);
    ValueReader reader(L);
    fw::ValueVector args;
    // Slot 1 is passed over and argc does not count it: with argc 2, slots 2 and 3 are read. The
    // test against top keeps a too large argc from reading beyond the stack.
    for (int i = 2; i <= argc + 1 && i <= top; ++i) {
        fw::Value value;
        if (reader.element(i, &value)) {
            args.push_back(std::move(value));
        }
    }
    *ret = std::move(args);
    return true;
}

namespace {

// Calls visit(entry index) for the entries 1..#t of the table at lo, each
// pushed on top while visited.
template <class Visit>
bool eachEntry(lua_State* L, int lo, Visit&& visit)
{
    if (!L || !isTableAt(L, lo)) {
        return false;
    }
    // Entries are pushed on top during the loop, so a relative index would stop pointing at the
    // table.
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    for (size_t i = 1; i <= length; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_gettable(L, lo);
        // The visitor must leave the stack height unchanged, because the pop after it removes
        // whatever is on top.
        visit(lua_gettop(L));
        lua_pop(L, 1);
    }
    return true;
}

} // namespace

bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<std::string> result;
    // One buffer for all entries; push_back stores a copy of it.
    std::string text;
    if (!eachEntry(L, lo, [&](int entry) {
            // Entries that give no text are dropped without failing the call, so the result can be
            // shorter than the table.
            if (textAt(L, entry, &text)) {
                result.push_back(text);
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<int> result;
    if (!eachEntry(L, lo, [&](int entry) {
            // Numeric strings pass lua_isnumber as well: {1, "7", true} gives 1 and 7.
            if (lua_isnumber(L, entry)) {
                result.push_back(saturate<int>(lua_tonumber(L, entry)));
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<float> result;
    if (!eachEntry(L, lo, [&](int entry) {
            // Follows the integer list: numeric strings are taken, other kinds are dropped, and
            // *ret is replaced only once the whole table has been read.
            if (lua_isnumber(L, entry)) {
                result.push_back(toFloat(lua_tonumber(L, entry)));
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_vector_vec3(lua_State* L, int lo, std::vector<fw::Vec3>* ret, const char*)
{
    if (!ret) {
        return false;
    }
    std::vector<fw::Vec3> result;
    if (!eachEntry(L, lo, [&](int entry) {
            fw::Vec3 point;
            // An entry that can't be read as a point is left out, unlike in
            // luaval_to_array_of_vec2, where it fails the whole call.
            if (luaval_to_vec3(L, entry, &point)) {
                result.push_back(point);
            }
        })) {
        return false;
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_std_map_string_string(lua_State* L, int lo, std::unordered_map<std::string, std::string>* ret,
                                     const char*)
{
    if (!L || !ret || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    std::unordered_map<std::string, std::string> result;
    std::string key;
    std::string value;
    lua_pushnil(L);
    while (lua_next(L, lo) != 0) {
        // Both sides must have a text form, otherwise the pair is ignored. Keys 1 and "1" may
        // share a text, in which case the later visit wins.
        if (textAt(L, -2, &key) && textAt(L, -1, &value)) {
            result[key] = value;
        }
        lua_pop(L, 1);
    }
    *ret = std::move(result);
    return true;
}

bool luaval_to_array_of_vec2(lua_State* L, int lo, fw::Vec2** points, int* numPoints, const char*)
{
    if (!L || !points || !numPoints || !isTableAt(L, lo)) {
        return false;
    }
    lo = absoluteIndex(L, lo);
    const size_t length = lua_objlen(L, lo);
    // An empty table counts as success but leaves *points and *numPoints untouched, so the caller
    // has to initialise both.
    if (length == 0) {
        return true;
    }
    // The count is handed back as an int.
    if (length > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    // Held by a unique_ptr: a field read may raise a Lua error, which unwinds
    // through here.
    std::unique_ptr<fw::Vec2[]> array(new (std::nothrow) fw::Vec2[length]);
    if (!array) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        // The native array starts at 0, the Lua table at 1.
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, lo);
        const bool read = luaval_to_vec2(L, lua_gettop(L), &array[i]);
        lua_pop(L, 1);
        // All or nothing: a single bad entry frees the array and leaves the outputs as they were.
        // On success the caller owns the array and must free it with delete[].
        if (!read) {
            return false;
        }
    }
    *points = array.release();
    *numPoints = static_cast<int>(length);
    return true;
}

namespace {

// Pushes one value; false (nothing pushed) for an empty value inside a
// container, where it is left out.
bool pushValue(lua_State* L, const fw::Value& value);

void pushValueVector(lua_State* L, const fw::ValueVector& vector)
{
    // The size is only a hint for preallocation, clamped because lua_createtable takes an int.
    lua_createtable(L, static_cast<int>(std::min<size_t>(vector.size(), INT_MAX)), 0);
    int index = 1;
    for (const fw::Value& element : vector) {
        // The index moves on only when something was pushed, so empty values close up and the Lua
        // list has no holes.
        if (pushValue(L, element)) {
            lua_rawseti(L, -2, index++);
        }
    }
}

void pushValueMap(lua_State* L, const fw::ValueMap& map)
{
    lua_newtable(L);
    for (const auto& entry : map) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        if (pushValue(L, entry.second)) {
            lua_rawset(L, -3);
        } else {
            // No value was pushed, so only the key is left to remove; keeping it would put the
            // table at the wrong depth for the next pair.
            lua_pop(L, 1);
        }
    }
}

void pushValueMapIntKey(lua_State* L, const fw::ValueMapIntKey& map)
{
    lua_newtable(L);
    for (const auto& entry : map) {
        // Integer keys become strings, 5 turning into "5", so scripts must index with t["5"] and
        // not t[5]. intKeyMapOf turns such text back into a number.
        const std::string key = std::to_string(entry.first);
        lua_pushlstring(L, key.data(), key.size());
        if (pushValue(L, entry.second)) {
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
}

bool pushValue(lua_State* L, const fw::Value& value)
{
    // A deep native tree must not run the Lua stack out of slots.
    if (!lua_checkstack(L, 4)) {
        return false;
    }
    switch (value.getType()) {
    // Nothing is pushed, which the container functions take as a signal to leave the entry out.
    case fw::Value::Type::NONE:
        return false;
    case fw::Value::Type::BYTE:
    case fw::Value::Type::UNSIGNED:
    case fw::Value::Type::FLOAT:
    case fw::Value::Type::DOUBLE:
        // These types go through double, which also holds unsigned values above INT_MAX exactly.
        lua_pushnumber(L, value.asDouble());
        return true;
    case fw::Value::Type::INTEGER:
        lua_pushinteger(L, value.asInt());
        return true;
    case fw::Value::Type::BOOLEAN:
        lua_pushboolean(L, value.asBool());
        return true;
    case fw::Value::Type::STRING: {
        const std::string text = value.asString();
        // The length is passed along, so zero bytes in the text reach the script.
        lua_pushlstring(L, text.data(), text.size());
        return true;
    }
    case fw::Value::Type::VECTOR:
        pushValueVector(L, value.asValueVector());
        return true;
    case fw::Value::Type::MAP:
        pushValueMap(L, value.asValueMap());
        return true;
    case fw::Value::Type::INT_KEY_MAP:
        pushValueMapIntKey(L, value.asIntKeyMap());
        return true;
    }
    return false;
}

} // namespace

void fwvalue_to_luaval(lua_State* L, const fw::Value& inValue)
{
    if (!L) {
        return;
    }
    // Callers return one result whatever the value holds.
    if (!pushValue(L, inValue)) {
        // Only a value pushed on its own turns into nil; within a vector or map it is omitted.
        lua_pushnil(L);
    }
}

void fwvaluevector_to_luaval(lua_State* L, const fw::ValueVector& inValue)
{
    // With a null state nothing is pushed, here and in the other converters below; otherwise
    // exactly one table is left on top.
    if (L) {
        pushValueVector(L, inValue);
    }
}

void fwvaluemap_to_luaval(lua_State* L, const fw::ValueMap& inValue)
{
    if (L) {
        pushValueMap(L, inValue);
    }
}

void fwvaluemapintkey_to_luaval(lua_State* L, const fw::ValueMapIntKey& inValue)
{
    if (L) {
        pushValueMapIntKey(L, inValue);
    }
}

void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, static_cast<int>(std::min<size_t>(inValue.size(), INT_MAX)), 0);
    int index = 1;
    for (const std::string& text : inValue) {
        // An empty string is still an element, so in this list the Lua index is the native index
        // plus 1 throughout.
        lua_pushlstring(L, text.data(), text.size());
        lua_rawseti(L, -2, index++);
    }
}

void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, static_cast<int>(std::min<size_t>(inValue.size(), INT_MAX)), 0);
    int index = 1;
    for (float number : inValue) {
        lua_pushnumber(L, number);
        lua_rawseti(L, -2, index++);
    }
}

void std_vector_vec3_to_luaval(lua_State* L, const std::vector<fw::Vec3>& inValue)
{
    if (!L) {
        return;
    }
    lua_createtable(L, static_cast<int>(std::min<size_t>(inValue.size(), INT_MAX)), 0);
    int index = 1;
    for (const fw::Vec3& point : inValue) {
        // Has to leave exactly one value on top, which lua_rawseti then takes off and stores in
        // the table beneath it.
        vec3_to_luaval(L, point);
        lua_rawseti(L, -2, index++);
    }
}
