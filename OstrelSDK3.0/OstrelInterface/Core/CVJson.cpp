/*
 * Turns JSON text into Value trees and back, with RapidJSON checking syntax and UTF-8. Reading
 * takes two steps: the reader's events go through ExactNumbers into a document, which convert then
 * copies into a Value. Writing takes one, emit walking the Value straight into a string buffer.
 * Both walks are recursive and share one depth limit. A failure gives an empty result and, when
 * the caller asks, a reason.
 */
#include "Core/CVJson.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <locale.h>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace cv {

namespace {

// Bounds the recursion of convert and emit. The outermost value is at depth 0, so 257 arrays
// inside one another pass, the innermost at 256, but anything inside that last one is refused.
constexpr int kMaxDepth = 256;

// Texts that are not UTF-8 are refused rather than written into the JSON.
using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                                 rapidjson::kWriteValidateEncodingFlag>;

// The C library's reading of decimal text is correctly rounded (the parser's
// own fast path is not). The "C" locale keeps '.' the decimal point.
locale_t numberLocale()
{
    // Created on first use and kept for the life of the process, so later numbers reuse it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// The document's own SAX handler, given numbers as their text so that each is
// read once and exactly: whole numbers that fit 64 bits become integers as
// before, every other number the double nearest to its text.
class ExactNumbers {
public:
    using Ch = char;
    explicit ExactNumbers(rapidjson::Document& document) : _document(document) {}

    bool Null() { return _document.Null(); }
    bool Bool(bool b) { return _document.Bool(b); }
    // With numbers requested as text the reader calls RawNumber; these number forwarders complete
    // the interface its templates expect.
    bool Int(int i) { return _document.Int(i); }
    bool Uint(unsigned u) { return _document.Uint(u); }
    bool Int64(int64_t i) { return _document.Int64(i); }
    bool Uint64(uint64_t u) { return _document.Uint64(u); }
    bool Double(double d) { return _document.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool)
    {
        // The copy ends in a zero byte, which strtoll and strtod_l need; the reader gives a length
        // instead.
        const std::string number(text, length);
        if (number.find_first_of(".eE") == std::string::npos) {
            // strtoll does not reset errno on success, so an old error would look like an
            // overflow.
            errno = 0;
            char* end = nullptr;
            const long long whole = std::strtoll(number.c_str(), &end, 10);
            // "9223372036854775807" stays an integer. One more overflows, sets errno and falls
            // through to be read as a double; "1.0" and "1e3" go there directly.
            if (errno == 0 && end == number.c_str() + number.size()) {
                return _document.Int64(whole);
            }
        }
        char* end = nullptr;
        const double d = strtod_l(number.c_str(), &end, numberLocale());
        // "1e999" reads as infinity and is refused, while a number too small for a double is
        // accepted as read. Returning false stops the reader with a general termination error, so
        // the flag keeps the real cause.
        if (end != number.c_str() + number.size() || std::isinf(d)) {
            _tooBig = true;
            return false;
        }
        return _document.Double(d);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return _document.String(text, length, copy); }
    bool StartObject() { return _document.StartObject(); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return _document.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return _document.EndObject(count); }
    bool StartArray() { return _document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return _document.EndArray(count); }

    bool tooBig() const { return _tooBig; }

private:
    rapidjson::Document& _document;
    bool _tooBig = false;
};

// `out` is written only once a value is complete, so a failure deep inside leaves the caller's
// value untouched.
bool convert(const rapidjson::Value& in, int depth, Value* out)
{
    if (depth > kMaxDepth) {
        return false;
    }
    switch (in.GetType()) {
    case rapidjson::kNullType:
        *out = Value();
        return true;
    case rapidjson::kFalseType:
        *out = Value(false);
        return true;
    case rapidjson::kTrueType:
        *out = Value(true);
        return true;
    // The length is passed along so that a text holding an escaped zero character is not cut short
    // there.
    case rapidjson::kStringType:
        *out = Value(std::string(in.GetString(), in.GetStringLength()));
        return true;
    case rapidjson::kNumberType:
        if (in.IsInt64()) {
            *out = Value(static_cast<long long>(in.GetInt64()));
        } else {
            *out = Value(in.GetDouble());
        }
        return true;
    case rapidjson::kArrayType: {
        Value::Array items;
        items.reserve(in.Size());
        for (const auto& item : in.GetArray()) {
            Value v;
            if (!convert(item, depth + 1, &v)) {
                return false;
            }
            items.push_back(std::move(v));
        }
        *out = Value(std::move(items));
        return true;
    }
    case rapidjson::kObjectType: {
        Value::Dict items;
        for (const auto& member : in.GetObject()) {
            Value v;
            if (!convert(member.value, depth + 1, &v)) {
                return false;
            }
            // When a name is repeated in an object, the last value wins.
            items[std::string(member.name.GetString(), member.name.GetStringLength())] = std::move(v);
        }
        *out = Value(std::move(items));
        return true;
    }
    }
    return false;
}

// A failure leaves the writer with half a text, so the buffer must be thrown away, as writeJson
// does.
bool emit(const Value& v, int depth, Writer* w, std::string* error)
{
    if (depth > kMaxDepth) {
        *error = "nested too deeply";
        return false;
    }
    switch (v.type()) {
    case Value::Type::Null:
        w->Null();
        return true;
    case Value::Type::Bool:
        w->Bool(v.boolValue());
        return true;
    case Value::Type::Integer:
        w->Int64(v.integerValue());
        return true;
    case Value::Type::Real:
        // JSON has no way to write infinity or NaN.
        if (!std::isfinite(v.doubleValue())) {
            *error = "a number is not finite";
            return false;
        }
        w->Double(v.doubleValue());
        return true;
    case Value::Type::String:
        // The validating writer answers false for a text that is not UTF-8.
        if (!w->String(v.string().data(), static_cast<rapidjson::SizeType>(v.string().size()))) {
            *error = "a text is not UTF-8";
            return false;
        }
        return true;
    case Value::Type::Data:
        *error = "bytes have no JSON form";
        return false;
    case Value::Type::Array:
        w->StartArray();
        for (const Value& item : v.arrayItems()) {
            if (!emit(item, depth + 1, w, error)) {
                return false;
            }
        }
        w->EndArray();
        return true;
    case Value::Type::Dict:
        w->StartObject();
        for (const auto& item : v.dictItems()) {
            if (!w->Key(item.first.data(), static_cast<rapidjson::SizeType>(item.first.size()))) {
                *error = "a key is not UTF-8";
                return false;
            }
            if (!emit(item.second, depth + 1, w, error)) {
                return false;
            }
        }
        w->EndObject();
        return true;
    }
    return false;
}

} // namespace

std::optional<Value> parseJson(const std::string& text, std::string* error)
{
    rapidjson::Document doc;
    rapidjson::ParseResult result;
    bool tooBig = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        // This stream skips a UTF-8 byte order mark at the start, which the parser would otherwise
        // take for a syntax error.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        ExactNumbers handler(target);
        rapidjson::Reader reader;
        // Iterative: a deeply nested text cannot exhaust the stack while parsing.
        result = reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                              rapidjson::kParseNumbersAsStringsFlag>(input, handler);
        // The handler lives only inside this function, so its flag is copied out for the message
        // below.
        tooBig = handler.tooBig();
        return !result.IsError();
    };
    // Populate runs the function on the document and takes over the parsed value only when it
    // answers true.
    doc.Populate(generate);
    if (result.IsError()) {
        if (error) {
            // For a number out of range the reader's own code says only that parsing was
            // terminated, so the fitting text is chosen here.
            const char* reason = tooBig ? rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)
                                        : rapidjson::GetParseError_En(result.Code());
            *error = std::string(reason) + " at offset " + std::to_string(result.Offset());
        }
        return std::nullopt;
    }
    Value out;
    // The parser accepts any depth, so the limit is applied here; too much nesting is the one
    // thing that makes convert fail on a parsed document.
    if (!convert(doc, 0, &out)) {
        if (error) {
            *error = "nested too deeply";
        }
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> writeJson(const Value& value, std::string* error)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    // emit writes its reason without a null check, so it gets a local text even when the caller
    // wants none.
    std::string reason;
    if (!emit(value, 0, &writer, &reason)) {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    }
    // Built with the size, so the result does not depend on a terminating zero.
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace cv
