// The armature JSON text of a container tree, so one hand-written armature
// can be read in both forms.
#pragma once

#include <string>

#include "../atelierruntime/AtbWriter.h"

namespace armaturetest {

inline std::string toJson(const fw::test::AtbValue& v)
{
    using Kind = fw::test::AtbValue::Kind;
    std::string out;
    switch (v.kind) {
    case Kind::Object:
        out = "{";
        for (const auto& m : v.members) {
            out += (out.size() > 1 ? ",\"" : "\"") + m.first + "\":" + toJson(m.second);
        }
        return out + "}";
    case Kind::Array:
        out = "[";
        for (const auto& e : v.elements) {
            out += (out.size() > 1 ? "," : "") + toJson(e);
        }
        return out + "]";
    case Kind::Scalar:
        break;
    }
    if (v.type == 5) {
        return "\"" + v.text + "\"";
    }
    if (v.type == 1 || v.type == 2) {
        return v.text == "1" ? "true" : "false";
    }
    return v.text;
}

} // namespace armaturetest
