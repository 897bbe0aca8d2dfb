// The device's property-list reader and writer: XML and binary ("bplist00")
// property lists become Values; Values are written back as XML. The XML side
// is the system's reader and writer (plat/PropertyList) with the engine's
// value types; the binary reader is the engine's own.
#pragma once

#include <cstddef>
#include <string>

#include "base/Value.h"

namespace fw {

class PropertyList {
public:
    // Parses an XML or binary property list into *out. Strings become STRING,
    // booleans BOOLEAN, integers INTEGER (cut to 32 bits), 4-byte reals FLOAT,
    // other reals DOUBLE, dictionaries MAP, arrays VECTOR, and everything else
    // (dates, data, sets, uids, null) the null Value. Both forms take every
    // integer from -2^63 to 2^64 - 1; one outside that range is left out of
    // its container with a log line naming `source` and its key. False, with
    // *out left NONE, when the bytes are not a well-formed property list.
    static bool read(const char* bytes, size_t size, Value* out, const std::string& source = "");

    // Writes the value as an XML property list. False when a NONE, an
    // int-keyed map or a text XML cannot carry (control characters other than
    // tab, line feed and carriage return; bytes that are not UTF-8) is
    // anywhere inside.
    static bool writeXml(const Value& root, std::string* out);
};

} // namespace fw
