// An owned byte buffer with its size: what file reading returns and what the
// decoders consume. A plain value type, copied and moved by value.
#pragma once

#include <sys/types.h>

namespace fw {

class Data {
public:
    // A process-wide empty buffer, for code that needs one to refer to.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Copies size bytes; a size of 0 or less leaves the buffer empty.
    void copy(const unsigned char* bytes, ssize_t size);
    // Adopts a malloc'ed buffer without copying; it is freed with free().
    void fastSet(unsigned char* bytes, ssize_t size);
    void clear();
    // Hands the buffer to the caller (who frees it with free()) and leaves
    // this Data empty. The size is written through size when it is not null.
    unsigned char* takeBuffer(ssize_t* size = nullptr);
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace fw
