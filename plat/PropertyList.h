// XML property lists: the files the application bundle and its resources
// carry (Info.plist, configuration files, string tables), read into Values
// and written from them.
#pragma once

#include <string>

#include "plat/Value.h"

namespace plat {

// Parses an XML property list into *out. Dates are kept as their text.
// False, with a message in *error naming the line, when the text is not a
// well-formed property list.
bool readPropertyList(const std::string& text, Value* out, std::string* error = nullptr);
bool readPropertyListFile(const std::string& path, Value* out, std::string* error = nullptr);

// Writes the value as an XML property list. False, with a message, when a
// null or a text that XML cannot carry (control characters, bytes that are
// not UTF-8) is anywhere inside.
bool writePropertyList(const Value& value, std::string* out, std::string* error = nullptr);
// Written atomically; mode as for writeFileAtomically.
bool writePropertyListFile(const std::string& path, const Value& value, std::string* error = nullptr, int mode = -1);

} // namespace plat
