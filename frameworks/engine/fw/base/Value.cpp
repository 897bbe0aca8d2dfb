/*
 * Stores a tagged union: scalars sit in the field itself, while strings, vectors and maps are heap
 * objects owned through a pointer, with _type saying which member is live. Copy and move
 * construction start from NONE and go through the assignment operators. Assignments take the new
 * content out before an old tree is released, because the source may sit inside that tree.
 * Copying, comparison and the text dump recurse through nested values, and the number accessors
 * share numberFrom().
 */
#include "base/Value.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <type_traits>
#include <utility>

#include "base/NumberCast.h"
#include "base/fwUtils.h"

namespace fw {

// These are set up during static initialisation. A static constructor in another source file may
// run earlier, so it must not count on them being constructed.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// The C library's atoi reads a long and keeps its low 32 bits; doing the
// same through strtoll avoids atoi's undefined behaviour on overflow.
int textToInt(const std::string& s)
{
    // The casts keep the low 32 bits, so "4294967297" reads as 1. Text without a leading number
    // gives 0, and whatever follows the digits is ignored: "12px" is 12.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(v)));
}

unsigned int textToUnsigned(const std::string& s)
{
    return static_cast<unsigned int>(std::strtoul(s.c_str(), nullptr, 10));
}

// Stores a string or container as the payload. The source is taken out
// before reset() runs because it may live inside the tree reset() releases.
template <typename C, typename Src>
Value& assignPayload(Value& self, Value::Type type, C*& slot, Src&& from)
{
    // The type is tested first because slot is a union member: it is a usable pointer only while
    // the value already holds this type.
    if (self.getType() == type && slot == &from) {
        return self;
    }
    C taken(std::forward<Src>(from));
    // With an unchanged type reset() does nothing and swap moves the old content into `taken`;
    // otherwise reset() frees the old payload and makes an empty one to swap with. Either way the
    // old content is gone on return.
    self.reset(type);
    slot->swap(taken);
    return self;
}

// The one numeric reading shared by the as<Number>() accessors: whole
// numbers are cast, floats go through fromReal (called with the float or
// double as stored) and text through fromText.
template <typename T, typename Field, typename FromReal, typename FromText>
T numberFrom(Value::Type type, const Field& f, FromReal fromReal, FromText fromText)
{
    // Whole-number casts wrap and do not clamp: an int of 300 read as a byte gives 44, and an
    // unsigned 4294967295 read as an int gives -1. NONE and the containers read as zero.
    switch (type) {
    case Value::Type::BYTE:
        return static_cast<T>(f.byteVal);
    case Value::Type::INTEGER:
        return static_cast<T>(f.intVal);
    case Value::Type::UNSIGNED:
        return static_cast<T>(f.unsignedVal);
    case Value::Type::FLOAT:
        return fromReal(f.floatVal);
    case Value::Type::DOUBLE:
        return fromReal(f.doubleVal);
    case Value::Type::BOOLEAN:
        return static_cast<T>(f.boolVal ? 1 : 0);
    case Value::Type::STRING:
        return fromText(*f.strVal);
    default:
        return static_cast<T>(0);
    }
}

// Key-by-key comparison of two maps; the order of the entries is not part of
// a map's value.
template <typename Map>
bool sameEntries(const Map& a, const Map& b)
{
    // Keys are unique within a map, so with equal sizes it is enough to look up the keys of `a` in
    // `b`.
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& entry : a) {
        auto it = b.find(entry.first);
        if (it == b.end() || it->second != entry.second) {
            return false;
        }
    }
    return true;
}

} // namespace

Value::Value() : _type(Type::NONE)
{
    _field.bits = 0;
}

Value::Value(unsigned char v) : _type(Type::BYTE)
{
    _field.bits = 0;
    _field.byteVal = v;
}

Value::Value(int v) : _type(Type::INTEGER)
{
    _field.bits = 0;
    _field.intVal = v;
}

Value::Value(unsigned int v) : _type(Type::UNSIGNED)
{
    _field.bits = 0;
    _field.unsignedVal = v;
}

Value::Value(float v) : _type(Type::FLOAT)
{
    _field.bits = 0;
    _field.floatVal = v;
}

Value::Value(double v) : _type(Type::DOUBLE)
{
    _field.bits = 0;
    _field.doubleVal = v;
}

Value::Value(bool v) : _type(Type::BOOLEAN)
{
    _field.bits = 0;
    _field.boolVal = v;
}

