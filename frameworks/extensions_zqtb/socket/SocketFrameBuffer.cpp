/*
 * Keeps received bytes in a ring and cuts length-prefixed frames out of it. append copies in at
 * the tail, extract reads the length at the head and, once the whole payload is there, copies it
 * out and moves the head on. With unzip on, the payload is also inflated before it is returned.
 */
#include "SocketFrameBuffer.h"

#include <cstdlib>
#include <cstring>

#include "base/ZipUtils.h"

SocketFrameBuffer::SocketFrameBuffer() : _data(new uint8_t[kCapacity])
{
}

size_t SocketFrameBuffer::append(const char* bytes, size_t size)
{
    const size_t taken = size < space() ? size : space();
    uint32_t tail = (_head + _count) % kCapacity;
    // The copy is split at the ring's end: with the tail at 819000, 1024 bytes go in as 200 there
    // and 824 at the start.
    const size_t first = taken < kCapacity - tail ? taken : kCapacity - tail;
    std::memcpy(_data.get() + tail, bytes, first);
    std::memcpy(_data.get(), bytes + first, taken - first);
    _count += static_cast<uint32_t>(taken);
    return taken;
}

void SocketFrameBuffer::consume(uint32_t n)
{
    _head = (_head + n) % kCapacity;
    _count -= n;
}

SocketFrameBuffer::Result SocketFrameBuffer::extract(std::string& payload)
{
    if (_count < 4) {
        return Result::None;
    }
    const uint32_t raw = static_cast<uint32_t>(at(0)) | static_cast<uint32_t>(at(1)) << 8 |
                         static_cast<uint32_t>(at(2)) << 16 | static_cast<uint32_t>(at(3)) << 24;
    const auto length = static_cast<int32_t>(raw);
    // The length is read as signed, so a set top bit makes it negative and it is refused; 819196
    // is the largest accepted.
    if (length < 0 || length > kMaxPayload) {
        return Result::BadLength;
    }
    if (length == 0) {
        consume(4);
        return Result::Heartbeat;
    }
    const auto size = static_cast<uint32_t>(length);
    // Nothing has been consumed yet, so the next call reads the same length again.
    if (_count - 4 < size) {
        return Result::None;
    }
    payload.resize(size);
    const uint32_t start = (_head + 4) % kCapacity;
    const uint32_t first = size < kCapacity - start ? size : kCapacity - start;
    std::memcpy(&payload[0], _data.get() + start, first);
    std::memcpy(&payload[first], _data.get(), size - first);
    consume(size + 4);
    if (!_unzip) {
        return Result::Data;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength =
        fw::ZipUtils::inflateMemoryWithLimit(reinterpret_cast<const unsigned char*>(payload.data()),
                                             static_cast<ssize_t>(payload.size()), &inflated, kMaxInflatedPayload);
    if (inflatedLength < 0) {
        payload.clear();
        return Result::TooLarge;
    }
    if (inflatedLength == 0) {
        std::free(inflated);
        payload.clear();
        return Result::Heartbeat;
    }
    payload.assign(reinterpret_cast<const char*>(inflated), static_cast<size_t>(inflatedLength));
    std::free(inflated);
    return Result::Data;
}
