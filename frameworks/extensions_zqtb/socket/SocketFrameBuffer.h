// The game server's frames as they arrive: a fixed ring of bytes that a
// socket's reads are appended to and whole frames (a 4-byte little-endian
// payload length, then the payload) are cut out of, without moving the
// unread bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SocketFrameBuffer {
public:
    // The ring's size; the largest payload it can hold is this less the
    // length field.
    static constexpr uint32_t kCapacity = 819200;
    static constexpr int32_t kMaxPayload = static_cast<int32_t>(kCapacity) - 4;
    // Inflated payloads larger than this are refused rather than allocated.
    static constexpr std::ptrdiff_t kMaxInflatedPayload = std::ptrdiff_t(16) << 20;

    enum class Result {
        None,      // no whole frame yet
        Heartbeat, // a frame of length 0, or a payload that did not inflate
        Data,      // a payload, in `payload`
        BadLength, // a length the ring cannot hold: the stream is broken
        TooLarge,  // a payload that inflates past kMaxInflatedPayload
    };

    SocketFrameBuffer();

    void setUnzip(bool unzip) { _unzip = unzip; }
    uint32_t unread() const { return _count; }
    uint32_t space() const { return kCapacity - _count; }

    // Appends at most space() bytes; returns how many were taken.
    size_t append(const char* bytes, size_t size);
    // Cuts the oldest whole frame out; Data leaves its payload in `payload`.
    // After BadLength or TooLarge the buffer must not be used further.
    Result extract(std::string& payload);

private:
    uint8_t at(uint32_t offset) const { return _data[(_head + offset) % kCapacity]; }
    void consume(uint32_t n);

    std::unique_ptr<uint8_t[]> _data;
    uint32_t _head = 0;
    uint32_t _count = 0;
    bool _unzip = false;
};
