// XML property lists: the files the application bundle and its resources
// carry (Info.plist, configuration files, string tables), read into Values
// and written from them.
#pragma once

#include <string>
#include <string_view>

#include "plat/Value.h"

namespace plat {

// What a reader makes of a <date>: its text, or a null for a reader that
// keeps no dates.
enum class PropertyListDates { AsText, AsNull };

// Parses an XML property list into *out. False, with a message in *error
// naming the line, when the text is not a well-formed property list.
bool readPropertyList(std::string_view text, Value* out, std::string* error = nullptr,
                      PropertyListDates dates = PropertyListDates::AsText);
bool readPropertyListFile(const std::string& path, Value* out, std::string* error = nullptr);

// Whether a written list names its document type after the XML declaration,
// as the engine's files always have.
enum class PropertyListDoctype { Omitted, Named };

// Writes the value as an XML property list. False, with a message, when a
// null or a text that XML cannot carry (control characters, bytes that are
// not UTF-8) is anywhere inside.
bool writePropertyList(const Value& value, std::string* out, std::string* error = nullptr,
                       PropertyListDoctype doctype = PropertyListDoctype::Omitted);
// Written atomically; mode as for writeFileAtomically.
bool writePropertyListFile(const std::string& path, const Value& value, std::string* error = nullptr, int mode = -1);

} // namespace plat
