#include "editor-support/atelier/readers/XmlValues.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace atelier::xmlvalue {

bool flag(const char* text)
{
    return text && std::strcmp(text, "True") == 0;
}

int64_t integer64(const char* text)
{
    if (!text) {
        return 0;
    }
    // Out of range saturates rather than being undefined.
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}

int32_t integer(const char* text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(integer64(text)));
}

uint8_t byte(const char* text)
{
    return static_cast<uint8_t>(static_cast<uint64_t>(integer64(text)) & 0xffu);
}

float number(const char* text)
{
    if (!text) {
        return 0.0f;
    }
    double value = std::strtod(text, nullptr);
    if (std::isnan(value)) {
        return NAN;
    }
    // A value beyond float's range becomes its infinity, never an undefined cast.
    if (value > static_cast<double>(FLT_MAX)) {
        return INFINITY;
    }
    if (value < -static_cast<double>(FLT_MAX)) {
        return -INFINITY;
    }
    return static_cast<float>(value);
}

} // namespace atelier::xmlvalue
