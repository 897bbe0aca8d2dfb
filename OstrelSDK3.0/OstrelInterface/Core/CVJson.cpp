#include "Core/CVJson.h"

#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace cv {

namespace {

constexpr int kMaxDepth = 256;

// Texts that are not UTF-8 are refused rather than written into the JSON.
using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                 rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;

bool convert(const rapidjson::Value& in, int depth, Value* out)
{
    if (depth > kMaxDepth) {
        return false;
    }
    switch (in.GetType()) {
    case rapidjson::kNullType: *out = Value(); return true;
    case rapidjson::kFalseType: *out = Value(false); return true;
    case rapidjson::kTrueType: *out = Value(true); return true;
    case rapidjson::kStringType: *out = Value(std::string(in.GetString(), in.GetStringLength())); return true;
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
            items[std::string(member.name.GetString(), member.name.GetStringLength())] = std::move(v);
        }
        *out = Value(std::move(items));
        return true;
    }
    }
    return false;
}

bool emit(const Value& v, int depth, Writer* w, std::string* error)
{
    if (depth > kMaxDepth) {
        *error = "nested too deeply";
        return false;
    }
    switch (v.type()) {
    case Value::Type::Null: w->Null(); return true;
    case Value::Type::Bool: w->Bool(v.boolValue()); return true;
    case Value::Type::Integer: w->Int64(v.integerValue()); return true;
    case Value::Type::Real:
        if (!std::isfinite(v.doubleValue())) {
            *error = "a number is not finite";
            return false;
        }
        w->Double(v.doubleValue());
        return true;
    case Value::Type::String:
        if (!w->String(v.string().data(), static_cast<rapidjson::SizeType>(v.string().size()))) {
            *error = "a text is not UTF-8";
            return false;
        }
        return true;
    case Value::Type::Data: *error = "bytes have no JSON form"; return false;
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
    // Iterative: a deeply nested text cannot exhaust the stack while parsing.
    doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        if (error) {
            *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                     std::to_string(doc.GetErrorOffset());
        }
        return std::nullopt;
    }
    Value out;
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
    std::string reason;
    if (!emit(value, 0, &writer, &reason)) {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace cv
