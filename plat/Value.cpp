/*
 * Converts a property-list value to whichever form the caller asks for, compares two of them and
 * prints them as text. The readers switch on the held type and fall back to false, zero or an
 * empty object instead of failing. Texts go through the parsers in the unnamed namespace, which
 * read a number at the start and ignore what follows it. Printing passes between description() and
 * describeInto(), which call each other for nested containers. References and pointers handed out
 * lead into the value itself or to a shared empty object, so replacing the content invalidates the
 * former.
 */
#include "plat/Value.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "plat/TextCodec.h"

namespace plat {

namespace {

// The terminating zero matches none of these, so the scan stays inside the text even when it is
// all blanks.
const char* skipBlanks(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') {
        ++s;
    }
    return s;
}

// Leading blanks, an optional sign, then as many digits as there are.
int64_t textToInteger(const std::string& text)
{
    const char* s = skipBlanks(text.c_str());
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') {
        ++s;
    }
    uint64_t v = 0;
    bool overflow = false;
    for (; *s >= '0' && *s <= '9'; ++s) {
        unsigned digit = static_cast<unsigned>(*s - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap: v * 10 + digit fits
        // exactly when v is at most (UINT64_MAX - digit) / 10. More digits can only make the
        // number larger, so the scan stops.
        if (v > (UINT64_MAX - digit) / 10) {
            overflow = true;
            break;
        }
        v = v * 10 + digit;
    }
    if (negative) {
        // The negative side reaches one further than the positive. For "-9223372036854775808" v is
        // 2^63, and 0 - v in unsigned arithmetic keeps that bit pattern, which casts to INT64_MIN.
        return overflow || v > uint64_t(INT64_MAX) + 1 ? INT64_MIN : static_cast<int64_t>(0 - v);
    }
    return overflow || v > uint64_t(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
}

double textToReal(const std::string& text)
{
    const char* s = skipBlanks(text.c_str());
    bool negative = *s == '-';
    // from_chars accepts no leading plus, so the sign is consumed here and applied to the result
    // at the end.
    if (*s == '+' || *s == '-') {
        ++s;
    }
    double v = 0.0;
    auto result = std::from_chars(s, s + std::strlen(s), v);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; the text still names a number.
        v = std::strtod(s, nullptr);
    } else if (result.ec != std::errc()) {
        // No number at the start, as in "abc" or an empty text.
        return 0.0;
    }
    return negative ? -v : v;
}

int64_t saturate(double d)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) {
        return 0;
    }
    // The constant is 2^63 as a double, since INT64_MAX has no exact double. The next double below
    // is 2^63 - 1024, so whatever passes both tests fits the cast, which drops the fraction: 3.9
    // gives 3 and -3.9 gives -3.
    if (d >= 9.2233720368547758e18) {
        return INT64_MAX;
    }
    if (d <= -9.2233720368547758e18) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(d);
}

std::string realText(double d)
{
    if (std::isnan(d)) {
        return "nan";
    }
    if (std::isinf(d)) {
        return d > 0 ? "inf" : "-inf";
    }
    char buf[64];
    // Without a precision to_chars writes the shortest digits that read back as the same double,
    // so 1.0 becomes "1". It adds no terminating zero, hence the string built from two pointers.
    auto result = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, result.ptr);
}

// Texts print bare when they are plain words, quoted and escaped otherwise.
std::string quotedIfNeeded(const std::string& s)
{
    // An empty text has to be quoted, or nothing would show in its place.
    bool plain = !s.empty();
    // Unsigned, because isalnum is undefined for the negative values that bytes above 127 have
    // where char is signed.
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c == '-')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return s;
    }
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
            break;
        }
    }
    return out + "\"";
}

// Appends at the current position: the caller has already indented the first line, and depth only
// indents the lines after it. At depth 0 the array of 1 and 2 gives "(", then "1," and "2" four
// spaces in, then ")" at the margin.
void describeInto(const Value& v, int depth, std::string* out)
{
    const std::string indent(static_cast<size_t>(depth + 1) * 4, ' ');
    const std::string closing(static_cast<size_t>(depth) * 4, ' ');
    switch (v.type()) {
    case Value::Type::Array: {
        *out += "(\n";
        const auto& items = v.arrayItems();
        for (size_t i = 0; i < items.size(); ++i) {
            *out += indent;
            // Strings are handled here because description() returns them bare, without quotes or
            // escapes.
            if (items[i].isString()) {
                *out += quotedIfNeeded(items[i].string());
            } else {
                describeInto(items[i], depth + 1, out);
            }
            *out += i + 1 < items.size() ? ",\n" : "\n";
        }
        *out += closing + ")";
        break;
    }
    case Value::Type::Dict:
        *out += "{\n";
        for (const auto& item : v.dictItems()) {
            *out += indent + quotedIfNeeded(item.first) + " = ";
            if (item.second.isString()) {
                *out += quotedIfNeeded(item.second.string());
            } else {
                describeInto(item.second, depth + 1, out);
            }
            *out += ";\n";
        }
        *out += closing + "}";
        break;
    // Ends the recursion: description() comes back to this function only for arrays and
    // dictionaries.
    default:
        *out += v.description();
        break;
    }
}

} // namespace

