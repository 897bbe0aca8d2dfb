// A property-list value, the shape the system's stores and files hand data
// around in: null, boolean, 64-bit integer, double, text, bytes, arrays and
// text-keyed dictionaries. A missing value is not a Value: lookups answer a
// null pointer, which stays distinct from a stored null.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Array, Dict };
    using Array = std::vector<Value>;
    using Dict = std::map<std::string, Value>;
    using Bytes = std::vector<uint8_t>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(int64_t(i)) {}
    Value(long i) : _v(int64_t(i)) {}
    Value(long long i) : _v(int64_t(i)) {}
    Value(unsigned i) : _v(int64_t(i)) {}
    // Past the 64-bit integers' range an unsigned number is kept as a double.
    Value(unsigned long u) : _v(unsignedValue(u)) {}
    Value(unsigned long long u) : _v(unsignedValue(u)) {}
    Value(double d) : _v(d) {}
    Value(const char* s) : _v(std::string(s ? s : "")) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(Array a) : _v(std::move(a)) {}
    Value(Dict d) : _v(std::move(d)) {}
    static Value data(Bytes bytes);
    static Value data(const std::string& bytes);
    static Value array(std::initializer_list<Value> items) { return Value(Array(items)); }
    static Value dict(std::initializer_list<Dict::value_type> items) { return Value(Dict(items)); }

    Type type() const { return static_cast<Type>(_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // The boolean reading of numbers and texts ("YES", "true", "1" and
    // other texts starting with Y, y, T, t or a non-zero digit); false for
    // anything else.
    bool boolValue() const;
    // Numbers as numbers, texts read as numbers (leading blanks, a sign,
    // digits); 0 for anything else. Integers saturate.
    int64_t integerValue() const;
    double doubleValue() const;
    // The text of a string; empty for anything else.
    const std::string& string() const;
    // The bytes of data; empty for anything else.
    const Bytes& bytes() const;
    const Array& arrayItems() const;
    const Dict& dictItems() const;
    // Mutable access; a value of another type first becomes an empty one.
    Array& mutableArray();
    Dict& mutableDict();

    // Dictionary lookup: null when this is not a dictionary or the key is not
    // there.
    const Value* find(const std::string& key) const;
    // The string under the key, or null when missing or not a string.
    const std::string* findString(const std::string& key) const;
    void set(const std::string& key, Value value) { mutableDict()[key] = std::move(value); }
    void erase(const std::string& key);
    void append(Value value) { mutableArray().push_back(std::move(value)); }
    size_t size() const;

    // How the value prints in a formatted text: texts as they are, integers
    // in decimal, doubles in their shortest exact form, booleans as 1 or 0,
    // null as "<null>", data as "<0abc12ff>", arrays and dictionaries in the
    // property-list text form.
    std::string description() const;

    // Numbers compare by value whatever their type; everything else by type
    // and content.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, Array, Dict>;
    static Storage unsignedValue(unsigned long long u)
    {
        return u > static_cast<unsigned long long>(INT64_MAX) ? Storage(static_cast<double>(u)) : Storage(int64_t(u));
    }

    // In the order of Type.
    Storage _v;
};

// "YES", "true", "1" ...: the boolean reading of a text (see Value::boolValue).
bool textToBool(const std::string& text);

// The text of a value that may be missing: "(null)" when it is.
std::string describe(const Value* value);

} // namespace plat
