/*
 * A recursive-descent parser that turns text into a tree of linked nodes. `parseValue` chooses by
 * the first byte, and `parseChildren` calls it again for each element. The parse functions return
 * the position after what they read, or null on failure: a syntax error also records its position,
 * while running out of memory does not. Nodes are linked into the tree before they are filled, so
 * disposing the root after a failure frees everything built so far.
 */
#include "Json.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "Extension.h"
#include "base/NumberCast.h"
#include "platform/TextCodec.h"

namespace sinew {

namespace {

// Per thread, because loader threads parse at the same time as the main one.
thread_local const char* errorPosition = nullptr;

// Returns null so that a parse function can record the position and give up in one statement.
const char* fail(const char* at)
{
    errorPosition = at;
    return nullptr;
}

Json* newNode()
{
    return SN_NEW(Json);
}

const char* skip(const char* at)
{
    // Without the cast, bytes of 0x80 and above would be negative where char is signed and be
    // skipped as blanks.
    while (*at && static_cast<unsigned char>(*at) <= 32) {
        ++at;
    }
    return at;
}

// Up to four hexadecimal digits of a \u escape (0 when there are none); the
// escape always spans four bytes, but never reaches past the string's end.
unsigned readHex4(const char*& at, const char* end)
{
    unsigned value = 0;
    int i = 0;
    for (; i < 4 && at + i < end; ++i) {
        const int digit = fw::codec::hexDigitValue(at[i]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    // Counts from the start again, so `4G12` reads as 4 yet all four bytes are passed over.
    for (i = 0; i < 4 && at < end; ++i) {
        ++at;
    }
    return value;
}

// Writes one to four bytes and returns the new end; the caller provides the room. 0x20AC becomes
// E2 82 AC.
char* appendUtf8(char* out, unsigned code)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// A string whose opening quote is at `at`. Runs to the closing quote or the
// end of the text; the position after it, or null when memory ran out.
const char* parseString(Json* item, const char* at)
{
    // Find the end first. Every escape decodes to no more bytes than it
    // spans, so the raw length is always room enough.
    const char* end = at + 1;
    while (*end && *end != '"') {
        // The byte after a backslash is stepped over, so an escaped quote does not end the string;
        // the second test keeps the scan from passing the terminator.
        if (*end++ == '\\' && *end) {
            ++end;
        }
    }
    const size_t length = static_cast<size_t>(end - (at + 1));
    char* out = SN_MALLOC(char, length + 1);
    if (!out) {
        return nullptr;
    }
    // Stored now because `out` moves forward during decoding.
    item->valueString = out;
    const char* p = at + 1;
    while (p < end) {
        if (*p != '\\') {
            *out++ = *p++;
            continue;
        }
        ++p;
        // A lone backslash at the end of the text is dropped.
        if (p >= end) {
            break;
        }
        const char c = *p++;
        switch (c) {
        case 'b':
            *out++ = '\b';
            break;
        case 'f':
            *out++ = '\f';
            break;
        case 'n':
            *out++ = '\n';
            break;
        case 'r':
            *out++ = '\r';
            break;
        case 't':
            *out++ = '\t';
            break;
        case 'u': {
            unsigned code = readHex4(p, end);
            // A zero would cut the C string short, and a low surrogate without a high one before
            // it is no character, so both are dropped.
            if (code == 0 || (code >= 0xDC00 && code <= 0xDFFF)) {
                break;
            }
            if (code >= 0xD800 && code <= 0xDBFF) {
                // A high surrogate with no escape after it is dropped alone. If an escape follows
                // but is not a low surrogate, both are dropped, since `p` has already moved past
                // it.
                if (end - p < 2 || p[0] != '\\' || p[1] != 'u') {
                    break;
                }
                p += 2;
                const unsigned low = readHex4(p, end);
                if (low < 0xDC00 || low > 0xDFFF) {
                    break;
                }
                // Each half supplies ten bits: D83D and DE00 give 0x3D and 0x200, which combine to
                // 0x1F600.
                code = 0x10000 + (((code & 0x3FF) << 10) | (low & 0x3FF));
            }
            out = appendUtf8(out, code);
            break;
        }
        // Covers the escaped quote, backslash and slash; an unknown escape also keeps its
        // character.
        default:
            *out++ = c;
            break;
        }
    }
    *out = '\0';
    item->type = Json_String;
    return *end == '"' ? end + 1 : end;
}

locale_t numericLocale()
{
    // Numbers read the same whatever the process's locale, without switching
    // the process-wide one under other threads.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Accepts whatever `strtof_l` reads, so leading zeros pass, while a lone minus sign fails. Both
// readings are stored: 3.7 gives 3.7 and 3.
const char* parseNumber(Json* item, const char* at)
{
    char* end = nullptr;
    const float value = strtof_l(at, &end, numericLocale());
    if (end == at) {
        return fail(at);
    }
    item->type = Json_Number;
    item->valueFloat = value;
    item->valueInt = fw::saturatingCast<int>(value);
    return end;
}

const char* parseValue(Json* item, const char* at, int depth);

// The elements or members of an array or object opened at `at`.
const char* parseChildren(Json* item, const char* at, int depth, bool object)
{
    const char close = object ? '}' : ']';
    item->type = object ? Json_Object : Json_Array;
    at = skip(at + 1);
    if (*at == close) {
        return at + 1;
    }
    Json* last = nullptr;
    for (;;) {
        Json* child = newNode();
        if (!child) {
            return nullptr;
        }
        // Linked before parsing, so that a failure below leaves no node outside the tree.
        if (last) {
            last->next = child;
        } else {
            item->child = child;
        }
        last = child;
        ++item->size;
        at = skip(at);
        if (object) {
            if (*at != '"') {
                return fail(at);
            }
            at = parseString(child, at);
            if (!at) {
                return nullptr;
            }
            // `parseString` always writes to `valueString`, so the key is moved out before the
            // member's value is parsed into the same node.
            child->name = child->valueString;
            child->valueString = nullptr;
            at = skip(at);
            if (*at != ':') {
                return fail(at);
            }
            at = skip(at + 1);
        }
        at = parseValue(child, at, depth + 1);
        if (!at) {
            return nullptr;
        }
        at = skip(at);
        // Another element must follow a comma, so `[1,]` fails at the bracket.
        if (*at == ',') {
            ++at;
            continue;
        }
        if (*at == close) {
            return at + 1;
        }
        return fail(at);
    }
}

const char* parseValue(Json* item, const char* at, int depth)
{
    // The root has depth 0, so depth 512 is still read and 513 is refused.
    if (depth > kJsonMaxDepth) {
        return fail(at);
    }
    switch (*at) {
    case '"':
        return parseString(item, at);
    case '[':
    case '{':
        return parseChildren(item, at, depth, *at == '{');
    case 'n':
        // The comparison stops at the terminator, so a text cut off after `nu` is not read past
        // its end.
        if (std::strncmp(at + 1, "ull", 3) == 0) {
            item->type = Json_NULL;
            return at + 4;
        }
        break;
    case 'f':
        if (std::strncmp(at + 1, "alse", 4) == 0) {
            item->type = Json_False;
            return at + 5;
        }
        break;
    case 't':
        if (std::strncmp(at + 1, "rue", 3) == 0) {
            item->type = Json_True;
            item->valueInt = 1;
            return at + 4;
        }
        break;
    default:
        if (*at == '-' || (*at >= '0' && *at <= '9')) {
            return parseNumber(item, at);
        }
        break;
    }
    return fail(at);
}

// Folds ASCII letters only; other bytes, including those of UTF-8 sequences, must match exactly.
bool sameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        const unsigned char lx = (x >= 'A' && x <= 'Z') ? static_cast<unsigned char>(x + 32) : x;
        const unsigned char ly = (y >= 'A' && y <= 'Z') ? static_cast<unsigned char>(y + 32) : y;
        if (lx != ly) {
            return false;
        }
    }
    // Equal only if both ended together: `bone` does not match `Bones`.
    return *a == *b;
}

} // namespace

Json* Json_create(const char* text)
{
    // Cleared first, so that an earlier error is not reported for a null text or a failed
    // allocation.
    errorPosition = nullptr;
    if (!text) {
        return nullptr;
    }
    Json* root = newNode();
    if (!root) {
        return nullptr;
    }
    if (!parseValue(root, skip(text), 0)) {
        Json_dispose(root);
        return nullptr;
    }
    return root;
}

// The pointer leads into the text given to `Json_create`, so use it only while that text is alive.
const char* Json_getError()
{
    return errorPosition;
}

void Json_dispose(Json* json)
{
    // Siblings are freed in a loop and children by recursion, which the
    // depth limit bounds.
    snList_dispose(json, [](Json* item) {
        Json_dispose(item->child);
        SN_FREE(item->valueString);
        SN_FREE(item->name);
    });
}

Json* Json_getItem(Json* object, const char* name)
{
    if (!object || !name) {
        return nullptr;
    }
    // A linear search in text order, so the first of duplicate names wins. Array items have no
    // name and never match.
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

float Json_getFloat(Json* object, const char* name, float defaultValue)
{
    Json* item = Json_getItem(object, name);
    // The default covers only a missing child: one that is present but not a number gives 0.
    return item ? item->valueFloat : defaultValue;
}

int Json_getInt(Json* object, const char* name, int defaultValue)
{
    Json* item = Json_getItem(object, name);
    // Here a child that is `true` gives 1, although its float reading is 0.
    return item ? item->valueInt : defaultValue;
}

} // namespace sinew
