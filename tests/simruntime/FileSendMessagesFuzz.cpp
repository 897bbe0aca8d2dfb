// The file-transfer messages: any bytes parse or are refused, and what parses
// writes back to bytes that parse to the same message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileSendMessages.pb.h"
#include "FuzzSeeds.h"

namespace {

// Parses the input as each message type in turn and aborts when a parsed message does not survive
// being written and read again. Partial parsing is used, so messages without their required fields
// are tried too. The second pass compares serialized bytes, which covers the fields without naming
// them.
template <class Message>
void roundTrip(const uint8_t* data, size_t size)
{
    Message message;
    if (!message.ParsePartialFromArray(data, static_cast<int>(size))) {
        return;
    }
    const std::string bytes = message.SerializePartialAsString();
    Message again;
    if (!again.ParsePartialFromString(bytes) || again.SerializePartialAsString() != bytes) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB (1048576 bytes) are passed over, which also keeps the size within the int
    // that parsing takes.
    if (size > (1u << 20)) {
        return 0;
    }
    roundTrip<runtime::FileSendProtos>(data, size);
    roundTrip<runtime::FileSendComplete>(data, size);
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    runtime::FileSendProtos header;
    header.set_file_name("res/a.png");
    // A negative index puts the ten-byte varint form into the starting input.
    header.set_part_index(-1);
    header.set_part_count(2);
    header.set_part_size(10);
    header.set_compress_type(runtime::FileSendProtos::ZLIB_COMPRESS);
    header.set_verify_mode(runtime::FileSendProtos::CRC_VERIFY);
    header.set_verify_sign("x");
    const std::string bytes = header.SerializeAsString();
    return {std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

} // namespace fw::test
