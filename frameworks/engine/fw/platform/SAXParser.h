// An XML reader that reports elements and text to one delegate as callbacks
// instead of building a document: from a file or buffer, or in place.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace fw {

// What a SAXParser reports to. The context of every call is the SAXParser
// delivering it. Names and texts are zero-terminated; the attribute list holds
// name, value, name, value, ... and ends with a null entry (an element without
// attributes gets a list whose first entry is null).
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, size_t len) = 0;
};

class SAXParser {
public:
    SAXParser();
    ~SAXParser();

    // Always true: the reader takes UTF-8.
    bool init(const char* encoding = "UTF-8");
    // The delegate is not owned; with none, parsing runs without callbacks.
    void setDelegator(SAXDelegator* delegator);

    // Reads the file through the file utilities and parses it as below. False,
    // with no callback, when the file is missing or empty.
    bool parse(const std::string& filename);
    // Builds a document from the bytes (entities decoded, whitespace kept) and
    // replays it as callbacks. False, with no callback, when the document is
    // empty or not well formed. The bytes are not modified.
    bool parse(const char* xmlData, size_t dataLength);

    // Streams over the text once, decoding entities and writing terminators
    // into it; every pointer handed to the delegate points into the text.
    // False at the first syntax error, after the callbacks already made.
    bool parseIntrusive(std::string& xml);
    // The same over a writable buffer of exactly dataLength bytes. No byte at
    // or past the end is read or written, so no terminator is needed; when a
    // truncated document would need one there, the parse stops with its error
    // one callback earlier than it would with a terminated buffer.
    bool parseIntrusive(char* xmlData, size_t dataLength);

    // Forwarders the readers use to reach the delegate.
    void startElement(const char* name, const char** atts);
    void endElement(const char* name);
    void textHandler(const char* text, size_t len);

private:
    SAXDelegator* _delegator;
};

} // namespace fw

// The streaming in-place reader behind SAXParser::parseIntrusive and the
// adapters that turn its events into element-level callbacks.
namespace rapidxml {

class parse_error : public std::exception {
public:
    parse_error(const char* what, char* where) : _what(what), _where(where) {}
    const char* what() const noexcept override { return _what; }
    char* where() const { return _where; }

private:
    const char* _what;
    char* _where;
};

// Low-level events, in buffer order. Names and values are not terminated
// when reported here; the reader terminates them later.
class xml_sax3_handler {
public:
    virtual ~xml_sax3_handler() = default;
    virtual void onElementName(char* name, size_t len) = 0;
    virtual void onAttribute(char* name, size_t nameLen, char* value, size_t valueLen) = 0;
    virtual void onAttributesEnd() = 0;
    virtual void onElementEnd(char* name, size_t len) = 0;
    virtual void onText(char* text, size_t len) = 0;
};

// Gathers an element's attributes and reports the element once they are all
// read, with its name terminated for the duration of the call.
class xml_sax2_handler : public xml_sax3_handler {
public:
    xml_sax2_handler();

    void onElementName(char* name, size_t len) override;
    void onAttribute(char* name, size_t nameLen, char* value, size_t valueLen) override;
    void onAttributesEnd() override;
    void onElementEnd(char* name, size_t len) override;
    void onText(char* text, size_t len) override;

    virtual void onStartElement(const char* name, size_t len, const char** atts, size_t count) = 0;
    virtual void onEndElement(const char* name, size_t len) = 0;
    virtual void onCharacters(const char* text, size_t len) = 0;

private:
    char* _elementName;
    size_t _elementNameLen;
    std::vector<const char*> _attributes;
};

// Reads a writable buffer in place and reports it to a handler. Throws
// parse_error on malformed input. Every byte is read through the end bound,
// so the buffer needs no terminator.
class xml_sax_parser {
public:
    explicit xml_sax_parser(xml_sax3_handler* handler) : _handler(handler), _end(nullptr) {}
    void parse(char* text, size_t length);

private:
    struct OpenElement {
        char* name;
        size_t len;
    };

    char at(const char* p) const { return p < _end ? *p : '\0'; }
    char* skipWhitespace(char* p) const;
    char* skipElementName(char* p) const;
    char* skipMarkup(char* p);
    // Just past the first `end` at p or after it; throws at the end of data.
    char* skipPast(char* p, const char* end) const;
    // Whether the bytes at p start with word.
    bool startsWith(const char* p, const char* word) const;
    char* parseElementContents(char* p, OpenElement first);
    // Reads a start tag after its name's first byte; returns where it ends and
    // whether it closed itself with "/>".
    char* parseStartTag(char* p, OpenElement* element, bool* selfClosed);
    // Decodes references from p up to (not including) the first byte for which
    // stopAt is true or the end bound; returns the end of the decoded bytes and
    // sets *stop to where reading stopped.
    template <typename StopAt>
    char* decode(char* p, StopAt stopAt, char** stop);
    void endElement(const OpenElement& element);

    xml_sax3_handler* _handler;
    char* _end;
};

} // namespace rapidxml