Value::Value(const char* v) : _type(Type::STRING)
{
    // Null is stored as an empty string, because std::string cannot be built from it. The type is
    // STRING either way, so isNull() is false.
    _field.strVal = new std::string(v ? v : "");
}

Value::Value(const std::string& v) : _type(Type::STRING)
{
    _field.strVal = new std::string(v);
}

Value::Value(const ValueVector& v) : _type(Type::VECTOR)
{
    _field.vectorVal = new ValueVector(v);
}

Value::Value(ValueVector&& v) : _type(Type::VECTOR)
{
    _field.vectorVal = new ValueVector(std::move(v));
}

Value::Value(const ValueMap& v) : _type(Type::MAP)
{
    _field.mapVal = new ValueMap(v);
}

Value::Value(ValueMap&& v) : _type(Type::MAP)
{
    _field.mapVal = new ValueMap(std::move(v));
}

Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP)
{
    _field.intKeyMapVal = new ValueMapIntKey(v);
}

Value::Value(ValueMapIntKey&& v) : _type(Type::INT_KEY_MAP)
{
    _field.intKeyMapVal = new ValueMapIntKey(std::move(v));
}

Value::Value(const Value& other) : _type(Type::NONE)
{
    // The object must be a valid NONE first: the assignment below reads the current type to decide
    // what to release.
    _field.bits = 0;
    *this = other;
}

