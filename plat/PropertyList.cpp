/*
 * Turns XML property lists into Value trees and back. Reading first limits the attribute count,
 * parses with tinyxml2 and then walks the elements recursively with a Reader; a malformed element
 * ends the read with an error, while an integer too large for 64 bits costs only that value.
 * Writing walks the tree with a Writer that appends to one string. Both walks share the depth
 * limit, and the caller's output is set only when the whole list succeeded. The file functions
 * wrap the text ones.
 */
#include "plat/PropertyList.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include <tinyxml2.h>

#include "plat/AtomicFile.h"
#include "plat/Log.h"
#include "plat/Text.h"
#include "plat/TextCodec.h"
#include "plat/XmlScan.h"

namespace plat {

namespace {

// Deeper nesting than any real file has; it keeps a crafted file from
// exhausting the stack.
constexpr int kMaxDepth = 256;

// The state of one read. Methods return false when the list is broken, with the reason in error. A
// value that is merely unusable returns true with leftOut set, and whoever called must look at
// leftOut before using the value.
struct Reader {
    PropertyListDates dates = PropertyListDates::AsText;
    // When set, an integer above INT64_MAX becomes the signed number with the same 64 bits:
    // 18446744073709551615 is read as -1. Otherwise it is kept as an unsigned value.
    bool largeIntegersAsBits = false;
    // When false, messages about a bad integer or real leave out the text that was found.
    bool quotesValues = true;
    std::string source;
    // Receives the lines about left-out values; when empty they go to the platform log.
    std::function<void(const std::string&)> log;
    std::string error;
    // Why the value just read is to be left out of its container; empty
    // when it is kept.
    std::string leftOut;
    // Where the walk stands, for the log lines. Each enterKey or enterIndex is matched by a leave,
    // on failure as well.
    PropertyListPath path;

    // Returns false in every case, so a caller can record the reason and give up in one statement.
    bool fail(const tinyxml2::XMLElement* e, const std::string& what)
    {
        error = "line " + std::to_string(e->GetLineNum()) + ": " + what;
        return false;
    }

    // All the text inside an element (CDATA included); false when it holds
    // elements instead.
    bool textOf(const tinyxml2::XMLElement* e, std::string* out)
    {
        out->clear();
        // The content may come in several nodes, for instance when a comment or a CDATA section
        // splits it, so the pieces are joined. Comments themselves add nothing.
        for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            if (const tinyxml2::XMLText* t = n->ToText()) {
                *out += t->Value();
            } else if (n->ToElement()) {
                return fail(e, std::string("<") + e->Name() + "> holds an element");
            }
        }
        return true;
    }

    // Needed for numbers because the document is parsed with its whitespace preserved. Text of
    // nothing but blanks becomes empty, which the number readers then reject.
    static std::string trimmed(const std::string& s)
    {
        size_t a = s.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) {
            return std::string();
        }
        size_t b = s.find_last_not_of(" \t\r\n");
        return s.substr(a, b - a + 1);
    }

