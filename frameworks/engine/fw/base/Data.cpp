/*
 * Manages a malloc'ed byte buffer that one Data at a time is meant to own. Copying allocates a
 * second buffer, while moving and takeBuffer pass the pointer on and null the source, so its
 * destructor frees nothing. Everything released here goes through free(), which is why adopted
 * buffers must come from malloc.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace fw {

const Data Data::Null;

Data::Data(const Data& other)
{
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size)
{
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other) {
        copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size)
{
    // Copying part of our own buffer into ourselves must not read freed memory.
    unsigned char* fresh = nullptr;
    // For null bytes, a size of 0 or less, or a failed malloc, fresh stays null and the object
    // ends up empty instead of keeping its old contents.
    if (bytes != nullptr && size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh != nullptr) {
            std::memcpy(fresh, bytes, static_cast<size_t>(size));
        }
    }
    clear();
    if (fresh != nullptr) {
        _bytes = fresh;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    // Adopting over a held buffer would otherwise leak it.
    if (_bytes != nullptr && _bytes != bytes) {
        std::free(_bytes);
    }
    // Adopting the pointer already held skips the free and only updates the size.
    _bytes = bytes;
    _size = size;
}

void Data::clear()
{
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

unsigned char* Data::takeBuffer(ssize_t* size)
{
    unsigned char* buffer = _bytes;
    if (size != nullptr) {
        *size = _size;
    }
    _bytes = nullptr;
    _size = 0;
    return buffer;
}

} // namespace fw
