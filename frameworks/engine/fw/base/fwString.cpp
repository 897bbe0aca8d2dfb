/*
 * Reads a reference-counted text as numbers or a boolean, compares it, and builds new texts from
 * strings, raw bytes, printf-style formats or files. Cloning and the other factories go through
 * create, which hands the string to createAutoreleased. The byte and format factories work in a
 * temporary heap buffer that is freed on every return path.
 */
#include "base/fwString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/FileReaders.h"
#include "base/fwCreate.h"
#include "base/fwUtils.h"

namespace fw {

namespace {

// Scratch space for one formatted text.
constexpr size_t kMaxFormattedLength = 100 * 1024;

// atoi without its undefined overflow: the same digits, the same wrap to 32 bits.
int leadingInt(const std::string& s)
{
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

} // namespace

__String::~__String()
{
    _string.clear();
}

int __String::intValue() const
{
    return _string.empty() ? 0 : leadingInt(_string);
}

unsigned int __String::uintValue() const
{
    // Goes through the signed reading, so "-1" gives 4294967295.
    return _string.empty() ? 0u : static_cast<unsigned int>(leadingInt(_string));
}

float __String::floatValue() const
{
    return _string.empty() ? 0.0f : static_cast<float>(utils::atof(_string.c_str()));
}

double __String::doubleValue() const
{
    return _string.empty() ? 0.0 : utils::atof(_string.c_str());
}

bool __String::boolValue() const
{
    // The match is exact and case-sensitive: "False", "00" and " 0" all read as true.
    return !(_string.empty() || _string == "0" || _string == "false");
}

int __String::compare(const char* str) const
{
    return std::strcmp(_string.c_str(), str != nullptr ? str : "");
}

bool __String::isEqual(const Ref* object) const
{
    // The cast gives null for a null object and for a Ref of another type, so both compare as
    // unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other != nullptr && other->_string == _string;
}

void __String::acceptVisitor(DataVisitor& visitor) const
{
    visitor.visit(this);
}

__String* __String::clone() const
{
    return create(_string);
}

__String* __String::create(const std::string& str)
{
    return createAutoreleased<__String>(str);
}

__String* __String::createWithData(const unsigned char* data, size_t length)
{
    if (data == nullptr) {
        return nullptr;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[length + 1]);
    if (!buffer) {
        return nullptr;
    }
    std::memcpy(buffer.get(), data, length);
    // create takes a C string here, so this terminator bounds the read when the data holds no zero
    // byte; the bytes 'a', 0, 'b' give "a".
    buffer[length] = '\0';
    return create(buffer.get());
}

__String* __String::createWithFormat(const char* format, ...)
{
    __String* ret = create("");
    if (ret == nullptr || format == nullptr) {
        return ret;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMaxFormattedLength]);
    if (!buffer) {
        return ret;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.get(), kMaxFormattedLength, format, args);
    va_end(args);
    // Copies up to the terminator that vsnprintf places within the buffer, which is how long
    // results get cut.
    ret->_string = buffer.get();
    return ret;
}

__String* __String::createWithContentsOfFile(const std::string& filename)
{
    return create(readStringFromFile(filename));
}

} // namespace fw
