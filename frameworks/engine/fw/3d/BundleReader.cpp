/*
 * Walks a cursor through borrowed bytes and copies values out. init comes first, and the bytes
 * must stay alive while the reader is used. Fixed-size values go through readExact, which checks
 * the bytes left before read moves the position.
 */
#include "3d/BundleReader.h"

#include <cstring>
#include <vector>

namespace fw {

void BundleReader::init(const char* bytes, int64_t length)
{
    _position = 0;
    _length = length < 0 ? 0 : length;
    _buffer = bytes;
}

size_t BundleReader::read(void* dest, size_t size, size_t count)
{
    // The zero-size test also protects the divisions by size below.
    if (_buffer == nullptr || _position >= _length || size == 0 || count == 0) {
        return 0;
    }
    const auto left = static_cast<uint64_t>(_length - _position);
    const char* from = _buffer + _position;
    // Dividing avoids overflow in size * count. With 10 bytes left, size 4 and count 3, 10 / 4 = 2
    // is too few, so all 10 bytes are copied and 2 + 1 = 3 is returned.
    if (count <= left / size) {
        const size_t bytes = size * count;
        std::memcpy(dest, from, bytes);
        _position += static_cast<int64_t>(bytes);
        return count;
    }
    // Short: whole elements, then the bytes of one partial element.
    const auto whole = static_cast<size_t>(left / size);
    const auto bytes = static_cast<size_t>(left);
    std::memcpy(dest, from, bytes);
    _position += static_cast<int64_t>(bytes);
    return whole + (bytes > whole * size ? 1 : 0);
}

bool BundleReader::readExact(void* dest, size_t size, size_t count)
{
    // Needed because read can return count even when the last element is partial.
    if (!canHold(count, size)) {
        return false;
    }
    return count == 0 || read(dest, size, count) == count;
}

bool BundleReader::seek(int64_t offset, int origin)
{
    if (_buffer == nullptr) {
        return false;
    }
    int64_t base = 0;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = _position;
        break;
    case 2:
        base = _length;
        break;
    default:
        return false;
    }
    // base is within [0, length]; compare without overflowing.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > _length - base)) {
        return false;
    }
    _position = base + offset;
    return true;
}

std::string BundleReader::readString()
{
    uint32_t length = 0;
    if (!read(&length)) {
        return {};
    }
    // Checked before the string is allocated, so a corrupt length cannot request a huge buffer.
    if (length == 0 || length > static_cast<uint64_t>(remaining())) {
        return {};
    }
    std::string text(length, '\0');
    if (read(&text[0], 1, length) != length) {
        return {};
    }
    return text;
}

bool BundleReader::readMatrix(float* matrix)
{
    return readExact(matrix, sizeof(float), 16);
}

} // namespace fw