    // Reads the sign apart from an unsigned magnitude, so that both the full unsigned range and
    // the lowest signed number can be told from an overflow.
    bool integer(const tinyxml2::XMLElement* e, Value* out)
    {
        std::string raw;
        if (!textOf(e, &raw)) {
            return false;
        }
        std::string t = trimmed(raw);
        const char* s = t.c_str();
        const char* end = s + t.size();
        // For an empty text this reads the string's closing zero, which is neither sign.
        bool negative = *s == '-';
        if (*s == '+' || *s == '-') {
            ++s;
        }
        int base = 10;
        // A sign may stand before the prefix: "-0x10" is -16. A bare "0x" is too short for this
        // test, stays decimal and is rejected at the x.
        if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s += 2;
        }
        uint64_t magnitude = 0;
        auto r = std::from_chars(s, end, magnitude, base);
        // The whole text must be used up, so "12a" is refused, and so is a second sign, which
        // from_chars does not take for an unsigned type. An overflow passes this test because its
        // digits are still well formed; it is dealt with next.
        if (s == end || r.ptr != end || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
            return fail(e, quotesValues ? "<integer> holds \"" + t + "\"" : "<integer> holds no integer");
        }
        // A number past 64 bits is a well-formed list all the same: only
        // that value is lost.
        if (r.ec == std::errc::result_out_of_range || (negative && magnitude > uint64_t(INT64_MAX) + 1)) {
            // A negative magnitude may be one past INT64_MAX: -9223372036854775808 is kept, and
            // -9223372036854775809 ends here.
            leftOut = quotesValues ? "<integer> " + t + " is out of range" : "<integer> is out of range";
            *out = Value();
            return true;
        }
        // Negating in unsigned arithmetic wraps instead of overflowing: for 5 it gives 2^64 - 5,
        // which the cast turns into -5, and the lowest signed number comes out right as well.
        if (negative) {
            *out = Value(static_cast<long long>(0 - magnitude));
        } else if (magnitude > uint64_t(INT64_MAX) && !largeIntegersAsBits) {
            *out = Value(static_cast<unsigned long long>(magnitude));
        } else {
            *out = Value(static_cast<long long>(magnitude));
        }
        return true;
    }

    // Reads a value of an array or a dictionary: false when the list is
    // broken; *kept false when this value is left out of its container.
    bool readItem(const tinyxml2::XMLElement* e, int depth, Value* out, bool* kept)
    {
        if (!read(e, depth, out)) {
            return false;
        }
        *kept = leftOut.empty();
        if (!*kept) {
            // Relies on the caller not having left the path yet, so that the line names this very
            // value.
            const std::string line = (source.empty() ? std::string("a property list") : source) + ": at \"" +
                                     path.text() + "\": " + leftOut + "; the value is left out";
            if (log) {
                log(line);
            } else {
                plat::log("PropertyList: %s", line.c_str());
            }
            // Cleared once reported; otherwise the next sibling, or the container itself, would be
            // taken for left out as well.
            leftOut.clear();
        }
        return true;
    }

    bool notAReal(const tinyxml2::XMLElement* e, const std::string& t)
    {
        return fail(e, quotesValues ? "<real> holds \"" + t + "\"" : "<real> holds no number");
    }

    bool real(const tinyxml2::XMLElement* e, Value* out)
    {
        std::string raw;
        if (!textOf(e, &raw)) {
            return false;
        }
        std::string t = trimmed(raw);
        double d = 0.0;
        // These spellings include the three that Writer puts out, so such numbers survive being
        // written and read again.
        if (t == "nan") {
            d = std::numeric_limits<double>::quiet_NaN();
        } else if (t == "+infinity" || t == "inf" || t == "+inf") {
            d = std::numeric_limits<double>::infinity();
        } else if (t == "-infinity" || t == "-inf") {
            d = -std::numeric_limits<double>::infinity();
        } else {
            const char* s = t.c_str();
            const char* end = s + t.size();
            if (*s == '+') {
                ++s; // from_chars takes no plus sign, and after one no minus
                if (*s == '-') {
                    return notAReal(e, t);
                }
            }
            auto r = std::from_chars(s, end, d);
            // As with integers, trailing characters are an error but a number beyond the range of
            // a double is not.
            if (s == end || r.ptr != end || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
                return notAReal(e, t);
            }
            if (r.ec == std::errc::result_out_of_range) {
                // from_chars leaves d untouched when the number is out of range. strtod gives the
                // nearest meaning instead: "1e999" becomes infinity and "1e-999" becomes zero.
                d = std::strtod(t.c_str(), nullptr);
            }
        }
        *out = Value(d);
        return true;
    }

    // Takes the child elements in pairs, a key and the value right after it. Text between them is
    // ignored.
    bool dict(const tinyxml2::XMLElement* e, int depth, Value* out)
    {
        Value::Dict items;
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) {
                return fail(k, std::string("<dict> holds <") + k->Name() + "> where a <key> belongs");
            }
            // Kept exactly as written, blanks included; an empty key is accepted.
            std::string key;
            if (!textOf(k, &key)) {
                return false;
            }
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (v == nullptr) {
                return fail(k, "<key> " + key + " has no value");
            }
            Value value;
            bool kept = false;
            path.enterKey(key);
            const bool readOk = readItem(v, depth + 1, &value, &kept);
            path.leave();
            if (!readOk) {
                return false;
            }
            if (kept) {
                // When a key comes twice, the later value replaces the earlier one. If the later
                // one is left out, the earlier stays.
                items[key] = std::move(value);
            }
            // Steps onto the value, so that the loop's own step moves on to the next key.
            k = v;
        }
        *out = Value(std::move(items));
        return true;
    }

    // Picks the reader by element name and recurses through readItem for containers. The outermost
    // value has depth 0, so depths up to kMaxDepth are read and the next one is refused.
    bool read(const tinyxml2::XMLElement* e, int depth, Value* out)
    {
        if (depth > kMaxDepth) {
            return fail(e, "nested too deeply");
        }
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) {
            return dict(e, depth, out);
        }
        if (std::strcmp(name, "array") == 0) {
            Value::Array items;
            size_t index = 0;
            for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                Value item;
                bool kept = false;
                // The index counts left-out items too, so a log line points at the place in the
                // file. If the second of three integers is out of range, the line says [1] and the
                // array ends up with two items.
                path.enterIndex(index++);
                const bool readOk = readItem(c, depth + 1, &item, &kept);
                path.leave();
                if (!readOk) {
                    return false;
                }
                if (kept) {
                    items.push_back(std::move(item));
                }
            }
            *out = Value(std::move(items));
            return true;
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            std::string text;
            if (!textOf(e, &text)) {
                return false;
            }
            // Only "date" and "string" get here, so the first letter tells them apart. The text is
            // read even when dates become null, so a date that holds an element is still an error.
            // What a date's text says is not checked.
            if (name[0] == 'd' && dates == PropertyListDates::AsNull) {
                *out = Value();
            } else {
                *out = Value(std::move(text));
            }
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            return integer(e, out);
        }
        if (std::strcmp(name, "real") == 0) {
            return real(e, out);
        }
        // Only the name counts; anything inside the element is ignored.
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            *out = Value(name[0] == 't');
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            std::string text;
            std::string bytes;
            if (!textOf(e, &text)) {
                return false;
            }
            if (!base64Decode(text, &bytes)) {
                // Unlike an integer out of range, bad Base64 breaks the whole list.
                return fail(e, "<data> is not Base64");
            }
            *out = Value::data(bytes);
            return true;
        }
        return fail(e, std::string("unknown element <") + name + ">");
    }
};