Value::Value(Value&& other) noexcept : _type(Type::NONE)
{
    _field.bits = 0;
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

Value& Value::operator=(const Value& other)
{
    if (this == &other) {
        return *this;
    }
    if (_type == Type::VECTOR || _type == Type::MAP || _type == Type::INT_KEY_MAP) {
        // The other value may live inside our own tree (v = v.asValueVector()[0]):
        // copy it out before the tree is released or overwritten.
        Value copy(other);
        // `copy` was built from NONE, so its construction went through the switch below and does
        // not come back here. The move hands over its pointer without a second copy.
        return *this = std::move(copy);
    }
    // From here on this value is a scalar, a string or NONE, none of which can contain `other`, so
    // it may be released before `other` is read. A string assigned over a string keeps its string
    // object.
    reset(other._type);
    switch (other._type) {
    case Type::BYTE:
        _field.byteVal = other._field.byteVal;
        break;
    case Type::BOOLEAN:
        _field.boolVal = other._field.boolVal;
        break;
    case Type::INTEGER:
        _field.intVal = other._field.intVal;
        break;
    case Type::UNSIGNED:
        _field.unsignedVal = other._field.unsignedVal;
        break;
    case Type::FLOAT:
        _field.floatVal = other._field.floatVal;
        break;
    case Type::DOUBLE:
        _field.doubleVal = other._field.doubleVal;
        break;
    case Type::STRING:
        if (_field.strVal == nullptr) {
            _field.strVal = new std::string();
        }
        *_field.strVal = *other._field.strVal;
        break;
    case Type::VECTOR:
        if (_field.vectorVal == nullptr) {
            _field.vectorVal = new ValueVector();
        }
        *_field.vectorVal = *other._field.vectorVal;
        break;
    case Type::MAP:
        if (_field.mapVal == nullptr) {
            _field.mapVal = new ValueMap();
        }
        *_field.mapVal = *other._field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        if (_field.intKeyMapVal == nullptr) {
            _field.intKeyMapVal = new ValueMapIntKey();
        }
        *_field.intKeyMapVal = *other._field.intKeyMapVal;
        break;
    case Type::NONE:
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    // Take the other's payload before releasing ours: the other may live
    // inside our own tree.
    Value old;
    // `old` takes over this value's payload and frees it on return, after `other` has been read
    // and emptied. Copying the raw bits carries whichever member is live.
    old._field.bits = _field.bits;
    old._type = _type;
    _field.bits = other._field.bits;
    _type = other._type;
    // Without this both values would own the same pointer and delete it twice.
    other._field.bits = 0;
    other._type = Type::NONE;
    return *this;
}

Value& Value::operator=(unsigned char v)
{
    // The scalar assignments share this pattern: reset() frees a held string or container, then
    // the member is written. `v` is passed by value, so it survives even if it was read from the
    // tree being released.
    reset(Type::BYTE);
    _field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v)
{
    reset(Type::INTEGER);
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(unsigned int v)
{
    reset(Type::UNSIGNED);
    _field.unsignedVal = v;
    return *this;
}

Value& Value::operator=(float v)
{
    reset(Type::FLOAT);
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v)
{
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v)
{
    reset(Type::BOOLEAN);
    _field.boolVal = v;
    return *this;
}

Value& Value::operator=(const char* v)
{
    // The text is copied before anything is overwritten, so `v` may point into this value's own
    // string.
    return assignPayload(*this, Type::STRING, _field.strVal, std::string(v ? v : ""));
}

Value& Value::operator=(const std::string& v)
{
    return assignPayload(*this, Type::STRING, _field.strVal, v);
}

Value& Value::operator=(const ValueVector& v)
{
    return assignPayload(*this, Type::VECTOR, _field.vectorVal, v);
}

Value& Value::operator=(ValueVector&& v)
{
    return assignPayload(*this, Type::VECTOR, _field.vectorVal, std::move(v));
}

Value& Value::operator=(const ValueMap& v)
{
    return assignPayload(*this, Type::MAP, _field.mapVal, v);
}

Value& Value::operator=(ValueMap&& v)
{
    return assignPayload(*this, Type::MAP, _field.mapVal, std::move(v));
}

Value& Value::operator=(const ValueMapIntKey& v)
{
    return assignPayload(*this, Type::INT_KEY_MAP, _field.intKeyMapVal, v);
}

Value& Value::operator=(ValueMapIntKey&& v)
{
    return assignPayload(*this, Type::INT_KEY_MAP, _field.intKeyMapVal, std::move(v));
}

bool Value::operator==(const Value& other) const
{
    if (this == &other) {
        return true;
    }
    // No conversion takes place: an INTEGER 1 and a DOUBLE 1.0 are unequal.
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return _field.byteVal == other._field.byteVal;
    case Type::BOOLEAN:
        return _field.boolVal == other._field.boolVal;
    case Type::INTEGER:
        return _field.intVal == other._field.intVal;
    case Type::UNSIGNED:
        return _field.unsignedVal == other._field.unsignedVal;
    case Type::FLOAT:
        // The tolerance is absolute, about 1.2e-7, and does not scale with the operands.
        // 0.00000001 and 0.00000002 count as equal, while floats near 1000000, whose neighbours
        // lie 0.0625 apart, have to match exactly.
        return std::fabs(_field.floatVal - other._field.floatVal) <= FLT_EPSILON;
    case Type::DOUBLE:
        return std::fabs(_field.doubleVal - other._field.doubleVal) <= DBL_EPSILON;
    case Type::STRING:
        return *_field.strVal == *other._field.strVal;
    case Type::VECTOR: {
        const ValueVector& a = *_field.vectorVal;
        const ValueVector& b = *other._field.vectorVal;
        if (a.size() != b.size()) {
            return false;
        }
        // Order counts here. The != leads back to this operator, so nested containers are compared
        // to their full depth.
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    case Type::MAP:
        return sameEntries(*_field.mapVal, *other._field.mapVal);
    case Type::INT_KEY_MAP:
        return sameEntries(*_field.intKeyMapVal, *other._field.intKeyMapVal);
    }
    return false;
}

unsigned char Value::asByte() const
{
    // Reals and text become an int first and then keep the low 8 bits: "300" gives 44.
    return numberFrom<unsigned char>(
        _type, _field, [](auto r) { return static_cast<unsigned char>(saturatingCast<int>(r)); },
        [](const std::string& s) { return static_cast<unsigned char>(textToInt(s)); });
}

int Value::asInt() const
{
    // Reals go through saturatingCast and not a plain cast, because casting an out-of-range float
    // to int is undefined behaviour.
    return numberFrom<int>(
        _type, _field, [](auto r) { return saturatingCast<int>(r); }, textToInt);
}

unsigned int Value::asUnsignedInt() const
{
    return numberFrom<unsigned int>(
        _type, _field, [](auto r) { return saturatingCast<unsigned int>(r); }, textToUnsigned);
}

float Value::asFloat() const
{
    // A float carries 24 bits of precision, so large whole numbers may be rounded: 16777217 reads
    // as 16777216.
    return numberFrom<float>(
        _type, _field, [](auto r) { return static_cast<float>(r); },
        [](const std::string& s) { return static_cast<float>(utils::atof(s.c_str())); });
}

double Value::asDouble() const
{
    return numberFrom<double>(
        _type, _field, [](auto r) { return static_cast<double>(r); },
        [](const std::string& s) { return utils::atof(s.c_str()); });
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::UNSIGNED:
        return _field.unsignedVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // The match is exact and case-sensitive, so "False" and "0.0" are true, although asInt()
        // reads both as 0.
        return !(*_field.strVal == "0" || *_field.strVal == "false");
    default:
        return false;
    }
}

std::string Value::asString() const
{
    if (_type == Type::STRING) {
        return *_field.strVal;
    }
    std::ostringstream out;
    switch (_type) {
    case Type::BYTE:
        // An unsigned char streams as a character: a byte of 65 gives "A", not "65".
        out << _field.byteVal;
        break;
    case Type::INTEGER:
        out << _field.intVal;
        break;
    case Type::UNSIGNED:
        out << _field.unsignedVal;
        break;
    case Type::FLOAT:
        // Fixed notation prints 1.5f as "1.5000000"; a value as small as 1e-9 shows as zeros.
        out << std::fixed << std::setprecision(7) << _field.floatVal;
        break;
    case Type::DOUBLE:
        out << std::fixed << std::setprecision(16) << _field.doubleVal;
        break;
    case Type::BOOLEAN:
        out << (_field.boolVal ? "true" : "false");
        break;
    default:
        break;
    }
    return out.str();
}

ValueVector& Value::asValueVector()
{
    // Nothing is checked here: on NONE the pointer is null, and on a scalar its bits are those of
    // the number. The reference is to the container this value owns and must not be used after
    // clear(), a change of type or destruction.
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const
{
    return *_field.vectorVal;
}

ValueMap& Value::asValueMap()
{
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    return *_field.mapVal;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return *_field.intKeyMapVal;
}

namespace {

// Declared ahead because entry() and dump() call each other, once per nesting level.
void dump(const Value& v, int depth, std::string& out);

void openContainer(int depth, char bracket, std::string& out)
{
    // A nested container follows its key on the same line, so its bracket needs a new one; the
    // outermost has no key before it.
    if (depth > 0) {
        out += '\n';
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += bracket;
    out += '\n';
}

void closeContainer(int depth, char bracket, std::string& out)
{
    out.append(static_cast<size_t>(depth), '\t');
    out += bracket;
    out += '\n';
}

template <typename Key>
void entry(const Key& key, const Value& v, int depth, std::string& out)
{
    out.append(static_cast<size_t>(depth + 1), '\t');
    if constexpr (std::is_same_v<Key, std::string>) {
        out += key;
    } else {
        out += std::to_string(key);
    }
    out += ": ";
    dump(v, depth + 1, out);
}

void dump(const Value& v, int depth, std::string& out)
{
    switch (v.getType()) {
    case Value::Type::VECTOR: {
        openContainer(depth, '[', out);
        const ValueVector& vec = v.asValueVector();
        for (size_t i = 0; i < vec.size(); ++i) {
            entry(i, vec[i], depth, out);
        }
        closeContainer(depth, ']', out);
        break;
    }
    case Value::Type::MAP:
        openContainer(depth, '{', out);
        // An unordered_map has no fixed order, so two equal maps may dump differently; compare
        // values with operator==, not by this text.
        for (const auto& e : v.asValueMap()) {
            entry(e.first, e.second, depth, out);
        }
        closeContainer(depth, '}', out);
        break;
    case Value::Type::INT_KEY_MAP:
        openContainer(depth, '{', out);
        for (const auto& e : v.asIntKeyMap()) {
            entry(e.first, e.second, depth, out);
        }
        closeContainer(depth, '}', out);
        break;
    default:
        out += v.asString();
        out += '\n';
        break;
    }
}

} // namespace

std::string Value::getDescription() const
{
    std::string out = "\n";
    // A vector holding 1 and "a" gives a line break, "[", then "0: 1" and "1: a" on lines indented
    // by one tab, and "]".
    dump(*this, 0, out);
    return out;
}

void Value::clear()
{
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Both are reset together so that a second clear(), or the destructor, finds nothing to free.
    _field.bits = 0;
    _type = Type::NONE;
}

void Value::reset(Type type)
{
    // Same-type assignments rely on this to overwrite the payload in place. To empty a container
    // that is already of this type, call clear() first.
    if (_type == type) {
        return;
    }
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        break;
    default:
        break;
    }
    // The tag is set last: if an allocation above throws, the value is still the NONE that clear()
    // left. Scalars need no case, as clear() has already zeroed the field.
    _type = type;
}

} // namespace fw
