// XML property lists: the files the application bundle and its resources
// carry (Info.plist, configuration files, string tables), read into Values
// and written from them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/AtomicFile.h"
#include "plat/Value.h"

namespace plat {

// What a reader makes of a <date>: its text, or a null for a reader that
// keeps no dates.
enum class PropertyListDates { AsText, AsNull };

// How a list is read. Every <integer> from -2^63 to 2^64 - 1 is read (the
// range binary lists hold); one outside it is left out of its array or
// dictionary, with a log line naming the list and the key, and the rest is
// read.
struct PropertyListReading {
    PropertyListDates dates = PropertyListDates::AsText;
    // Integers past 2^63 - 1 become a Real, as Value keeps unsigned numbers
    // past its integers; with this set they keep their 64 bits in an Integer
    // instead (2^64 - 1 as -1), for a reader that cuts integers to fewer
    // bits the way it cuts those of binary lists.
    bool largeIntegersAsBits = false;
    // Whether errors and log lines quote a value that cannot be read (a
    // number that is none or out of range); false for a list of secrets,
    // whose lines then say only where and what is wrong.
    bool quotesValues = true;
    // The list's name in log lines ("a property list" when empty).
    std::string source;
    // Where those log lines go (plat's log when empty).
    std::function<void(const std::string& line)> log;
};

// Parses an XML property list into *out. False, with a message in *error
// naming the line, when the text is not a well-formed property list (or its
// one value is an integer left out).
bool readPropertyList(std::string_view text, Value* out, std::string* error = nullptr,
                      PropertyListDates dates = PropertyListDates::AsText);
bool readPropertyList(std::string_view text, Value* out, std::string* error, const PropertyListReading& how);
// Log lines name the file. The file is read as readWholeFile reads it: a
// regular file of at most maxBytes (a settings file passes
// kMaxSettingsFileBytes), never waiting on what stands in its place.
bool readPropertyListFile(const std::string& path, Value* out, std::string* error = nullptr,
                          size_t maxBytes = kAnyFileSize);

// The place of a value in a list as it is read, for log lines: "list[2].name".
class PropertyListPath {
public:
    void enterKey(const std::string& key) { _steps.push_back({&key, 0}); }
    void enterIndex(size_t index) { _steps.push_back({nullptr, index}); }
    void leave() { _steps.pop_back(); }
    std::string text() const;

private:
    struct Step {
        const std::string* key; // null for an array index
        size_t index;
    };
    std::vector<Step> _steps;
};

// Whether a written list names its document type after the XML declaration,
// as the engine's files always have.
enum class PropertyListDoctype { Omitted, Named };

// Writes the value as an XML property list. False, with a message, when a
// null or a text that XML cannot carry (control characters, bytes that are
// not UTF-8) is anywhere inside.
bool writePropertyList(const Value& value, std::string* out, std::string* error = nullptr,
                       PropertyListDoctype doctype = PropertyListDoctype::Omitted);
// Written by writeFileAtomically, with its mode; a failure's reason, a
// refused target's too, goes to *error when given.
bool writePropertyListFile(const std::string& path, const Value& value, std::string* error = nullptr, int mode = -1);

} // namespace plat