// Builds the text of a list in out. When a method returns false, out holds a list cut off partway
// and must not be used.
struct Writer {
    std::string out;
    std::string error;

    // Appends s escaped for use between tags, and serves both keys and strings. Text that XML
    // could not carry is refused rather than altered.
    bool text(const std::string& s)
    {
        if (!isValidUtf8(s)) {
            error = "a text is not UTF-8";
            return false;
        }
        for (char c : s) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // An XML reader turns a bare carriage return into a newline; written as a reference it
            // comes back unchanged.
            case '\r':
                out += "&#13;";
                break;
            default:
                // XML 1.0 has no form for these characters, not even as a reference. The cast
                // matters where char is signed: without it the bytes of multi-byte UTF-8
                // characters would be negative and be refused here.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                    error = "a text holds a control character";
                    return false;
                }
                out += c;
                break;
            }
        }
        return true;
    }

    void indent(int depth) { out.append(static_cast<size_t>(depth), '\t'); }

    // Writes one value on lines of its own, starting at the given depth and ending with a newline.
    // A failure anywhere below is passed straight up, with error already set by the call that
    // failed.
    bool value(const Value& v, int depth)
    {
        if (depth > kMaxDepth) {
            error = "nested too deeply";
            return false;
        }
        indent(depth);
        switch (v.type()) {
        case Value::Type::Null:
            // This also holds for a tree read with dates as null: if it contained a date, it
            // cannot be written back.
            error = "null has no property-list form";
            return false;
        case Value::Type::Bool:
            out += v.boolValue() ? "<true/>\n" : "<false/>\n";
            return true;
        case Value::Type::Integer:
            out += "<integer>" + v.description() + "</integer>\n";
            return true;
        case Value::Type::Real: {
            double d = v.doubleValue();
            // Values that are not finite get the spellings Reader::real accepts.
            std::string t = std::isnan(d)   ? "nan"
                            : std::isinf(d) ? (d > 0 ? "+infinity" : "-infinity")
                                            : v.description();
            out += "<real>" + t + "</real>\n";
            return true;
        }
        case Value::Type::String:
            out += "<string>";
            if (!text(v.string())) {
                return false;
            }
            out += "</string>\n";
            return true;
        case Value::Type::Data: {
            const auto& b = v.bytes();
            out += "<data>" + base64Encode(std::string(b.begin(), b.end())) + "</data>\n";
            return true;
        }
        case Value::Type::Array:
            if (v.arrayItems().empty()) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (const Value& item : v.arrayItems()) {
                if (!value(item, depth + 1)) {
                    return false;
                }
            }
            // The indent before the switch served the opening tag; the closing one stands on a
            // line of its own and needs it again.
            indent(depth);
            out += "</array>\n";
            return true;
        case Value::Type::Dict:
            if (v.dictItems().empty()) {
                out += "<dict/>\n";
                return true;
            }
            out += "<dict>\n";
            for (const auto& item : v.dictItems()) {
                // A key stands at the same depth as its value, one deeper than the dictionary's
                // own tags.
                indent(depth + 1);
                out += "<key>";
                if (!text(item.first)) {
                    return false;
                }
                out += "</key>\n";
                if (!value(item.second, depth + 1)) {
                    return false;
                }
            }
            indent(depth);
            out += "</dict>\n";
            return true;
        }
        return false;
    }
};

} // namespace

