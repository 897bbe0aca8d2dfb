#include "Json.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sinew {

namespace {

char* copyText(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

Json* newNode()
{
    Json* node = static_cast<Json*>(std::calloc(1, sizeof(Json)));
    return node;
}

const char* skip(const char* at)
{
    while (*at && static_cast<unsigned char>(*at) <= 32) {
        ++at;
    }
    return at;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Four hexadecimal digits; -1 when they are not.
long readHex4(const char* at)
{
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(at[i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

void appendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A quoted string at `at`; the position after it, or null.
const char* parseString(const char* at, std::string& out)
{
    if (*at != '"') {
        return nullptr;
    }
    ++at;
    while (*at != '"') {
        const char c = *at;
        if (c == '\0' || static_cast<unsigned char>(c) < 0x20) {
            return nullptr;
        }
        if (c != '\\') {
            out += c;
            ++at;
            continue;
        }
        ++at;
        switch (*at) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            long code = readHex4(at + 1);
            if (code < 0) {
                return nullptr;
            }
            at += 4;
            if (code >= 0xD800 && code <= 0xDBFF) {
                // A high surrogate needs its low half.
                if (at[1] != '\\' || at[2] != 'u') {
                    return nullptr;
                }
                const long low = readHex4(at + 3);
                if (low < 0xDC00 || low > 0xDFFF) {
                    return nullptr;
                }
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 6;
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return nullptr;
            }
            appendUtf8(out, static_cast<unsigned long>(code));
            break;
        }
        default:
            return nullptr;
        }
        ++at;
    }
    return at + 1;
}

const char* parseNumber(Json* node, const char* at)
{
    const char* start = at;
    if (*at == '-') {
        ++at;
    }
    if (*at == '0') {
        ++at;
    } else if (*at >= '1' && *at <= '9') {
        while (std::isdigit(static_cast<unsigned char>(*at))) {
            ++at;
        }
    } else {
        return nullptr;
    }
    if (*at == '.') {
        ++at;
        if (!std::isdigit(static_cast<unsigned char>(*at))) {
            return nullptr;
        }
        while (std::isdigit(static_cast<unsigned char>(*at))) {
            ++at;
        }
    }
    if (*at == 'e' || *at == 'E') {
        ++at;
        if (*at == '+' || *at == '-') {
            ++at;
        }
        if (!std::isdigit(static_cast<unsigned char>(*at))) {
            return nullptr;
        }
        while (std::isdigit(static_cast<unsigned char>(*at))) {
            ++at;
        }
    }
    const double value = std::strtod(std::string(start, at).c_str(), nullptr);
    node->type = Json_Number;
    node->valueFloat = static_cast<float>(value);
    // Out-of-range values saturate rather than overflow the conversion.
    if (std::isnan(value)) {
        node->valueInt = 0;
    } else if (value >= 2147483647.0) {
        node->valueInt = 2147483647;
    } else if (value <= -2147483648.0) {
        node->valueInt = -2147483647 - 1;
    } else {
        node->valueInt = static_cast<int>(value);
    }
    return at;
}

const char* parseValue(Json* node, const char* at, int depth);

// The items or members of an array or object opened at `at`.
const char* parseChildren(Json* node, const char* at, int depth, bool object)
{
    const char close = object ? '}' : ']';
    node->type = object ? Json_Object : Json_Array;
    at = skip(at + 1);
    if (*at == close) {
        return at + 1;
    }
    Json* last = nullptr;
    for (;;) {
        Json* child = newNode();
        if (last) {
            last->next = child;
        } else {
            node->child = child;
        }
        last = child;
        ++node->size;
        at = skip(at);
        if (object) {
            std::string name;
            at = parseString(at, name);
            if (!at) {
                return nullptr;
            }
            child->name = copyText(name);
            at = skip(at);
            if (*at != ':') {
                return nullptr;
            }
            at = skip(at + 1);
        }
        at = parseValue(child, at, depth + 1);
        if (!at) {
            return nullptr;
        }
        at = skip(at);
        if (*at == ',') {
            ++at;
            continue;
        }
        if (*at == close) {
            return at + 1;
        }
        return nullptr;
    }
}

const char* parseValue(Json* node, const char* at, int depth)
{
    if (depth > kJsonMaxDepth) {
        return nullptr;
    }
    if (std::strncmp(at, "null", 4) == 0) {
        node->type = Json_NULL;
        return at + 4;
    }
    if (std::strncmp(at, "false", 5) == 0) {
        node->type = Json_False;
        return at + 5;
    }
    if (std::strncmp(at, "true", 4) == 0) {
        node->type = Json_True;
        node->valueInt = 1;
        return at + 4;
    }
    if (*at == '"') {
        std::string text;
        at = parseString(at, text);
        if (at) {
            node->type = Json_String;
            node->valueString = copyText(text);
        }
        return at;
    }
    if (*at == '-' || (*at >= '0' && *at <= '9')) {
        return parseNumber(node, at);
    }
    if (*at == '[' || *at == '{') {
        return parseChildren(node, at, depth, *at == '{');
    }
    return nullptr;
}

bool sameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

Json* Json_create(const char* text)
{
    if (!text) {
        return nullptr;
    }
    Json* root = newNode();
    const char* end = parseValue(root, skip(text), 0);
    if (!end || *skip(end) != '\0') {
        Json_dispose(root);
        return nullptr;
    }
    return root;
}

void Json_dispose(Json* json)
{
    // Siblings are freed in a loop and children by recursion, which the
    // depth limit bounds.
    while (json) {
        Json* next = json->next;
        Json_dispose(json->child);
        std::free(const_cast<char*>(json->valueString));
        std::free(const_cast<char*>(json->name));
        std::free(json);
        json = next;
    }
}

Json* Json_getItem(Json* object, const char* name)
{
    if (!object || !name) {
        return nullptr;
    }
    for (Json* child = object->child; child; child = child->next) {
        if (child->name && sameIgnoringCase(child->name, name)) {
            return child;
        }
    }
    return nullptr;
}

const char* Json_getString(Json* object, const char* name, const char* defaultValue)
{
    Json* item = Json_getItem(object, name);
    if (!item) {
        return defaultValue;
    }
    return item->type == Json_String ? item->valueString : nullptr;
}

} // namespace sinew
