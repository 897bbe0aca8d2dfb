// Base64 decoding for base itself (the console's uploads). Base sits below
// the platform and so cannot use the system's codec; the layers above the
// platform decode through platform/TextCodec.h.
#pragma once

namespace fw {

// Decodes length bytes of Base64 text into a malloc'ed buffer (*out, freed by
// the caller with free()). Bytes outside the alphabet are skipped; decoding
// stops at the first '='. Answers the number of bytes written, or 0 with *out
// null when the text ends in an incomplete group.
int base64Decode(const unsigned char* in, unsigned int length, unsigned char** out);

} // namespace fw