// Joins the steps from the outermost value inwards: key "levels", index 2, key "name" gives
// "levels[2].name". The first key gets no dot before it, and the outermost value itself has an
// empty path.
std::string PropertyListPath::text() const
{
    std::string out;
    for (const Step& step : _steps) {
        if (step.key) {
            out += (out.empty() ? "" : ".") + *step.key;
        } else {
            out += "[" + std::to_string(step.index) + "]";
        }
    }
    return out;
}

// For callers that only choose how dates are read; the other settings keep the defaults of
// PropertyListReading.
bool readPropertyList(std::string_view text, Value* out, std::string* error, PropertyListDates dates)
{
    PropertyListReading how;
    how.dates = dates;
    return readPropertyList(text, out, error, how);
}

bool readPropertyList(std::string_view text, Value* out, std::string* error, const PropertyListReading& how)
{
    // Property lists carry no attributes worth the name; an element with
    // thousands would take the XML reader far too long.
    if (largestXmlAttributeCount(text.data(), text.size()) > kMaxXmlAttributesPerElement) {
        if (error) {
            *error = "an element has more than " + std::to_string(kMaxXmlAttributesPerElement) + " attributes";
        }
        return false;
    }
    // Preserving whitespace keeps leading and trailing blanks in strings and keys.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        if (error) {
            *error = std::string("not XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "");
        }
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The <plist> wrapper is optional: a document whose root is, say, a <dict> is read as that
    // value. An empty <plist> leaves root null and is refused below.
    if (root != nullptr && std::strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
        if (root != nullptr && root->NextSiblingElement() != nullptr) {
            if (error) {
                *error = "<plist> holds more than one value";
            }
            return false;
        }
    }
    if (root == nullptr) {
        if (error) {
            *error = "no value in the property list";
        }
        return false;
    }
    Reader reader;
    reader.dates = how.dates;
    reader.largeIntegersAsBits = how.largeIntegersAsBits;
    reader.quotesValues = how.quotesValues;
    reader.source = how.source;
    reader.log = how.log;
    Value value;
    // Called directly and not through readItem, which would log and clear leftOut; here it has to
    // survive for the check that follows.
    if (!reader.read(root, 0, &value)) {
        if (error) {
            *error = reader.error;
        }
        return false;
    }
    // A list whose one value is left out has nothing to give.
    if (!reader.leftOut.empty()) {
        if (error) {
            *error = "line " + std::to_string(root->GetLineNum()) + ": " + reader.leftOut;
        }
        return false;
    }
    *out = std::move(value);
    return true;
}

bool readPropertyListFile(const std::string& path, Value* out, std::string* error, size_t maxBytes)
{
    std::string text;
    if (!readWholeFile(path, &text, error, maxBytes)) {
        return false;
    }
    PropertyListReading how;
    // Lets the log lines about left-out values name the file they came from.
    how.source = path;
    return readPropertyList(text, out, error, how);
}

bool writePropertyList(const Value& value, std::string* out, std::string* error, PropertyListDoctype doctype)
{
    Writer w;
    w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (doctype == PropertyListDoctype::Named) {
        w.out += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    }
    w.out += "<plist version=\"1.0\">\n";
    // Only w.out has been filled so far, so on failure the caller's string keeps its old content.
    if (!w.value(value, 0)) {
        if (error) {
            *error = w.error;
        }
        return false;
    }
    w.out += "</plist>\n";
    *out = std::move(w.out);
    return true;
}

bool writePropertyListFile(const std::string& path, const Value& value, std::string* error, int mode)
{
    std::string text;
    // The whole text is made before the file is touched, so a value that cannot be written leaves
    // an existing file as it was.
    if (!writePropertyList(value, &text, error)) {
        return false;
    }
    return writeFileAtomically(path, text.data(), text.size(), mode, error);
}

} // namespace plat
