/*
 * Turns XML into start, end and text callbacks by two routes that meet in the SAXParser
 * forwarders, which pass each event to the delegate. The const parse builds a tinyxml2 document
 * and replays it through a visitor, so a broken document is refused before the first callback. The
 * intrusive route reads a writable buffer once, decoding references and placing terminators in it
 * as it goes. Its events pass from xml_sax_parser through xml_sax2_handler to the same forwarders,
 * and a syntax error travels as a parse_error that becomes false at the boundary. Since that
 * reader overwrites bytes it has passed, it has to test a delimiter before it terminates the
 * string in front of it.
 */
#include "platform/SAXParser.h"

#include <cstdint>
#include <cstring>

#include <tinyxml2.h>

#include "base/Data.h"
#include "base/fwLog.h"
#include "plat/TextCodec.h"
#include "plat/XmlScan.h"
#include "platform/FileUtils.h"

namespace rapidxml {

namespace {

// Byte classes of the streaming reader.
bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A zero byte is excluded here because at() answers zero at the end bound, so that one test ends a
// name there too.
bool isElementNameChar(char c)
{
    return c != '\0' && !isWhitespace(c) && c != '/' && c != '>' && c != '?';
}

// Stopping at "=" splits a="1" into name and value, and stopping at "/" and ">" is what ends the
// attribute loop of a start tag.
bool isAttributeNameChar(char c)
{
    return c != '\0' && !isWhitespace(c) && c != '!' && c != '/' && c != '<' && c != '=' && c != '>' && c != '?';
}

// The highest Unicode code point, which still fits the four-byte UTF-8 form.
constexpr unsigned long kMaxCodePoint = 0x10FFFF;

} // namespace

xml_sax2_handler::xml_sax2_handler() : _elementName(nullptr), _elementNameLen(0)
{
    // Room for 31 attributes as name and value pointers plus the closing null. clear() keeps the
    // capacity, so later elements reuse the storage.
    _attributes.reserve(64);
}

// Only the position is kept. The name cannot be terminated yet, because the byte after it has
// still to be read as whitespace, "/" or ">".
void xml_sax2_handler::onElementName(char* name, size_t len)
{
    _elementName = name;
    _elementNameLen = len;
}

// The lengths can be dropped because parseStartTag has terminated both strings by now. The
// pointers lead into the parsed buffer, so nothing is copied.
void xml_sax2_handler::onAttribute(char* name, size_t, char* value, size_t)
{
    _attributes.push_back(name);
    _attributes.push_back(value);
}

void xml_sax2_handler::onAttributesEnd()
{
    // The byte after the name still matters to the reader (it may be the "/"
    // of "/>"), so the terminator is there only for the callback.
    char saved = _elementName[_elementNameLen];
    _elementName[_elementNameLen] = '\0';
    // An empty vector may have a null data(), so an element without attributes gets a real
    // one-entry list instead.
    if (_attributes.empty()) {
        const char* none[1] = {nullptr};
        onStartElement(_elementName, _elementNameLen, none, 0);
    } else {
        _attributes.push_back(nullptr);
        // The count is of pointers without the closing null: two attributes give 4.
        onStartElement(_elementName, _elementNameLen, _attributes.data(), _attributes.size() - 1);
        _attributes.clear();
    }
    _elementName[_elementNameLen] = saved;
}

void xml_sax2_handler::onElementEnd(char* name, size_t len)
{
    onEndElement(name, len);
}

void xml_sax2_handler::onText(char* text, size_t len)
{
    onCharacters(text, len);
}

char* xml_sax_parser::skipWhitespace(char* p) const
{
    while (p < _end && isWhitespace(*p)) {
        ++p;
    }
    return p;
}

char* xml_sax_parser::skipElementName(char* p) const
{
    while (p < _end && isElementNameChar(*p)) {
        ++p;
    }
    return p;
}

// Decoding happens in place: dest trails p because no reference is shorter than what it stands
// for. "a&lt;b" is six bytes and becomes the three bytes "a<b", leaving stale bytes between the
// returned end and *stop. An "&" that starts no known reference is copied as it is, so "&nbsp;"
// stays unchanged.
template <typename StopAt>
char* xml_sax_parser::decode(char* p, StopAt stopAt, char** stop)
{
    char* dest = p;
    for (;;) {
        char c = at(p);
        if (c == '\0' || stopAt(c)) {
            // A zero byte ends the scan just as the end bound does, so callers must check what
            // *stop points at before treating the text as complete.
            break;
        }
        if (c != '&') {
            *dest++ = *p++;
            continue;
        }
        char c1 = at(p + 1);
        if (c1 == 'a' && at(p + 2) == 'm' && at(p + 3) == 'p' && at(p + 4) == ';') {
            *dest++ = '&';
            // Reading resumes after the reference and the decoded "&" is not looked at again, so
            // "&amp;lt;" yields the text "&lt;".
            p += 5;
        } else if (c1 == 'a' && at(p + 2) == 'p' && at(p + 3) == 'o' && at(p + 4) == 's' && at(p + 5) == ';') {
            *dest++ = '\'';
            p += 6;
        } else if (c1 == 'q' && at(p + 2) == 'u' && at(p + 3) == 'o' && at(p + 4) == 't' && at(p + 5) == ';') {
            *dest++ = '"';
            p += 6;
        } else if (c1 == 'g' && at(p + 2) == 't' && at(p + 3) == ';') {
            *dest++ = '>';
            p += 4;
        } else if (c1 == 'l' && at(p + 2) == 't' && at(p + 3) == ';') {
            *dest++ = '<';
            p += 4;
        } else if (c1 == '#') {
            const bool hex = at(p + 2) == 'x';
            const unsigned base = hex ? 16 : 10;
            char* q = p + (hex ? 3 : 2);
            unsigned long code = 0;
            // Decimal references read hexadecimal digits too, so "a" to "f"
            // count there as well.
            for (int d = plat::hexDigitValue(at(q)); d >= 0; d = plat::hexDigitValue(at(q))) {
                // Saturate: a long run of digits must not wrap back into range.
                if (code <= kMaxCodePoint) {
                    code = code * base + static_cast<unsigned>(d);
                }
                ++q;
            }
            if (at(q) != ';') {
                throw parse_error("expected ;", q);
            }
            if (code > kMaxCodePoint) {
                throw parse_error("invalid numeric character entity", p);
            }
            // The shortest reference is never shorter than its UTF-8 form, so
            // dest stays behind q.
            if (code < 0x80) {
                *dest++ = static_cast<char>(code);
            } else if (code < 0x800) {
                *dest++ = static_cast<char>(0xC0 | (code >> 6));
                *dest++ = static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                *dest++ = static_cast<char>(0xE0 | (code >> 12));
                *dest++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *dest++ = static_cast<char>(0x80 | (code & 0x3F));
            } else {
                *dest++ = static_cast<char>(0xF0 | (code >> 18));
                *dest++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                *dest++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *dest++ = static_cast<char>(0x80 | (code & 0x3F));
            }
            // For example, "&#233;" has code 0xE9 and is written as C3 A9: six bytes read, two
            // written.
            p = q + 1;
        } else {
            *dest++ = *p++;
        }
    }
    *stop = p;
    return dest;
}

char* xml_sax_parser::skipPast(char* p, const char* end) const
{
    // The comparison goes through at(), so a match cannot extend past the end bound and the
    // returned pointer is at most _end.
    while (!startsWith(p, end)) {
        if (at(p) == '\0') {
            throw parse_error("unexpected end of data", p);
        }
        ++p;
    }
    return p + std::strlen(end);
}

bool xml_sax_parser::startsWith(const char* p, const char* word) const
{
    for (; *word != '\0'; ++p, ++word) {
        if (at(p) != *word) {
            return false;
        }
    }
    return true;
}

// Nothing skipped here is reported to the handler, and that includes the contents of CDATA
// sections.
char* xml_sax_parser::skipMarkup(char* p)
{
    // p is just after "<" and at "?" or "!".
    if (at(p) == '?') {
        // The declaration and processing instructions are both skipped whole.
        return skipPast(p + 1, "?>");
    }
    ++p;
    if (startsWith(p, "--")) {
        // The search starts after the opening dashes so that they cannot serve as the closing
        // ones: "<!-->" is still an open comment.
        return skipPast(p + 2, "-->");
    }
    if (startsWith(p, "[CDATA[")) {
        return skipPast(p + 7, "]]>");
    }
    if (startsWith(p, "DOCTYPE") && isWhitespace(at(p + 7))) {
        p += 8;
        // Brackets are counted so that a ">" inside an internal subset, as in [<!ELEMENT a ANY>],
        // does not end the DOCTYPE. A stray "]" takes the depth below zero, where ">" still ends
        // it.
        int depth = 0;
        for (;;) {
            char c = at(p);
            if (c == '\0') {
                throw parse_error("unexpected end of data", p);
            }
            if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if (c == '>' && depth <= 0) {
                return p + 1;
            }
            ++p;
        }
    }
    return skipPast(p, ">");
}

// The handler gets the name first, then each attribute, then the end of the attributes, which
// triggers the start callback. That happens before the closing ">" is checked, so "<a !>" reports
// a start and then throws.
char* xml_sax_parser::parseStartTag(char* p, OpenElement* element, bool* selfClosed)
{
    char* name = p;
    p = skipElementName(p);
    if (p == name) {
        throw parse_error("expected element name", p);
    }
    // The position is handed back because the end callback reuses the name from the start tag.
    element->name = name;
    element->len = static_cast<size_t>(p - name);
    _handler->onElementName(name, element->len);
    p = skipWhitespace(p);

    while (isAttributeNameChar(at(p))) {
        char* attrName = p;
        while (isAttributeNameChar(at(p))) {
            ++p;
        }
        char* attrNameEnd = p;
        p = skipWhitespace(p);
        if (at(p) != '=') {
            throw parse_error("expected =", p);
        }
        // In a="1" the terminator written next lands on the "=" itself, so the "=" has to be
        // checked and passed first.
        ++p;
        *attrNameEnd = '\0';
        p = skipWhitespace(p);
        const char quote = at(p);
        if (quote != '\'' && quote != '"') {
            throw parse_error("expected ' or \"", p);
        }
        ++p;
        char* value = p;
        char* stop = nullptr;
        char* valueEnd = decode(
            p, [quote](char c) { return c == quote; }, &stop);
        // Without references valueEnd equals stop, and the terminator then covers the closing
        // quote. The quote is therefore checked, and p moved past it, before that write.
        if (at(stop) != quote) {
            throw parse_error("expected ' or \"", stop);
        }
        p = stop + 1;
        *valueEnd = '\0';
        _handler->onAttribute(attrName, static_cast<size_t>(attrNameEnd - attrName), value,
                              static_cast<size_t>(valueEnd - value));
        // Whitespace between attributes is optional, so a="1"b="2" reads as two.
        p = skipWhitespace(p);
    }

    // The handler terminates the name in place for its callback; a name that
    // runs to the end bound has no byte after it to do that in, and the tag is
    // unfinished anyway.
    if (name + element->len >= _end) {
        throw parse_error("expected >", p);
    }
    _handler->onAttributesEnd();

    if (at(p) == '/') {
        if (at(p + 1) != '>') {
            throw parse_error("expected >", p + 1);
        }
        *selfClosed = true;
        return p + 2;
    }
    if (at(p) != '>') {
        throw parse_error("expected >", p);
    }
    *selfClosed = false;
    return p + 1;
}

void xml_sax_parser::endElement(const OpenElement& element)
{
    // This covers the byte after the name in the start tag, for instance the ">" of "<a>". It must
    // wait until that tag has been read completely.
    element.name[element.len] = '\0';
    _handler->onElementEnd(element.name, element.len);
}

// The stack holds the elements whose closing tag is still to come, innermost last. The loop ends
// when first itself is closed, and the result points just past that closing tag.
char* xml_sax_parser::parseElementContents(char* p, OpenElement first)
{
    // Open elements are kept on a heap stack rather than the call stack, so
    // deep nesting in outside data cannot exhaust the thread's stack.
    std::vector<OpenElement> open;
    open.push_back(first);
    while (!open.empty()) {
        // The mark lets text include its leading whitespace: "<a> x </a>" reports " x ". A run of
        // whitespace alone before a "<" is passed over without a callback.
        char* mark = p;
        p = skipWhitespace(p);
        char c = at(p);
        if (c != '<') {
            if (c == '\0') {
                throw parse_error("unexpected end of data", p);
            }
            // Text keeps the whitespace before it.
            char* stop = nullptr;
            char* textEnd = decode(
                mark, [](char ch) { return ch == '<'; }, &stop);
            // Text that reaches the bound may leave no byte for its terminator, so this throws
            // before the callback. A zero byte inside the range can be overwritten, so there the
            // text is reported first and the error follows: "<a>x" in a std::string delivers "x"
            // and then fails.
            if (stop >= _end) {
                throw parse_error("unexpected end of data", stop);
            }
            const char ender = *stop; // read before the terminator may cover it
            *textEnd = '\0';
            _handler->onText(mark, static_cast<size_t>(textEnd - mark));
            if (ender == '\0') {
                throw parse_error("unexpected end of data", stop);
            }
            p = stop;
        }
        // p is at a "<" (which a terminator may already have replaced).
        if (at(p + 1) == '/') {
            // The name in the closing tag is stepped over without being compared; the name
            // reported is the one kept from the start tag.
            p = skipElementName(p + 2);
            p = skipWhitespace(p);
            if (at(p) != '>') {
                throw parse_error("expected >", p);
            }
            ++p;
            // Copied out first, since pop_back() ends the life of what back() refers to.
            OpenElement done = open.back();
            open.pop_back();
            endElement(done);
            continue;
        }
        ++p;
        if (at(p) == '?' || at(p) == '!') {
            p = skipMarkup(p);
            continue;
        }
        OpenElement child{};
        bool selfClosed = false;
        p = parseStartTag(p, &child, &selfClosed);
        // A self-closed element has no contents, so its end follows its start directly and it
        // never enters the stack.
        if (selfClosed) {
            endElement(child);
        } else {
            open.push_back(child);
        }
    }
    return p;
}

void xml_sax_parser::parse(char* text, size_t length)
{
    // Set before anything is read, because at() and the skip functions all measure against it.
    _end = text + length;
    char* p = text;
    // Skips a UTF-8 byte order mark. The casts matter where char is signed, as 0xEF would
    // otherwise compare as a negative number.
    if (static_cast<unsigned char>(at(p)) == 0xEF && static_cast<unsigned char>(at(p + 1)) == 0xBB &&
        static_cast<unsigned char>(at(p + 2)) == 0xBF) {
        p += 3;
    }
    for (;;) {
        p = skipWhitespace(p);
        // The only normal way out. Empty or blank text therefore succeeds without callbacks,
        // several top-level elements are read one after another, and anything behind a zero byte
        // at this level is ignored.
        if (at(p) == '\0') {
            return;
        }
        if (*p != '<') {
            throw parse_error("expected <", p);
        }
        ++p;
        if (at(p) == '?' || at(p) == '!') {
            p = skipMarkup(p);
            continue;
        }
        OpenElement element{};
        bool selfClosed = false;
        p = parseStartTag(p, &element, &selfClosed);
        if (selfClosed) {
            endElement(element);
        } else {
            p = parseElementContents(p, element);
        }
    }
}

} // namespace rapidxml

