#include "platform/TextCodec.h"

#include <cstdio>

#include "base/fwLog.h"
#include "plat/TextCodec.h"

namespace fw::codec {

int hexDigitValue(char c)
{
    return plat::hexDigitValue(c);
}

std::string hexText(const void* bytes, size_t count)
{
    return plat::hexText(bytes, count, plat::HexCase::Lower);
}

std::string percentDecode(const std::string& text)
{
    return plat::percentDecode(text, plat::PlusSign::Kept);
}

bool base64Decode(const std::string& text, std::string* bytes)
{
    if (plat::base64Decode(text, bytes, plat::Base64Reading::DropUnpadded)) {
        return true;
    }
    // The only way this reading fails, told in the words it always was.
    std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
    fw::log("Base64Utils: error decoding");
    return false;
}

} // namespace fw::codec