Value Value::data(Bytes bytes)
{
    // There is no constructor from Bytes, so the storage is set directly.
    Value v;
    v._v = std::move(bytes);
    return v;
}

Value Value::data(const std::string& bytes)
{
    return data(Bytes(bytes.begin(), bytes.end()));
}

bool Value::boolValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(_v);
    case Type::Integer:
        return std::get<int64_t>(_v) != 0;
    case Type::Real:
        // Fractions count, so 0.5 is true here although integerValue() gives 0; NaN is true as
        // well.
        return std::get<double>(_v) != 0.0;
    case Type::String:
        return textToBool(std::get<std::string>(_v));
    default:
        return false;
    }
}

int64_t Value::integerValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(_v) ? 1 : 0;
    case Type::Integer:
        return std::get<int64_t>(_v);
    case Type::Real:
        return saturate(std::get<double>(_v));
    case Type::String:
        return textToInteger(std::get<std::string>(_v));
    default:
        return 0;
    }
}

double Value::doubleValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(_v) ? 1.0 : 0.0;
    case Type::Integer:
        // Beyond 2^53 neighbouring integers can round to the same double.
        return static_cast<double>(std::get<int64_t>(_v));
    case Type::Real:
        return std::get<double>(_v);
    case Type::String:
        return textToReal(std::get<std::string>(_v));
    default:
        return 0.0;
    }
}

const std::string& Value::string() const
{
    // Static, so that the reference outlives the call; the three accessors below do the same.
    static const std::string empty;
    const auto* s = std::get_if<std::string>(&_v);
    return s ? *s : empty;
}

const Value::Bytes& Value::bytes() const
{
    static const Bytes empty;
    const auto* b = std::get_if<Bytes>(&_v);
    return b ? *b : empty;
}

const Value::Array& Value::arrayItems() const
{
    static const Array empty;
    const auto* a = std::get_if<Array>(&_v);
    return a ? *a : empty;
}

const Value::Dict& Value::dictItems() const
{
    static const Dict empty;
    const auto* d = std::get_if<Dict>(&_v);
    return d ? *d : empty;
}

// Content of another type is discarded, so append() on a string leaves an array holding just the
// new item.
Value::Array& Value::mutableArray()
{
    if (!isArray()) {
        _v = Array();
    }
    return std::get<Array>(_v);
}

Value::Dict& Value::mutableDict()
{
    if (!isDict()) {
        _v = Dict();
    }
    return std::get<Dict>(_v);
}

// The pointer leads into the map: adding other keys leaves it valid, erasing this key or changing
// the value's type does not.
const Value* Value::find(const std::string& key) const
{
    const auto* d = std::get_if<Dict>(&_v);
    if (d == nullptr) {
        return nullptr;
    }
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

const std::string* Value::findString(const std::string& key) const
{
    const Value* v = find(key);
    return v != nullptr && v->isString() ? &v->string() : nullptr;
}

// Unlike set(), this leaves a value of another type as it is.
void Value::erase(const std::string& key)
{
    if (auto* d = std::get_if<Dict>(&_v)) {
        d->erase(key);
    }
}

size_t Value::size() const
{
    switch (type()) {
    case Type::String:
        // Bytes, not characters.
        return std::get<std::string>(_v).size();
    case Type::Data:
        return std::get<Bytes>(_v).size();
    case Type::Array:
        return std::get<Array>(_v).size();
    case Type::Dict:
        return std::get<Dict>(_v).size();
    default:
        return 0;
    }
}

std::string Value::description() const
{
    switch (type()) {
    case Type::Null:
        return "<null>";
    case Type::Bool:
        return std::get<bool>(_v) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<int64_t>(_v));
    case Type::Real:
        return realText(std::get<double>(_v));
    case Type::String:
        return std::get<std::string>(_v);
    case Type::Data: {
        std::string out = "<";
        const Bytes& b = std::get<Bytes>(_v);
        for (size_t i = 0; i < b.size(); ++i) {
            // Groups of four bytes: five bytes print as four together, a space, then the last one.
            if (i > 0 && i % 4 == 0) {
                out += ' ';
            }
            appendHex(&out, b[i]);
        }
        return out + ">";
    }
    case Type::Array:
    case Type::Dict: {
        std::string out;
        describeInto(*this, 0, &out);
        return out;
    }
    }
    return std::string();
}

// Booleans count as numbers, so true equals 1 and 1.0. Two integers are compared as integers,
// because as doubles 9007199254740993 and 9007199254740992 would be equal. Containers compare
// their items through this same operator, so an array of 1 equals an array of 1.0.
bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        if (isReal() || other.isReal()) {
            return doubleValue() == other.doubleValue();
        }
        return integerValue() == other.integerValue();
    }
    return _v == other._v;
}

bool textToBool(const std::string& text)
{
    const char* s = skipBlanks(text.c_str());
    if (*s == '+' || *s == '-') {
        ++s;
    }
    // Leading zeros decide nothing: "007" is true through its 7, "000" is false. "0.5" is false,
    // as the scan ends on the point.
    while (*s == '0') {
        ++s;
    }
    return *s == 'Y' || *s == 'y' || *s == 'T' || *s == 't' || (*s >= '1' && *s <= '9');
}

std::string describe(const Value* value)
{
    return value == nullptr ? "(null)" : value->description();
}

} // namespace plat