namespace fw {

namespace {

// Replays a tinyxml2 document as delegate callbacks.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

    // The list lives only for this call, while the strings in it belong to the document. Returning
    // true makes tinyxml2 go on into the children.
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override
    {
        std::vector<const char*> atts;
        for (const tinyxml2::XMLAttribute* a = firstAttribute; a != nullptr; a = a->Next()) {
            atts.push_back(a->Name());
            atts.push_back(a->Value());
        }
        atts.push_back(nullptr);
        _parser->startElement(element.Value(), atts.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        _parser->endElement(element.Value());
        return true;
    }

    // tinyxml2 represents CDATA sections as text nodes too, so on this route their contents are
    // delivered.
    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        _parser->textHandler(value, value != nullptr ? std::char_traits<char>::length(value) : 0);
        return true;
    }

private:
    SAXParser* _parser;
};

// Ends the streaming reader's adapter chain at the parser's delegate.
class RapidXmlSaxHander : public rapidxml::xml_sax2_handler {
public:
    explicit RapidXmlSaxHander(SAXParser* parser) : _parser(parser) {}

    // The count can be dropped because the list ends with a null entry.
    void onStartElement(const char* name, size_t, const char** atts, size_t) override
    {
        _parser->startElement(name, atts);
    }
    void onEndElement(const char* name, size_t) override { _parser->endElement(name); }
    void onCharacters(const char* text, size_t len) override { _parser->textHandler(text, len); }

private:
    SAXParser* _parser;
};

// The place where the reader's exceptions turn into a result. Only parse_error is caught, so an
// exception thrown by a delegate passes through to the caller. Callbacks made before a failure are
// not undone.
bool parseInPlace(SAXParser* parser, char* text, size_t length)
{
    RapidXmlSaxHander handler(parser);
    rapidxml::xml_sax_parser reader(&handler);
    try {
        reader.parse(text, length);
    } catch (const rapidxml::parse_error&) {
        return false;
    }
    return true;
}

} // namespace

SAXParser::SAXParser() : _delegator(nullptr)
{
}

SAXParser::~SAXParser() = default;

bool SAXParser::init(const char*)
{
    return true;
}

void SAXParser::setDelegator(SAXDelegator* delegator)
{
    _delegator = delegator;
}

bool SAXParser::parse(const std::string& filename)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return false;
    }
    Data data = fileUtils->getDataFromFile(filename);
    if (data.isNull()) {
        return false;
    }
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

bool SAXParser::parse(const char* xmlData, size_t dataLength)
{
    if (xmlData == nullptr || dataLength == 0) {
        return false;
    }
    // Counted on the raw bytes, before a document is built from them. An element with exactly the
    // maximum passes.
    if (plat::largestXmlAttributeCount(xmlData, dataLength) > plat::kMaxXmlAttributesPerElement) {
        log("SAXParser::parse error: an element has more than %zu attributes", plat::kMaxXmlAttributesPerElement);
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // tinyxml2 parses its own copy of the bytes, which is why the caller's buffer can be const.
    document.Parse(xmlData, dataLength);
    if (document.Error()) {
        // A broken document would otherwise replay as a truncated but
        // successful one; the reader drops what it had read anyway.
        log("SAXParser::parse error: %s", document.ErrorStr());
        return false;
    }
    XmlSaxHander handler(this);
    // The replay is synchronous and its strings die with the document on return, so a delegate
    // must copy whatever it wants to keep.
    document.Accept(&handler);
    return true;
}

// An empty string gives a range of one byte, its terminator, and succeeds without callbacks. The
// string keeps its size, but its contents are altered by the parse.
bool SAXParser::parseIntrusive(std::string& xml)
{
    // The string's own terminator is part of the readable range, so the
    // reader sees exactly what a zero-terminated buffer would give it.
    return parseInPlace(this, &xml[0], xml.size() + 1);
}

bool SAXParser::parseIntrusive(char* xmlData, size_t dataLength)
{
    // Null with length zero counts as empty text and succeeds; null with any other length is
    // refused.
    if (xmlData == nullptr) {
        return dataLength == 0;
    }
    return parseInPlace(this, xmlData, dataLength);
}

void SAXParser::startElement(const char* name, const char** atts)
{
    // The delegate is looked up for each event, so one replaced during a callback receives the
    // events that follow.
    if (_delegator != nullptr) {
        _delegator->startElement(this, name, atts);
    }
}

void SAXParser::endElement(const char* name)
{
    if (_delegator != nullptr) {
        _delegator->endElement(this, name);
    }
}

void SAXParser::textHandler(const char* text, size_t len)
{
    if (_delegator != nullptr) {
        _delegator->textHandler(this, text, len);
    }
}

} // namespace fw
